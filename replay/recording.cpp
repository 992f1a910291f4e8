// The recording's file form: the event bytes and the timer deltas as varints, then zlib.
#include "replay/recording.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace replay {

namespace {

constexpr std::uint8_t magic[4] = {'K', 'E', 'S', 'R'};
constexpr std::uint8_t version = 2;
constexpr std::uint8_t flagInTick = 1, flagStartRequest = 2, flagFinished = 4, flagMachine = 8;
// Magic, version, flags and the unpacked payload size: 10 bytes, with the size at offset 6.
constexpr std::size_t headerBytes = 4 + 1 + 1 + 4;

// Seven bits per byte, lowest first, with the top bit set on all but the last byte: 300 becomes
// 0xAC 0x02.
void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// One form for one number: at most five bytes (every value here fits 32 bits), and no last byte
// that adds nothing (0x80 0x00 for 0). The digest that names a recording relies on it.
bool getVarint(std::span<const std::uint8_t> in, std::size_t& pos, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (pos >= in.size()) return false;
        const std::uint8_t b = in[pos++];
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return (b != 0 || shift == 0) && v <= 0xFFFFFFFFull;
    }
    return false;
}

// The identity field, one definition for the writer and the reader: which texts it holds.
bool machineIdText(std::string_view id) {
    return !id.empty() && id.size() <= maxMachineIdBytes &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c <= '~'; });
}

// Zigzag, so that a timer that steps back (it never should) still costs a byte or two.
std::uint32_t zig(std::int32_t d) {
    // Moves the sign to the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3, so small steps either way
    // stay small.
    return (static_cast<std::uint32_t>(d) << 1) ^ static_cast<std::uint32_t>(d < 0 ? -1 : 0);
}
std::int32_t unzig(std::uint32_t v) { return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1u))); }

// Key polls carry their answer in their low bit, stored apart: the keys change now and then, at
// no place of the tick of their own. (The foreground check's answer and the tick's request
// hardly ever change, and cost nothing where they stand.)
bool hasAnswer(std::uint8_t b) { return (b & 0xF0) == op::key; }

// What each timer reading is expected to be, from the events and readings before it: one
// definition for the writer and the reader. A reading's place is how many readings of its tick
// came before it (from the tick event on; the last place takes the rest). A reading at a place
// where the last one waited (came more than 20 ms after the reading before it) is expected a tick
// after that one's slot, the time it was due at; any other reading the same as the one before.
// Only the jitter of each wait is then left to store, and at most places nothing.
class Expectation {
public:
    static constexpr int places = 8;

    void event(std::uint8_t b) {
        if ((b & 0xF0) == op::tick) place_ = 0;
    }
    int place() const { return std::min(place_, places - 1); }
    std::uint32_t expected() const {
        const auto c = static_cast<std::size_t>(place());
        return waited_[c] ? slot_[c] + tickMs : previous_;
    }
    void took(std::uint32_t reading) {
        const auto c = static_cast<std::size_t>(place());
        const std::uint32_t e = expected();
        const auto off = static_cast<std::int32_t>(reading - e);
        // A wait that was far from its slot (a pause, a late tick) starts a slot of its own.
        slot_[c] = waited_[c] && off >= -slack && off <= slack ? e : reading;
        waited_[c] = static_cast<std::int32_t>(reading - previous_) > slack;
        previous_ = reading;
        place_ = std::min(place_ + 1, places);
    }

private:
    static constexpr std::uint32_t tickMs = 40;
    static constexpr std::int32_t slack = 20;
    int place_ = 0;
    std::uint32_t previous_ = 0;
    std::array<std::uint32_t, places> slot_{};
    std::array<bool, places> waited_{};
};

}  // namespace

// The high four bits choose the kind. Foreground and tick events may vary only in bit 0, a key
// event holds its key number in bits 1 to 3, and kinds without a case must match exactly.
bool op::valid(std::uint8_t b) {
    switch (b & 0xF0) {
    case 0x00: return b == time;
    case key: return ((b >> 1) & 7) <= static_cast<unsigned>(platform::Key::F1);
    case foreground: return (b & 0x0E) == 0;
    case tick: return (b & 0x0E) == 0;
    case freeze: return true;
    default: return b == tickEnd || b == rebase || b == gameOver;
    }
}

// The seed is the game's first timer reading, so there is none until the timer has been read.
std::optional<std::uint32_t> Recording::seed() const {
    if (times.empty()) return std::nullopt;
    return times.front();
}

// The mask drops the start request bit, so ticks with and without it both count.
std::size_t Recording::tickCount() const {
    return static_cast<std::size_t>(
        std::count_if(ops.begin(), ops.end(), [](std::uint8_t b) { return (b & 0xF0) == op::tick; }));
}

std::vector<std::uint8_t> encode(const Recording& r, platform::Compressor& compressor) {
    // Events and times in two runs of their own: each is far more regular alone.
    if (!r.machineId.empty() && !machineIdText(r.machineId)) return {};
    std::vector<std::uint8_t> payload;
    payload.reserve(r.ops.size() + r.times.size() + r.machineId.size() + 16);
    if (!r.machineId.empty()) {
        putVarint(payload, r.machineId.size());
        payload.insert(payload.end(), r.machineId.begin(), r.machineId.end());
    }
    for (std::size_t i = 0; i < r.carry.roomKind.size(); ++i) {
        payload.push_back(static_cast<std::uint8_t>(r.carry.roomKind[i]));
        payload.push_back(static_cast<std::uint8_t>(r.carry.floor[i]));
        payload.push_back(r.carry.pauseTicks[i]);
    }
    putVarint(payload, r.carry.drawCount);
    putVarint(payload, r.carry.houseDrawCount);
    payload.push_back(r.carry.facingRight ? 1 : 0);
    // The events without their answers, the answers a bit each, then each reading's difference
    // from what was expected of it, in runs by place: each part is far more regular alone.
    putVarint(payload, r.ops.size());
    std::vector<std::uint8_t> answers;
    std::size_t answered = 0;
    std::array<std::vector<std::uint8_t>, Expectation::places> offsets;
    Expectation expect;
    std::size_t reading = 0;
    for (std::uint8_t b : r.ops) {
        expect.event(b);
        if (hasAnswer(b)) {
            if (answered % 8 == 0) answers.push_back(0);
            answers.back() |= static_cast<std::uint8_t>((b & 1) << (answered++ % 8));
            b &= 0xFE;
        }
        payload.push_back(b);
        if (b == op::time && reading < r.times.size()) {
            const std::uint32_t t = r.times[reading++];
            putVarint(offsets[static_cast<std::size_t>(expect.place())],
                      zig(static_cast<std::int32_t>(t - expect.expected())));
            expect.took(t);
        }
    }
    payload.insert(payload.end(), answers.begin(), answers.end());
    for (const auto& run : offsets) payload.insert(payload.end(), run.begin(), run.end());
    std::vector<std::uint8_t> packed = compressor.compress(payload);
    if (packed.empty()) return {};

    std::vector<std::uint8_t> out(magic, magic + 4);
    out.push_back(version);
    out.push_back(static_cast<std::uint8_t>(
        (r.createdInTick ? flagInTick : 0) | (r.startRequestAtCreation ? flagStartRequest : 0) |
        (r.finished ? flagFinished : 0) | (r.machineId.empty() ? 0 : flagMachine)));
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::optional<Recording> decode(std::span<const std::uint8_t> bytes, platform::Compressor& compressor,
                                std::string& error) {
    auto fail = [&error](const char* why) {
        error = why;
        return std::optional<Recording>{};
    };
    if (bytes.size() > maxFileBytes) return fail("recording too large");
    if (bytes.size() < headerBytes || !std::equal(magic, magic + 4, bytes.begin()))
        return fail("not a recording");
    if (bytes[4] != version) return fail("unknown recording version");
    const std::uint8_t flags = bytes[5];
    if (flags & ~(flagInTick | flagStartRequest | flagFinished | flagMachine))
        return fail("unknown recording flags");
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(bytes[6 + i]) << (8 * i);
    // Each event costs at least one byte, each reading at least one more.
    if (size > 2 * maxEvents + 16) return fail("recording too large");
    auto payload = compressor.decompress(bytes.subspan(headerBytes), size);
    if (!payload) return fail("damaged recording");

    Recording r;
    r.createdInTick = flags & flagInTick;
    r.startRequestAtCreation = flags & flagStartRequest;
    r.finished = flags & flagFinished;
    std::span<const std::uint8_t> in(*payload);
    std::size_t pos = 0;
    if (flags & flagMachine) {
        std::uint64_t length = 0;
        if (!getVarint(in, pos, length) || length > maxMachineIdBytes || length > in.size() - pos)
            return fail("damaged recording");
        r.machineId.assign(reinterpret_cast<const char*>(in.data() + pos), static_cast<std::size_t>(length));
        pos += static_cast<std::size_t>(length);
        if (!machineIdText(r.machineId)) return fail("damaged recording");
    }
    if (in.size() - pos < 3 * game::maxTenants) return fail("damaged recording");
    for (std::size_t i = 0; i < r.carry.roomKind.size(); ++i) {
        r.carry.roomKind[i] = static_cast<std::int8_t>(in[pos++]);
        r.carry.floor[i] = static_cast<std::int8_t>(in[pos++]);
        r.carry.pauseTicks[i] = in[pos++];
        if (r.carry.roomKind[i] < 0 || r.carry.roomKind[i] > 4 || r.carry.floor[i] < 0 ||
            r.carry.floor[i] > 6)
            return fail("damaged recording");
    }
    std::uint64_t drawCount = 0, houseDrawCount = 0;
    if (!getVarint(in, pos, drawCount) || !getVarint(in, pos, houseDrawCount) || drawCount > 0xFFFFFFFFull ||
        houseDrawCount > 0xFFFFFFFFull || pos >= in.size() || in[pos] > 1)
        return fail("damaged recording");
    r.carry.drawCount = static_cast<std::uint32_t>(drawCount);
    r.carry.houseDrawCount = static_cast<std::uint32_t>(houseDrawCount);
    r.carry.facingRight = in[pos++] == 1;
    std::uint64_t count = 0;
    if (!getVarint(in, pos, count) || count > maxEvents || count > in.size() - pos)
        return fail("damaged recording");
    r.ops.assign(in.begin() + static_cast<std::ptrdiff_t>(pos),
                 in.begin() + static_cast<std::ptrdiff_t>(pos + count));
    pos += count;
    std::size_t answered = 0;
    std::array<std::size_t, Expectation::places> atPlace{};
    Expectation places;
    for (std::uint8_t b : r.ops) {
        // An answer bit among the events would be a second form of the same recording.
        if (!op::valid(b) || (hasAnswer(b) && (b & 1))) return fail("unknown event in recording");
        answered += hasAnswer(b);
        places.event(b);
        if (b == op::time) {
            ++atPlace[static_cast<std::size_t>(places.place())];
            places.took(0);
        }
    }
    const std::size_t answerBytes = (answered + 7) / 8;
    if (answerBytes > in.size() - pos) return fail("damaged recording");
    std::size_t bit = 0;
    for (std::uint8_t& b : r.ops)
        if (hasAnswer(b)) {
            if (in[pos + bit / 8] & (1u << (bit % 8))) b |= 1;
            ++bit;
        }
    // The bits after the last answer are 0.
    if (answered % 8 && in[pos + answerBytes - 1] >> (answered % 8)) return fail("damaged recording");
    pos += answerBytes;
    std::size_t readings = 0;
    for (std::size_t n : atPlace) readings += n;
    if (readings > in.size() - pos) return fail("damaged recording");
    std::array<std::vector<std::uint32_t>, Expectation::places> offsets;
    for (std::size_t c = 0; c < offsets.size(); ++c) {
        offsets[c].reserve(atPlace[c]);
        for (std::size_t i = 0; i < atPlace[c]; ++i) {
            std::uint64_t v = 0;
            if (!getVarint(in, pos, v)) return fail("damaged recording");
            offsets[c].push_back(static_cast<std::uint32_t>(v));
        }
    }
    r.times.reserve(readings);
    std::array<std::size_t, Expectation::places> next{};
    Expectation expect;
    for (std::uint8_t b : r.ops) {
        expect.event(b);
        if (b != op::time) continue;
        const auto c = static_cast<std::size_t>(expect.place());
        const std::uint32_t t = expect.expected() + static_cast<std::uint32_t>(unzig(offsets[c][next[c]++]));
        r.times.push_back(t);
        expect.took(t);
    }
    if (pos != in.size()) return fail("damaged recording");
    return r;
}

}  // namespace replay
