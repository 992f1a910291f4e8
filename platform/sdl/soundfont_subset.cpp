// Cutting a SoundFont 2 file down: the kept presets' zones, instruments and samples, renumbered.
#include "platform/sdl/soundfont_subset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string_view>

namespace platform::sdl {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

constexpr std::size_t presetSize = 38, bagSize = 4, modSize = 10, genSize = 4, instSize = 22, sampleSize = 46;
constexpr std::uint16_t instrumentGen = 41, sampleGen = 53;
// Frames of the original data kept on either side of a sample and its loop. FluidSynth keeps the
// ends and loop of a voice inside its sample's header, whatever the zone's address offsets say;
// only its interpolation reads a few frames beyond them.
constexpr std::int64_t sampleMargin = 64;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void set16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void set32(std::uint8_t* p, std::uint32_t v) {
    set16(p, v);
    set16(p + 2, v >> 16);
}
void put(Bytes& out, View bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void putChunk(Bytes& out, std::string_view id, View body) {
    put(out, {reinterpret_cast<const std::uint8_t*>(id.data()), 4});
    std::uint8_t size[4];
    set32(size, static_cast<std::uint32_t>(body.size()));
    put(out, size);
    put(out, body);
    if (body.size() % 2) out.push_back(0);
}

bool isId(View chunk, std::string_view id) { return std::memcmp(chunk.data(), id.data(), 4) == 0; }

// The chunks of a RIFF body, or nullopt when one runs past its end.
std::optional<std::vector<std::pair<std::string_view, View>>> chunksOf(View body) {
    std::vector<std::pair<std::string_view, View>> out;
    std::size_t at = 0;
    while (at + 8 <= body.size()) {
        std::uint32_t size = u32(body.data() + at + 4);
        if (size > body.size() - at - 8) return std::nullopt;
        out.emplace_back(std::string_view(reinterpret_cast<const char*>(body.data() + at), 4),
                         body.subspan(at + 8, size));
        at += 8 + size + size % 2;  // the pad byte of the last chunk may be missing
    }
    return out;
}

// A table of fixed-size records ending in the terminal one.
struct Table {
    View bytes;
    std::size_t size = 0;
    std::size_t count() const { return bytes.size() / size; }
    const std::uint8_t* operator[](std::size_t i) const { return bytes.data() + i * size; }
};

// Presets or instruments: their zones (bags) with each zone's generators and modulators.
struct Level {
    Table headers, bags, mods, gens;
    std::size_t bagField;   // offset of the first-bag index in a header
    std::uint16_t linkGen;  // the generator naming the next level's item
};

// Checks that every header's bags and every bag's generators and modulators are in range and in order.
bool consistent(const Level& l) {
    if (l.headers.count() < 1 || l.bags.count() < 1 || l.gens.count() < 1 || l.mods.count() < 1) return false;
    for (std::size_t h = 0; h + 1 < l.headers.count(); ++h)
        if (u16(l.headers[h] + l.bagField) > u16(l.headers[h + 1] + l.bagField)) return false;
    if (u16(l.headers[l.headers.count() - 1] + l.bagField) >= l.bags.count()) return false;
    for (std::size_t b = 0; b + 1 < l.bags.count(); ++b)
        if (u16(l.bags[b]) > u16(l.bags[b + 1]) || u16(l.bags[b] + 2) > u16(l.bags[b + 1] + 2)) return false;
    return u16(l.bags[l.bags.count() - 1]) < l.gens.count() &&
           u16(l.bags[l.bags.count() - 1] + 2) < l.mods.count();
}

struct LevelOut {
    Bytes headers, bags, mods, gens;
};

// Copies header `h` of `l` with its zones, renumbering the link generator's target through `link`
// (which hands out new numbers in order of first use); false for a target out of range.
template <typename Link>
bool copyItem(const Level& l, std::size_t h, LevelOut& out, Link&& link) {
    std::size_t firstBag = u16(l.headers[h] + l.bagField), endBag = u16(l.headers[h + 1] + l.bagField);
    Bytes header(l.headers[h], l.headers[h] + l.headers.size);
    set16(header.data() + l.bagField, static_cast<std::uint32_t>(out.bags.size() / bagSize));
    put(out.headers, header);
    for (std::size_t b = firstBag; b < endBag; ++b) {
        std::uint8_t bag[bagSize];
        set16(bag, static_cast<std::uint32_t>(out.gens.size() / genSize));
        set16(bag + 2, static_cast<std::uint32_t>(out.mods.size() / modSize));
        put(out.bags, bag);
        for (std::size_t g = u16(l.bags[b]); g < u16(l.bags[b + 1]); ++g) {
            std::uint8_t gen[genSize];
            std::memcpy(gen, l.gens[g], genSize);
            if (u16(gen) == l.linkGen) {
                auto target = link(u16(gen + 2));
                if (!target) return false;
                set16(gen + 2, *target);
            }
            put(out.gens, gen);
        }
        put(out.mods, l.mods.bytes.subspan(u16(l.bags[b] + 2) * modSize,
                                           (u16(l.bags[b + 1] + 2) - u16(l.bags[b] + 2)) * modSize));
    }
    return true;
}

// The terminal records, whose indexes name the ends of the lists before them.
void finish(const Level& l, LevelOut& out) {
    Bytes header(l.headers[l.headers.count() - 1], l.headers[l.headers.count() - 1] + l.headers.size);
    set16(header.data() + l.bagField, static_cast<std::uint32_t>(out.bags.size() / bagSize));
    put(out.headers, header);
    std::uint8_t bag[bagSize];
    set16(bag, static_cast<std::uint32_t>(out.gens.size() / genSize));
    set16(bag + 2, static_cast<std::uint32_t>(out.mods.size() / modSize));
    put(out.bags, bag);
    put(out.gens, View(l.gens[l.gens.count() - 1], genSize));
    put(out.mods, View(l.mods[l.mods.count() - 1], modSize));
}

// Numbers handed out in order of first use.
struct Renumbering {
    std::map<std::uint16_t, std::uint16_t> map;
    std::vector<std::uint16_t> order;
    std::optional<std::uint32_t> operator()(std::uint16_t old, std::size_t limit) {
        if (old >= limit) return std::nullopt;
        auto [it, added] = map.try_emplace(old, static_cast<std::uint16_t>(order.size()));
        if (added) order.push_back(old);
        return it->second;
    }
};

}  // namespace

std::vector<SoundfontPreset> presetsSelectedBy(std::span<const platform::MidiStreamEvent> events) {
    constexpr int percussionChannel = 9, percussionBank = 128;
    std::vector<SoundfontPreset> out{{0, 0}, {percussionBank, 0}};
    for (const auto& e : events) {
        if ((e.event >> 24) != platform::midiEventShort) continue;
        const std::uint32_t status = e.event & 0xFF, data1 = (e.event >> 8) & 0x7F;
        if ((status & 0xF0) == 0xB0 && (data1 == 0 || data1 == 32)) return {};
        if ((status & 0xF0) != 0xC0) continue;
        SoundfontPreset p{(status & 0x0F) == percussionChannel ? percussionBank : 0, static_cast<int>(data1)};
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
    return out;
}

std::optional<Bytes> subsetSoundfont(View sf2, std::span<const SoundfontPreset> keep) {
    if (sf2.size() < 12 || !isId(sf2, "RIFF") || !isId(sf2.subspan(8), "sfbk") || u32(sf2.data() + 4) < 4)
        return std::nullopt;
    auto top = chunksOf(sf2.subspan(12, std::min<std::size_t>(u32(sf2.data() + 4), sf2.size() - 8) - 4));
    if (!top) return std::nullopt;
    View info, smpl;
    std::map<std::string_view, View> pdta;
    bool haveInfo = false, haveSamples = false, havePdta = false;
    for (const auto& [id, body] : *top) {
        if (id != "LIST" || body.size() < 4) continue;
        auto parts = chunksOf(body.subspan(4));
        if (!parts) return std::nullopt;
        if (isId(body, "INFO") && !haveInfo) {
            info = body;
            haveInfo = true;
        } else if (isId(body, "sdta") && !haveSamples) {
            for (const auto& [partId, part] : *parts) {
                if (partId == "sm24") return std::nullopt;
                if (partId == "smpl") smpl = part;
            }
            haveSamples = true;
        } else if (isId(body, "pdta") && !havePdta) {
            for (const auto& [partId, part] : *parts) pdta.try_emplace(partId, part);
            havePdta = true;
        }
    }
    auto table = [&](std::string_view id, std::size_t size) -> std::optional<Table> {
        auto it = pdta.find(id);
        if (it == pdta.end() || it->second.size() % size) return std::nullopt;
        return Table{it->second, size};
    };
    auto phdr = table("phdr", presetSize), pbag = table("pbag", bagSize), pmod = table("pmod", modSize),
         pgen = table("pgen", genSize), inst = table("inst", instSize), ibag = table("ibag", bagSize),
         imod = table("imod", modSize), igen = table("igen", genSize), shdr = table("shdr", sampleSize);
    if (!haveInfo || !haveSamples || !phdr || !pbag || !pmod || !pgen || !inst || !ibag || !imod || !igen ||
        !shdr || shdr->count() < 1)
        return std::nullopt;
    const Level presets{*phdr, *pbag, *pmod, *pgen, 24, instrumentGen};
    const Level instruments{*inst, *ibag, *imod, *igen, 20, sampleGen};
    if (!consistent(presets) || !consistent(instruments)) return std::nullopt;

    LevelOut presetsOut, instrumentsOut;
    Renumbering instrumentNumbers, sampleNumbers;
    const std::size_t instrumentCount = inst->count() - 1, sampleCount = shdr->count() - 1;
    std::vector<bool> found(keep.size());
    for (std::size_t p = 0; p + 1 < phdr->count(); ++p) {
        SoundfontPreset preset{u16((*phdr)[p] + 22), u16((*phdr)[p] + 20)};
        auto wanted = std::find(keep.begin(), keep.end(), preset);
        if (wanted == keep.end()) continue;
        found[static_cast<std::size_t>(wanted - keep.begin())] = true;
        if (!copyItem(presets, p, presetsOut,
                      [&](std::uint16_t i) { return instrumentNumbers(i, instrumentCount); }))
            return std::nullopt;
    }
    // A synthesiser stands in for a missing preset with another one, which the cut file may lack.
    if (keep.empty() || std::find(found.begin(), found.end(), false) != found.end()) return std::nullopt;
    finish(presets, presetsOut);
    // Instruments are numbered as the presets first use them; their list grows while it is walked.
    for (std::size_t n = 0; n < instrumentNumbers.order.size(); ++n)
        if (!copyItem(instruments, instrumentNumbers.order[n], instrumentsOut,
                      [&](std::uint16_t s) { return sampleNumbers(s, sampleCount); }))
            return std::nullopt;
    finish(instruments, instrumentsOut);

    // Stereo partners come along, so every link still names the sample it did. The sample data is
    // copied once, straight into the file (megabytes: every extra copy costs page faults).
    std::vector<View> copies;
    std::size_t copiedFrames = 0;
    Bytes headers;
    const auto frames = static_cast<std::int64_t>(smpl.size() / 2);
    for (std::size_t n = 0; n < sampleNumbers.order.size(); ++n) {
        Bytes header((*shdr)[sampleNumbers.order[n]], (*shdr)[sampleNumbers.order[n]] + sampleSize);
        std::uint8_t* h = header.data();
        std::uint16_t type = u16(h + 44);
        if (type & 0x8010) return std::nullopt;  // samples in ROM, or compressed
        const std::int64_t start = u32(h + 20), end = u32(h + 24), loopStart = u32(h + 28),
                           loopEnd = u32(h + 32);
        if (start > end || end > frames) return std::nullopt;
        const std::int64_t from = std::max<std::int64_t>(0, std::min(start, loopStart) - sampleMargin),
                           to = std::min(frames, std::max(end, loopEnd) + sampleMargin);
        // A header pointing outside what is copied would be renumbered into other data.
        for (std::int64_t point : {start, end, loopStart, loopEnd})
            if (point < from || point > to) return std::nullopt;
        const auto shift = static_cast<std::int64_t>(copiedFrames);
        if (from >= to || shift + (to - from) > 0xFFFFFFFF) return std::nullopt;
        copies.push_back(
            smpl.subspan(static_cast<std::size_t>(from) * 2, static_cast<std::size_t>(to - from) * 2));
        copiedFrames += static_cast<std::size_t>(to - from);
        // Loops far from their samples would copy more than the whole file holds.
        if (2 * copiedFrames > smpl.size() + (n + 1) * 4 * sampleMargin) return std::nullopt;
        for (int field : {20, 24, 28, 32})
            set32(h + field, static_cast<std::uint32_t>(u32(h + field) - from + shift));
        if ((type & 0x7FFF) != 1) {
            auto link = sampleNumbers(u16(h + 42), sampleCount);
            if (!link) return std::nullopt;
            set16(h + 42, *link);
        }
        put(headers, header);
    }
    put(headers, View((*shdr)[sampleCount], sampleSize));

    Bytes out;
    out.reserve(2 * copiedFrames + info.size() + headers.size() + presetsOut.gens.size() +
                instrumentsOut.gens.size() + 4096);
    // A chunk's header, its size filled in by close.
    auto open = [&out](std::string_view id) {
        put(out, {reinterpret_cast<const std::uint8_t*>(id.data()), 4});
        put(out, std::array<std::uint8_t, 4>{});
        return out.size();
    };
    auto close = [&out](std::size_t body) {
        set32(out.data() + body - 4, static_cast<std::uint32_t>(out.size() - body));
        if ((out.size() - body) % 2) out.push_back(0);
    };
    const std::size_t riff = open("RIFF");
    put(out, {reinterpret_cast<const std::uint8_t*>("sfbk"), 4});
    putChunk(out, "LIST", info);
    const std::size_t sdta = open("LIST");
    put(out, {reinterpret_cast<const std::uint8_t*>("sdta"), 4});
    const std::size_t samples = open("smpl");
    for (View copy : copies) put(out, copy);
    close(samples);
    close(sdta);
    const std::size_t hydra = open("LIST");
    put(out, {reinterpret_cast<const std::uint8_t*>("pdta"), 4});
    putChunk(out, "phdr", presetsOut.headers);
    putChunk(out, "pbag", presetsOut.bags);
    putChunk(out, "pmod", presetsOut.mods);
    putChunk(out, "pgen", presetsOut.gens);
    putChunk(out, "inst", instrumentsOut.headers);
    putChunk(out, "ibag", instrumentsOut.bags);
    putChunk(out, "imod", instrumentsOut.mods);
    putChunk(out, "igen", instrumentsOut.gens);
    putChunk(out, "shdr", headers);
    close(hydra);
    close(riff);
    return out;
}

}  // namespace platform::sdl
