// The Standard MIDI File reader.
#include "audio/midi_reader.h"

#include <algorithm>

namespace audio {

namespace {

// Turns the bytes of a MIDI file into one list of events in time order. A bounds-checked cursor
// hands out bytes and variable-length numbers, and its first failure sticks, so the parsing code
// can read several values and test for failure once. The tracks are read one behind the other into
// a shared list with absolute times, which is then sorted and rewritten as the ticks between
// neighbours. A failed read discards the whole song and returns the cursor's message.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t pos() const { return pos_; }

    std::uint8_t peek() {
        if (pos_ >= bytes_.size()) return fail("the file ends inside an event"), 0;
        return bytes_[pos_];
    }
    std::uint8_t byte() {
        std::uint8_t b = peek();
        if (!failed()) ++pos_;
        return b;
    }
    // The position never passes the end, so the subtraction cannot wrap, and comparing with what
    // is left avoids an overflow in position plus n.
    void skip(std::uint64_t n) {
        if (n > bytes_.size() - pos_) {
            fail("a length runs past the end of the file");
            return;
        }
        pos_ += static_cast<std::size_t>(n);
    }
    // A number longer than the standard's four bytes is read to its last byte all the same and
    // keeps its low 32 bits, so the events behind it stay in step.
    std::uint32_t quantity() {
        // Each byte adds seven bits, high ones first, and a clear top bit marks the last: 0x81
        // 0x48 gives 1 * 128 + 72 = 200.
        std::uint32_t value = 0;
        for (;;) {
            std::uint8_t b = byte();
            if (failed()) return 0;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
    }
    void fail(const char* why) {
        // Only the first reason is kept; later failures are consequences of it and would hide
        // where the damage began.
        if (error_.empty()) error_ = std::string(why) + " (at byte " + std::to_string(pos_) + ")";
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string error_;
};

struct Timed {
    std::uint32_t time;
    std::uint32_t event;
};

}  // namespace

std::variant<MidiSong, MidiReadError> readMidiSong(std::span<const std::uint8_t> bytes) {
    // This check must come first: the header words are read straight from the span, without the
    // cursor's bounds check.
    if (bytes.size() < 14) return MidiReadError{"the file is shorter than its 14-byte header"};
    MidiSong song;
    song.format = static_cast<std::uint16_t>(bytes[8] << 8 | bytes[9]);
    song.trackCount = static_cast<std::uint16_t>(bytes[10] << 8 | bytes[11]);
    song.division = static_cast<std::uint16_t>(bytes[12] << 8 | bytes[13]);

    Reader in(bytes);
    in.skip(14);
    std::vector<Timed> timed;
    std::uint8_t running = 0;  // one running status for the whole song
    for (unsigned track = 0; track < song.trackCount && !in.failed(); ++track) {
        in.skip(8);  // the chunk's tag and length, not examined
        // Each track counts from tick 0 again, so the tracks overlay each other instead of playing
        // in turn.
        std::uint32_t time = 0;
        bool more = true;
        while (more && !in.failed()) {
            time += in.quantity();
            std::uint8_t b = in.peek();
            if (in.failed()) break;
            // A byte with the top bit clear is left unread: it is already the first data byte of
            // an event that reuses the running status.
            if (b & 0x80) {
                running = b;
                in.byte();
            }
            std::uint8_t status = running;
            if (status == 0) break;  // a data byte before any status: the track ends here
            if (status < 0xF0) {
                // Packed with the status in the low byte: 0x90 0x3C 0x40 becomes 0x00403C90.
                std::uint32_t event = status;
                std::uint8_t kind = status & 0xF0;
                if (kind == 0xC0 || kind == 0xD0) {
                    event |= std::uint32_t{in.byte()} << 8;
                } else {
                    event |= std::uint32_t{in.byte()} << 8;
                    event |= std::uint32_t{in.byte()} << 16;
                }
                // A failed read yields 0 for the data byte, so an event cut short must not be
                // stored.
                if (!in.failed()) timed.push_back({time, event});
            } else if (status <= 0xF7) {
                in.skip(in.quantity());
            } else if (status == 0xFF) {
                std::uint8_t type = in.byte();
                std::uint32_t length = in.quantity();
                if (in.failed()) break;
                if (type == 0x2F) {
                    song.totalTicks = std::max(song.totalTicks, time);
                    more = false;
                } else if (type == 0x51 && length < 3) {
                    in.skip(length);  // too short to hold a tempo: stepped over like an unknown event
                } else if (type == 0x51) {
                    // Three bytes, high one first: 0x07 0xA1 0x20 is 500000 microseconds per
                    // quarter note.
                    std::uint32_t tempo = std::uint32_t{in.byte()} << 16;
                    tempo |= std::uint32_t{in.byte()} << 8;
                    tempo |= in.byte();
                    // The length is at least 3 here, so the subtraction cannot wrap.
                    in.skip(length - 3);
                    if (!in.failed()) {
                        timed.push_back({time, platform::midiEventTempo << 24 | tempo});
                        ++song.tempoEvents;
                    }
                } else {
                    in.skip(length);
                }
            } else if (status == 0xF9 || status == 0xFD) {
                more = false;  // undefined system bytes end the track
            }
            // 0xF8, 0xFA, 0xFB, 0xFC, 0xFE carry no data and store nothing.
        }
        if (more && !in.failed()) song.totalTicks = std::max(song.totalTicks, time);
    }
    if (in.failed()) return MidiReadError{in.error()};
    if (timed.empty()) return MidiReadError{"the song has no channel or tempo event"};

    // Stable, so events on the same tick keep their file order, with earlier tracks first.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
    song.events.resize(timed.size());
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < timed.size(); ++i) {
        // Sorted times keep this from going below zero: times 0, 96, 96, 192 become deltas 0, 96,
        // 0, 96.
        song.events[i].deltaTime = timed[i].time - previous;
        song.events[i].event = timed[i].event;
        previous = timed[i].time;
    }
    return song;
}

}  // namespace audio
