// The song's recording in the cache, written and read back. A song made from the input (notes,
// tempo changes, the rate) is recorded through a synthesiser whose passes differ, as a chorus
// makes them; the file must hold what the stream played where the layout puts it, and reading it
// back must give, frame by frame, the head, the loop and the documented cross-fades between them.
// The file is then damaged as the input says: it is refused, or each read gives the same frames
// or fails, and after one failure every read fails.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/sdl/midi_stream.h"
#include "platform/sdl/song_recording.h"

namespace {

using platform::MidiStreamEvent;
using platform::sdl::SongRecording;

// Each note a short decaying saw; a slow tone runs on from the synthesiser's making, so that no
// two passes are alike sample for sample.
class WobblySynth : public platform::sdl::MidiSynth {
public:
    void send(std::uint8_t status, std::uint8_t key, std::uint8_t) override {
        if ((status & 0xF0) == 0x90) voices_.push_back({key, 8000});
    }
    void render(std::int16_t* out, int frames) override {
        for (int i = 0; i < frames; ++i, ++clock_) {
            int sum = static_cast<int>(clock_ % 997) * 4 - 2000;
            for (auto& v : voices_) {
                sum += (static_cast<int>(clock_ * v.key) % 2000 - 1000) * v.level / 8000;
                v.level -= v.level > 0 ? 8 : 0;
            }
            std::erase_if(voices_, [](const Voice& v) { return v.level <= 0; });
            out[2 * i] = static_cast<std::int16_t>(sum);
            out[2 * i + 1] = static_cast<std::int16_t>(-sum);
        }
    }
    void allSoundsOff() override { voices_.clear(); }
    void reset() override { voices_.clear(); }

private:
    struct Voice {
        int key, level;
    };
    std::vector<Voice> voices_;
    long clock_ = 0;
};

struct Loop : platform::MidiDoneHandler {
    void bufferDone(platform::MidiOutput& s, platform::MidiBuffer b) override { s.queue(b); }
};

KES_FUZZ_UNCOVERED std::vector<std::int16_t> live(const std::vector<MidiStreamEvent>& song, int rate,
                                                  std::uint32_t division, std::uint64_t frames) {
    WobblySynth synth;
    platform::sdl::MidiStream stream(&synth, rate);
    Loop loop;
    stream.open(loop);
    stream.setTimeDivision(division);
    stream.queue(stream.prepare(song));
    stream.restart();
    std::vector<std::int16_t> out(2 * frames);
    for (std::uint64_t pos = 0; pos < frames; pos += 1000)
        stream.render(out.data() + 2 * pos, static_cast<int>(std::min<std::uint64_t>(1000, frames - pos)));
    stream.close();
    return out;
}

// What read gives at song frame `n`, from the file's frames: the head, the loop at its place of
// the song, and over each seam the frames recorded past it fading out, one step a frame.
KES_FUZZ_UNCOVERED std::int16_t expected(const SongRecording::Layout& l,
                                         const std::vector<std::int16_t>& file, std::uint64_t n, int c) {
    auto at = [&](std::uint64_t frame) {
        return std::int64_t{file[2 * frame + static_cast<std::uint64_t>(c)]};
    };
    const std::uint64_t loopStart = l.head + l.fade, steps = l.fade + 1;
    if (n < l.head) return static_cast<std::int16_t>(at(n));
    const std::uint64_t q = n + l.loop - l.start, p = q % l.loop;
    std::uint64_t tail = 0, in = 0;
    if (n < l.head + l.fade) {
        tail = l.head + (n - l.head);
        in = n - l.head + 1;
    } else if (q >= l.loop && p < l.fade) {
        tail = loopStart + l.loop + p;
        in = p + 1;
    } else {
        return static_cast<std::int16_t>(at(loopStart + p));
    }
    const auto w = static_cast<std::int64_t>(in), s = static_cast<std::int64_t>(steps);
    return static_cast<std::int16_t>((at(tail) * (s - w) + at(loopStart + p) * w) / s);
}

std::vector<std::int16_t> framesOf(const std::string& path, const SongRecording::Layout& l) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint64_t frames = l.head + l.fade + l.loop + l.fade, blocks = (frames + 16383) / 16384;
    const std::uint64_t data = 64 + 8 * blocks;
    std::vector<std::int16_t> out(2 * frames);
    if (bytes.size() == data + 4 * frames) std::memcpy(out.data(), bytes.data() + data, 4 * frames);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kesfuzz::Taker in(data, size);
    // Whole frames a tick at every rate and tempo here, so the passes fall where the layout says
    // and the head is the stream's output sample for sample.
    constexpr int rates[] = {4000, 8000, 12000, 16000};
    constexpr std::uint32_t tempos[] = {250000, 500000, 750000};
    const int rate = rates[in.byte() % 4];
    constexpr std::uint32_t division = 100;
    std::vector<MidiStreamEvent> song;
    for (int i = 0, notes = 3 + in.byte() % 6; i < notes; ++i) {
        const std::uint8_t b = in.byte();
        if (b & 0x80) song.push_back({0, 0, platform::midiEventTempo << 24 | tempos[b % 3]});
        song.push_back(
            {static_cast<std::uint32_t>(10 + in.byte() % 40), 0, 0x90u | (40u + b % 40) << 8 | 100u << 16});
    }
    // Up to three damaged bytes: where, and what they become.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> damage(in.byte() % 4);
    for (auto& d : damage) d = {static_cast<std::uint32_t>(in.u16()) << 8 | in.byte(), in.byte()};
    const auto layout = SongRecording::layoutFor(rate, division, song);
    if (!layout) return 0;
    const auto dir = std::filesystem::temp_directory_path() / ("kes-fuzz-song-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::sdl::RecordingRequest request{(dir / "song.pcm").string(), 1, rate, division, song};
    WobblySynth synth;
    std::atomic<bool> cancel{false};
    KES_FUZZ_CHECK(platform::sdl::recordSong(synth, request, cancel));
    auto recording = SongRecording::open(request);
    KES_FUZZ_CHECK(recording && recording->layout() == *layout);
    const SongRecording::Layout& l = *layout;

    // What was written: the stream's first frames, and the pass the loop is, each where it lies.
    const std::vector<std::int16_t> file = framesOf(request.path, l);
    const std::vector<std::int16_t> played = live(song, rate, division, l.first + l.loop + l.fade);
    KES_FUZZ_CHECK(std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(2 * (l.head + l.fade)),
                              played.begin()));
    KES_FUZZ_CHECK(std::equal(file.begin() + static_cast<std::ptrdiff_t>(2 * (l.head + l.fade)), file.end(),
                              played.begin() + static_cast<std::ptrdiff_t>(2 * l.first)));

    // What is read: pieces from the head through its seam and three of the loop.
    const std::uint64_t span = l.start + 2 * l.loop + 2 * l.fade;
    std::vector<std::int16_t> out(2 * 1024);
    for (std::uint64_t from = 0; from < span;) {
        const int n = in.size() > 0 ? 1 + in.byte() * 4 : 1021;
        KES_FUZZ_CHECK(recording->read(from, out.data(), n));
        for (int i = 0; i < 2 * n; ++i)
            KES_FUZZ_CHECK(out[static_cast<std::size_t>(i)] ==
                           expected(l, file, from + static_cast<std::uint64_t>(i / 2), i % 2));
        from += static_cast<std::uint64_t>(n);
    }

    // Damaged: refused, or the same frames until a read fails.
    {
        std::fstream f(request.path, std::ios::binary | std::ios::in | std::ios::out);
        const auto bytes = static_cast<std::uint64_t>(std::filesystem::file_size(request.path));
        for (const auto& [where, what] : damage) {
            f.seekp(static_cast<std::streamoff>(std::uint64_t{where} * 97 % bytes));
            f.put(static_cast<char>(what));
        }
    }
    if (auto damaged = SongRecording::open(request); damaged && !damage.empty()) {
        bool failed = false;
        for (std::uint64_t from = 0; from < span; from += 1000) {
            const int n = static_cast<int>(std::min<std::uint64_t>(1000, span - from));
            const bool ok = damaged->read(from, out.data(), n);
            KES_FUZZ_CHECK(!(failed && ok));
            failed = !ok;
            for (int i = 0; ok && i < 2 * n; ++i)
                KES_FUZZ_CHECK(out[static_cast<std::size_t>(i)] ==
                               expected(l, file, from + static_cast<std::uint64_t>(i / 2), i % 2));
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
