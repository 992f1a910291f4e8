// Crafted WAVE and Standard MIDI File bytes for the audio tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace audiotest {

using Bytes = std::vector<std::uint8_t>;

// Builds small audio files in memory: WAVE, Standard MIDI and SoundFont 2. The writers append to a
// byte vector, so the order of the calls is the layout of the file. chunk() needs a finished body
// to know its size, so nested chunks are built from the inside out. The RIFF formats take their
// numbers little-endian, while Smf writes big-endian ones and collects its tracks before bytes()
// puts the header in front.
inline void put16le(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32le(Bytes& b, std::uint32_t v) {
    // Low half first: 0x12345678 becomes 78 56 34 12.
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}
inline void put32be(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xFF);
}
inline void putTag(Bytes& b, const char* tag) {
    // Reads four characters whatever the tag holds, so shorter names need padding, as in "fmt ".
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

inline void chunk(Bytes& b, const char* tag, const Bytes& body) {
    putTag(b, tag);
    put32le(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The pad byte is not part of the size written above: a
    // body of 5 bytes has size 5 but takes up 6.
    if (body.size() & 1) b.push_back(0);
}

inline Bytes fmtBody(unsigned channels, std::uint32_t rate, unsigned bits, bool withBits = true) {
    Bytes f;
    put16le(f, 1);
    put16le(f, channels);
    put32le(f, rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
    put32le(f, rate * channels * bits / 8);
    put16le(f, channels * bits / 8);
    // Without the bit depth the body is 14 bytes long instead of 16.
    if (withBits) put16le(f, bits);
    return f;
}

// RIFF around the given chunks; the RIFF size covers exactly them unless `riffSize` says otherwise.
inline Bytes riff(const Bytes& chunks, long riffSize = -1) {
    Bytes b;
    putTag(b, "RIFF");
    // The 4 is the "WAVE" tag, which lies inside the RIFF size.
    put32le(b, riffSize < 0 ? static_cast<std::uint32_t>(chunks.size() + 4)
                            : static_cast<std::uint32_t>(riffSize));
    putTag(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// A sine of `ms` milliseconds, mono, 8-bit unsigned or 16-bit signed, as a complete WAVE file.
inline Bytes sineWave(double hz, int ms, std::uint32_t rate = 11025, unsigned bits = 8, double level = 0.8) {
    Bytes data;
    // Multiplying first keeps the precision: 100 ms at 11025 Hz is 1102 frames, rounded down from
    // 1102.5. The product has to fit an int.
    int n = static_cast<int>(rate) * ms / 1000;
    for (int i = 0; i < n; ++i) {
        double s = level * std::sin(2 * 3.14159265358979 * hz * i / rate);
        // 8-bit WAVE samples are unsigned around 128, so level 0.8 swings between 26 and 230.
        // 16-bit ones are signed around 0.
        if (bits == 8)
            data.push_back(static_cast<std::uint8_t>(std::lround(128 + 127 * s)));
        else
            put16le(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(32767 * s))));
    }
    Bytes chunks;
    chunk(chunks, "fmt ", fmtBody(1, rate, bits));
    chunk(chunks, "data", data);
    return riff(chunks);
}

// A Standard MIDI File written event by event; tracks hold raw bytes after their delta times.
class Smf {
public:
    explicit Smf(unsigned division = 384, unsigned format = 1) : division_(division), format_(format) {}

    // Must come before the first event(), which appends to the last track and needs one to exist.
    Smf& track() {
        tracks_.emplace_back();
        return *this;
    }
    // One event: its delta time, then its bytes exactly as given (running status is the caller's).
    Smf& event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        putVlq(tracks_.back(), delta);
        tracks_.back().insert(tracks_.back().end(), bytes);
        return *this;
    }
    // Only adds the end-of-track event. Nothing is closed, so a test can leave it out or write
    // more behind it.
    Smf& endTrack(std::uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0x00}); }
    Smf& tempo(std::uint32_t delta, std::uint32_t usPerQuarter) {
        // The tempo takes three bytes, high byte first: 500000 is 07 A1 20. Bits above the 24th
        // are dropped.
        return event(delta,
                     {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
                      static_cast<std::uint8_t>(usPerQuarter >> 8), static_cast<std::uint8_t>(usPerQuarter)});
    }

    // trackCount changes only the number in the header, and the tracks written stay the same. A
    // test can so promise a track that is missing, or start a file whose track it appends by hand.
    Bytes bytes(int trackCount = -1) const {
        Bytes b;
        putTag(b, "MThd");
        // The header body is three 16-bit numbers: format, track count and division.
        put32be(b, 6);
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(format_));
        unsigned n =
            trackCount < 0 ? static_cast<unsigned>(tracks_.size()) : static_cast<unsigned>(trackCount);
        b.push_back(static_cast<std::uint8_t>(n >> 8));
        b.push_back(static_cast<std::uint8_t>(n));
        b.push_back(static_cast<std::uint8_t>(division_ >> 8));
        b.push_back(static_cast<std::uint8_t>(division_));
        for (const auto& t : tracks_) {
            putTag(b, "MTrk");
            put32be(b, static_cast<std::uint32_t>(t.size()));
            b.insert(b.end(), t.begin(), t.end());
        }
        return b;
    }

    static void putVlq(Bytes& b, std::uint32_t v) {
        // Five groups of 7 bits hold 35 bits, enough for any 32-bit value.
        std::uint8_t groups[5];
        int n = 0;
        // The groups are collected low first and written high first, with the top bit set on all
        // but the last: 200 gives 81 48. The body runs at least once, so 0 still writes one byte.
        do {
            groups[n++] = v & 0x7F;
            v >>= 7;
        } while (v);
        while (n > 1) b.push_back(groups[--n] | 0x80);
        b.push_back(groups[0]);
    }

private:
    unsigned division_, format_;
    std::vector<Bytes> tracks_;
};

// A song with the statistics of the game's: format 1, 16 tracks, 384 ticks per quarter, one tempo
// of 322580 us at tick 0, `channelEvents` note events spread over the tracks and 138241 ticks.
inline Bytes songLikeTheGames(int channelEvents = 5669) {
    Smf s(384);
    s.track().tempo(0, 322580).endTrack(138241);
    // 5669 events give 377 per track with 14 left over, so the first 14 tracks get 378 and the
    // last one 377.
    int perTrack = channelEvents / 15, extra = channelEvents % 15;
    for (int t = 0; t < 15; ++t) {
        s.track();
        int n = perTrack + (t < extra ? 1 : 0);
        // Dividing by n + 1 avoids a zero divisor and keeps the sum of the steps within 138240.
        // With 378 events the step is 364, the events end at 137592 and the end of track follows
        // 649 ticks later.
        std::uint32_t step = 138240 / static_cast<std::uint32_t>(n + 1), used = 0;
        auto ch = static_cast<std::uint8_t>(t < 9 ? t : t + 1);  // channel 10 is the drums
        for (int i = 0; i < n; ++i) {
            bool on = i % 2 == 0;
            s.event(step, {static_cast<std::uint8_t>((on ? 0x90 : 0x80) | ch),
                           static_cast<std::uint8_t>(48 + t), static_cast<std::uint8_t>(on ? 90 : 0)});
            used += step;
        }
        s.endTrack(138241 - used);
    }
    return s.bytes();
}

// A SoundFont 2 file: presets made of zones that name instruments, instruments made of zones that
// name samples. Each sample is followed by the 46 zero frames the format asks for.
struct SfSample {
    std::vector<std::int16_t> frames;
    // soundfont() adds the sample's start, as the file counts loop points from the beginning of
    // all sample data.
    std::uint32_t loopStart = 0, loopEnd = 0;  // within the sample
    std::uint16_t type = 1;                    // 1 mono, 2 right, 4 left (linked to `link`)
    std::uint16_t link = 0;
};
struct SfZone {
    // Written in the given order. The format wants the generator that names the instrument or
    // sample last in its zone.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> gens;  // generator, amount
};
struct SfItem {
    std::string name;
    std::uint16_t program = 0, bank = 0;  // presets only
    std::vector<SfZone> zones;
};
inline void putName(Bytes& b, const std::string& name) {
    // The field is always 20 bytes: shorter names are filled with zeros, longer ones cut.
    for (std::size_t i = 0; i < 20; ++i)
        b.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}
inline Bytes soundfont(const std::vector<SfItem>& presets, const std::vector<SfItem>& instruments,
                       const std::vector<SfSample>& samples) {
    Bytes smpl, shdr;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        // Counted in frames, not bytes. After a first sample of 100 frames and its 46 zeros, the
        // second starts at 146.
        auto start = static_cast<std::uint32_t>(smpl.size() / 2);
        for (auto f : s.frames) put16le(smpl, static_cast<std::uint16_t>(f));
        for (int z = 0; z < 46; ++z) put16le(smpl, 0);
        putName(shdr, "sample" + std::to_string(i));
        put32le(shdr, start);
        put32le(shdr, start + static_cast<std::uint32_t>(s.frames.size()));
        put32le(shdr, start + s.loopStart);
        put32le(shdr, start + s.loopEnd);
        put32le(shdr, 22050);
        shdr.push_back(60);
        shdr.push_back(0);
        put16le(shdr, s.link);
        put16le(shdr, s.type);
    }
    putName(shdr, "EOS");
    // With the 20 bytes of the name this makes 46, the size of each sample header. The format ends
    // the table with such a record.
    for (int i = 0; i < 26; ++i) shdr.push_back(0);
    // Headers, bags, modulators (none) and generators of one level.
    auto level = [](const std::vector<SfItem>& items, bool presetLevel, Bytes& headers, Bytes& bags,
                    Bytes& mods, Bytes& gens) {
        // Running indices. Each header stores its first bag and each bag its first generator, and
        // a reader finds the end from the next record. Items with two zones and one zone store
        // bags 0 and 2, and the closing record stores 3.
        unsigned bag = 0, gen = 0;
        auto header = [&](const std::string& name, const SfItem* item) {
            putName(headers, name);
            if (presetLevel) {
                put16le(headers, item ? item->program : 0);
                put16le(headers, item ? item->bank : 0);
            }
            put16le(headers, bag);
            if (presetLevel)
                for (int i = 0; i < 12; ++i) headers.push_back(0);
        };
        for (const auto& item : items) {
            header(item.name, &item);
            for (const auto& zone : item.zones) {
                put16le(bags, gen);
                put16le(bags, 0);
                ++bag;
                for (auto [g, amount] : zone.gens) {
                    put16le(gens, g);
                    put16le(gens, amount);
                    ++gen;
                }
            }
        }
        // The closing header and bag carry the final counts, without which the last item and the
        // last zone would have no end.
        header(presetLevel ? "EOP" : "EOI", nullptr);
        put16le(bags, gen);
        put16le(bags, 0);
        for (int i = 0; i < 10; ++i) mods.push_back(0);
        for (int i = 0; i < 4; ++i) gens.push_back(0);
    };
    Bytes phdr, pbag, pmod, pgen, inst, ibag, imod, igen;
    level(presets, true, phdr, pbag, pmod, pgen);
    level(instruments, false, inst, ibag, imod, igen);
    Bytes infoBody, sdtaBody, pdtaBody, body;
    putTag(infoBody, "INFO");
    chunk(infoBody, "ifil", Bytes{2, 0, 1, 0});
    chunk(infoBody, "INAM", Bytes{'t', 'e', 's', 't', 0, 0});
    putTag(sdtaBody, "sdta");
    chunk(sdtaBody, "smpl", smpl);
    putTag(pdtaBody, "pdta");
    // The format fixes the order of these nine tables.
    const std::pair<const char*, const Bytes*> tables[] = {{"phdr", &phdr}, {"pbag", &pbag}, {"pmod", &pmod},
                                                           {"pgen", &pgen}, {"inst", &inst}, {"ibag", &ibag},
                                                           {"imod", &imod}, {"igen", &igen}, {"shdr", &shdr}};
    for (auto [tag, table] : tables) chunk(pdtaBody, tag, *table);
    putTag(body, "sfbk");
    chunk(body, "LIST", infoBody);
    chunk(body, "LIST", sdtaBody);
    chunk(body, "LIST", pdtaBody);
    Bytes file;
    // The outermost RIFF is itself a chunk. riff() would not do here, since it writes the "WAVE"
    // tag.
    chunk(file, "RIFF", body);
    return file;
}

}  // namespace audiotest
