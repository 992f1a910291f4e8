// Crafted WAVE and Standard MIDI File bytes for the audio tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace audiotest {

using Bytes = std::vector<std::uint8_t>;

inline void put16le(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32le(Bytes& b, std::uint32_t v) {
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}
inline void put32be(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xFF);
}
inline void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

inline void chunk(Bytes& b, const char* tag, const Bytes& body) {
    putTag(b, tag);
    put32le(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

inline Bytes fmtBody(unsigned channels, std::uint32_t rate, unsigned bits, bool withBits = true) {
    Bytes f;
    put16le(f, 1);
    put16le(f, channels);
    put32le(f, rate);
    put32le(f, rate * channels * bits / 8);
    put16le(f, channels * bits / 8);
    if (withBits) put16le(f, bits);
    return f;
}

// RIFF around the given chunks; the RIFF size covers exactly them unless `riffSize` says otherwise.
inline Bytes riff(const Bytes& chunks, long riffSize = -1) {
    Bytes b;
    putTag(b, "RIFF");
    put32le(b, riffSize < 0 ? static_cast<std::uint32_t>(chunks.size() + 4)
                            : static_cast<std::uint32_t>(riffSize));
    putTag(b, "WAVE");
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// A sine of `ms` milliseconds, mono, 8-bit unsigned or 16-bit signed, as a complete WAVE file.
inline Bytes sineWave(double hz, int ms, std::uint32_t rate = 11025, unsigned bits = 8, double level = 0.8) {
    Bytes data;
    int n = static_cast<int>(rate) * ms / 1000;
    for (int i = 0; i < n; ++i) {
        double s = level * std::sin(2 * 3.14159265358979 * hz * i / rate);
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
    Smf& endTrack(std::uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0x00}); }
    Smf& tempo(std::uint32_t delta, std::uint32_t usPerQuarter) {
        return event(delta,
                     {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(usPerQuarter >> 16),
                      static_cast<std::uint8_t>(usPerQuarter >> 8), static_cast<std::uint8_t>(usPerQuarter)});
    }

    Bytes bytes(int trackCount = -1) const {
        Bytes b;
        putTag(b, "MThd");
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
        std::uint8_t groups[5];
        int n = 0;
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
    int perTrack = channelEvents / 15, extra = channelEvents % 15;
    for (int t = 0; t < 15; ++t) {
        s.track();
        int n = perTrack + (t < extra ? 1 : 0);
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

}  // namespace audiotest
