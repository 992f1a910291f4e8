// The song recorded once and played back in its place: what is heard, the seams, and bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <variant>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "platform/sdl/midi_stream.h"
#include "platform/sdl/song_recording.h"
#include "resources/embedded.h"

using platform::MidiStreamEvent;
using platform::sdl::MidiStream;
using platform::sdl::RecordingRequest;
using platform::sdl::SongRecording;

namespace {

constexpr int rate = 8000;
constexpr std::uint32_t division = 96;  // at 500000 us a quarter: 1 tick is 41 2/3 frames

// Each note rings on for a second and a half, so the end of one pass sounds into the start of the
// next; `wobble` adds a tone that runs on from the synthesiser's making, as a chorus's modulation
// does, so that no two passes sound alike sample for sample.
class ToneSynth : public platform::sdl::MidiSynth {
public:
    // Each synthesiser made without `wobble` gives the same samples for the same messages, which
    // the sample-for-sample comparisons rest on.
    explicit ToneSynth(bool wobble = false) : wobble_(wobble) {}
    int sent = 0;
    long lastSent = -1;  // the frame of the last message

    void send(std::uint8_t status, std::uint8_t key, std::uint8_t velocity) override {
        ++sent;
        lastSent = clock_;
        // A note-off, or a note-on of velocity 0, starts no voice and stops none: a voice ends by
        // fading out or when all are cleared.
        if ((status & 0xF0) == 0x90 && velocity > 0) voices_.push_back({key, velocity * 60, 0});
    }
    void render(std::int16_t* out, int frames) override {
        for (int i = 0; i < frames; ++i, ++clock_) {
            int sum = 0;
            for (auto& v : voices_) {
                // The phase comes from the voice's own age, not the clock, so a note sounds the
                // same in every pass. Key 60 moves on by 0.2 radians a frame; key 40 stays at zero
                // and is silent.
                sum += static_cast<int>(v.level * std::sin(0.01 * (v.key - 40) * v.age++));
                // Velocity 100 starts at level 6000, loses 2 a frame down to 4000 and then 1, so
                // it lasts about 5000 frames and outlives a quarter's 4000. The final 1 makes sure
                // that a low level still reaches 0, where the voice is dropped.
                v.level = std::max(0, v.level - v.level / 4000 - 1);
            }
            std::erase_if(voices_, [](const Voice& v) { return v.level == 0; });
            // Taken from the clock, which neither reset nor allSoundsOff sets back.
            if (wobble_) sum += static_cast<int>(6000 * std::sin(clock_ * 0.00808));
            out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(std::clamp(sum, -32767, 32767));
        }
    }
    void allSoundsOff() override { voices_.clear(); }
    void reset() override { voices_.clear(); }

private:
    struct Voice {
        int key, level, age;
    };
    std::vector<Voice> voices_;
    bool wobble_;
    long clock_ = 0;
};

// Renders silence at no cost: for songs whose layout is all a test wants.
class Quiet : public platform::sdl::MidiSynth {
public:
    void send(std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void render(std::int16_t* out, int frames) override { std::fill(out, out + 2 * frames, std::int16_t{0}); }
    void allSoundsOff() override {}
    void reset() override {}
};

// A note every quarter, `quarters` of them: a pass of quarters * 4000 frames.
std::vector<MidiStreamEvent> notes(int quarters, std::uint8_t firstKey = 60) {
    // Each message is packed from the lowest byte up: status, key, velocity. For 3 quarters the
    // deltas 0, 96, 96 and 96 make 288 ticks, which are 12000 frames.
    std::vector<MidiStreamEvent> e;
    for (int i = 0; i < quarters; ++i)
        e.push_back({i == 0 ? 0u : division, 0, 0x90u | (firstKey + i % 12u) << 8 | 100u << 16});
    // ToneSynth ignores note-offs; the event is here for its delta, which gives the last note its
    // full quarter before the song starts over.
    e.push_back({division, 0, 0x80u | 60u << 8});
    return e;
}

// Queues each finished buffer again, so the song goes round without end.
struct Loop : platform::MidiDoneHandler {
    void bufferDone(platform::MidiOutput& s, platform::MidiBuffer b) override { s.queue(b); }
};

// What the stream plays over `synth` for `frames` frames from a start, in callback-sized pieces.
std::vector<std::int16_t> play(MidiStream& stream, const std::vector<MidiStreamEvent>& song, int frames) {
    static Loop loop;
    EXPECT_TRUE(stream.open(loop));
    stream.setTimeDivision(division);
    stream.queue(stream.prepare(song));
    EXPECT_TRUE(stream.restart());
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
    for (int pos = 0; pos < frames; pos += 1000)
        stream.render(out.data() + 2 * pos, std::min(1000, frames - pos));
    stream.close();
    return out;
}

std::vector<std::int16_t> live(const std::vector<MidiStreamEvent>& song, int frames, bool wobble = false) {
    // A new synthesiser each time starts the clock at 0, so two calls with the same song give the
    // same samples. It is declared before the stream, which is given a pointer to it, and so
    // outlives it.
    ToneSynth synth(wobble);
    MidiStream stream(&synth, rate);
    return play(stream, song, frames);
}

class Recordings : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = std::string(KES_BINARY_DIR) + "/recordings_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    RecordingRequest request(const std::vector<MidiStreamEvent>& song, std::uint64_t key = 7) const {
        return {dir + "/" + platform::sdl::recordingName(key), key, rate, division, song};
    }
    std::unique_ptr<SongRecording> record(const std::vector<MidiStreamEvent>& song, bool wobble = false,
                                          std::uint64_t key = 7) {
        ToneSynth synth(wobble);
        std::atomic<bool> cancel{false};
        auto r = request(song, key);
        EXPECT_TRUE(platform::sdl::recordSong(synth, r, cancel));
        return SongRecording::open(r);
    }
    static std::vector<std::int16_t> readBack(SongRecording& r, int frames, int piece = 777) {
        std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
        for (int pos = 0; pos < frames; pos += piece)
            EXPECT_TRUE(
                r.read(static_cast<std::uint64_t>(pos), out.data() + 2 * pos, std::min(piece, frames - pos)));
        return out;
    }
};

}  // namespace

TEST_F(Recordings, PlayBackWhatTheSynthesiserPlaysPassAfterPass) {
    // A song shorter than the head the recording keeps, and one longer.
    for (int quarters : {3, 30}) {
        SCOPED_TRACE(quarters);
        auto song = notes(quarters);
        auto recording = record(song);
        ASSERT_TRUE(recording);
        const int pass = quarters * 4000;
        EXPECT_EQ(recording->layout().loop, static_cast<std::uint64_t>(pass));
        // Without anything running on between passes, every pass after the first sounds alike,
        // and so must the recording through its seams, sample for sample.
        const int frames = 3 * pass + pass / 2;
        EXPECT_EQ(readBack(*recording, frames), live(song, frames));
    }
}

TEST_F(Recordings, SeamsDoNotClickWhereThePassesDiffer) {
    // The wobble turns 0.00808 * 120000 = 969.6 radians in a pass, about 154.3 turns, so each pass
    // finds it a third of a turn further on and a plain cut could jump.
    auto song = notes(30);
    auto recording = record(song, true);
    ASSERT_TRUE(recording);
    const auto& l = recording->layout();
    auto out = readBack(*recording, static_cast<int>(3 * l.loop));
    // The largest step between neighbouring frames of the left channel; the right one is the same.
    // Frame `to` itself is read, so it has to lie inside `out`.
    auto steepest = [&](std::uint64_t from, std::uint64_t to) {
        int most = 0;
        for (auto i = from; i < to; ++i) most = std::max(most, std::abs(out[2 * i + 2] - out[2 * i]));
        return most;
    };
    // Measured inside the first pass, clear of the fade after the head and of the join at the end,
    // so it shows the music's own steps and not a seam's.
    const int usual = steepest(l.head + l.fade + 100, l.loop - 100);
    for (std::uint64_t seam : {l.head, l.loop, 2 * l.loop}) {
        SCOPED_TRACE(seam);
        EXPECT_LE(steepest(seam - 10, seam + l.fade + 10), usual + 100);
    }
}

TEST_F(Recordings, FilesThatAreNotTheRecordingAreRefusedWithoutWaiting) {
    auto song = notes(3);
    ASSERT_TRUE(record(song));
    const std::string path = request(song).path;
    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto elsewhere = request(song);
    elsewhere.path = dir + "/changed";
    auto with = [&](std::string bytes) {
        std::ofstream(elsewhere.path, std::ios::binary) << bytes;
        return SongRecording::open(elsewhere) != nullptr;
    };
    auto changed = [&](std::size_t at, char c) {
        std::string b = whole;
        b[at] = c;
        return b;
    };
    EXPECT_TRUE(with(whole));
    EXPECT_FALSE(with(whole.substr(0, whole.size() - 1))) << "cut short";
    EXPECT_FALSE(with(whole + "x")) << "longer than it says";
    EXPECT_FALSE(with(changed(0, 'X'))) << "not a recording";
    EXPECT_FALSE(with(changed(32, '\x7f'))) << "a loop other than the song's";
    EXPECT_FALSE(with(changed(59, '\x7f'))) << "a huge fade";
    EXPECT_FALSE(with(""));
    auto other = request(song, 8);
    other.path = path;
    EXPECT_FALSE(SongRecording::open(other)) << "another soundfont or rate";
    other = request(notes(4));
    other.path = path;
    EXPECT_FALSE(SongRecording::open(other)) << "another song";
    other = request(song);
    other.sampleRate = rate * 2;
    other.path = path;
    EXPECT_FALSE(SongRecording::open(other)) << "another rate";
    elsewhere.path = dir + "/missing";
    EXPECT_FALSE(SongRecording::open(elsewhere));
    // Neither waits for a writer that never comes.
    elsewhere.path = dir + "/fifo";
    ASSERT_EQ(::mkfifo(elsewhere.path.c_str(), 0600), 0);
    EXPECT_FALSE(SongRecording::open(elsewhere)) << "a FIFO";
    elsewhere.path = dir;
    EXPECT_FALSE(SongRecording::open(elsewhere)) << "a folder";
}

TEST_F(Recordings, ADamagedBlockIsNoticedBeforeAFrameOfItIsPlayed) {
    auto song = notes(30);  // 120000 frames a pass; the file holds about 11 blocks of 16384
    ASSERT_TRUE(record(song));
    auto good = SongRecording::open(request(song));
    ASSERT_TRUE(good);
    const auto expected = readBack(*good, 200000, 1000);
    const std::string path = request(song).path;
    constexpr std::uint64_t badBlock = 2, blockFrames = 16384;
    {
        // One sample of the middle of that block; the file's header and checksums are as written.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        const std::uint64_t data = 64 + 8 * 12;
        f.seekp(static_cast<std::streamoff>(data + 4 * (badBlock * blockFrames + 5000)));
        f.put('\x55');
    }
    auto bad = SongRecording::open(request(song));
    ASSERT_TRUE(bad) << "the damage is in none of the blocks read at the open";
    EXPECT_FALSE(bad->damaged());
    // The head is the file's first frames: the song reaches the bad block at its first frame.
    std::vector<std::int16_t> out(2 * 1000);
    std::uint64_t at = 0;
    for (; at < 200000 && bad->read(at, out.data(), 1000); at += 1000)
        ASSERT_TRUE(
            std::equal(out.begin(), out.end(), expected.begin() + static_cast<std::ptrdiff_t>(2 * at)));
    EXPECT_EQ(at, badBlock * blockFrames / 1000 * 1000) << "the first read that reaches the bad block fails";
    EXPECT_TRUE(bad->damaged());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto v) { return v == 0; })) << "and is silent";
    EXPECT_FALSE(bad->read(0, out.data(), 10)) << "and every read after it";

    // On the stream without a synthesiser: the song goes quiet there, asks for one, and goes on
    // through it from its next note.
    MidiStream stream(nullptr, rate);
    auto again = SongRecording::open(request(song));
    stream.provideRecording([&] { return again.get(); });
    static Loop loop;
    ASSERT_TRUE(stream.open(loop));
    stream.setTimeDivision(division);
    stream.queue(stream.prepare(song));
    ASSERT_TRUE(stream.restart());
    std::vector<std::int16_t> mix(2 * 1000);
    for (int i = 0; i < 100 && !again->damaged(); ++i) stream.render(mix.data(), 1000);
    ASSERT_TRUE(again->damaged());
    stream.waitUntilSynthWanted();  // returns at once: it is wanted
    ToneSynth standIn;
    stream.offerSynth(&standIn);
    for (int i = 0; i < 20; ++i) stream.render(mix.data(), 1000);
    EXPECT_GT(standIn.sent, 0) << "the notes go to the synthesiser that stood in";
    stream.close();
}

// Every song the sequencer can play in its passes is written in a form its reader takes, and
// played back as the synthesiser played it, whatever the rate and wherever its tempo changes.
TEST_F(Recordings, TheWriterAndTheReaderAgreeOnEveryRateAndTempoMap) {
    auto withTempo = [](std::vector<MidiStreamEvent> e, std::size_t at, std::uint32_t us) {
        e.insert(e.begin() + static_cast<std::ptrdiff_t>(at), {0, 0, platform::midiEventTempo << 24 | us});
        return e;
    };
    const auto plain = notes(6);
    struct Map {
        const char* what;
        std::vector<MidiStreamEvent> song;
    } maps[] = {
        {"no tempo", plain},
        {"a tempo at the start", withTempo(plain, 0, 250000)},
        {"a tempo change at the song's end", withTempo(plain, plain.size() - 1, 250000)},
        {"a tempo at the start and another in the middle", withTempo(withTempo(plain, 3, 750000), 0, 250000)},
    };
    for (int r : {4000, 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 192000}) {
        for (const Map& m : maps) {
            SCOPED_TRACE(testing::Message() << r << " Hz, " << m.what);
            ToneSynth synth;
            std::atomic<bool> cancel{false};
            auto req = request(m.song);
            req.sampleRate = r;
            const auto layout = SongRecording::layoutFor(r, division, m.song);
            ASSERT_TRUE(layout);
            ASSERT_TRUE(platform::sdl::recordSong(synth, req, cancel));
            auto recording = SongRecording::open(req);
            ASSERT_TRUE(recording);
            EXPECT_EQ(recording->layout(), *layout);
            // At whole frames a tick, every pass after the first sounds alike, and the recording
            // must sound as the stream does, sample for sample, through the seams.
            if (r != rate) continue;
            ToneSynth liveSynth;
            MidiStream stream(&liveSynth, r);
            const int frames = static_cast<int>(layout->first + 3 * layout->loop);
            EXPECT_EQ(readBack(*recording, frames), play(stream, m.song, frames));
        }
    }

    // The game's own song (a tempo at its start, two minutes a pass) at the usual device rates.
    auto bytes = resources::embedded().find(platform::ResourceType::RcData, 393);
    if (!bytes) GTEST_SKIP() << "the game's song is not generated";
    auto read = audio::readMidiSong(*bytes);
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(read));
    const auto& game = std::get<audio::MidiSong>(read);
    for (int r : {22050, 44100, 48000}) {
        SCOPED_TRACE(r);
        Quiet synth;
        std::atomic<bool> cancel{false};
        RecordingRequest req{dir + "/game.pcm", 1, r, game.division, game.events};
        ASSERT_TRUE(platform::sdl::recordSong(synth, req, cancel));
        auto recording = SongRecording::open(req);
        ASSERT_TRUE(recording);
        EXPECT_EQ(recording->layout(), SongRecording::layoutFor(r, game.division, game.events));
        EXPECT_EQ(recording->layout().start, recording->layout().loop) << "every pass at one pace";
    }
}

TEST_F(Recordings, NoFileIsLeftWhenRecordingCannotFinish) {
    ToneSynth synth;
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(platform::sdl::recordSong(synth, request(notes(3)), cancel)) << "cancelled";
    // Lowered again so that the next refusals come from the request alone. The song below is one
    // tick long, about 41 frames.
    cancel = false;
    // A pass shorter than three fades cannot cross-fade into itself.
    EXPECT_FALSE(platform::sdl::recordSong(
        synth, request({{0, 0, 0x90u | 60u << 8 | 100u << 16}, {1, 0, 0x80u | 60u << 8}}), cancel));
    auto elsewhere = request(notes(3));
    elsewhere.path = dir + "/missing/folder/song.pcm";
    EXPECT_FALSE(platform::sdl::recordSong(synth, elsewhere, cancel));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Recordings, OnlyTheCurrentRecordingAndTemporariesInUseAreKept) {
    const char* stale = "song-0000000000000007.pcm.tmp-123";
    const char* fresh = "song-0000000000000007.pcm.tmp-456";
    for (const char* name :
         {"song-0000000000000001.pcm", "song-0000000000000007.pcm", "notes.txt", stale, fresh})
        std::ofstream(dir + "/" + name) << "x";
    // Left by a game killed while it recorded, more than a minute ago.
    std::filesystem::last_write_time(
        dir + "/" + stale, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(61));
    platform::sdl::forgetOtherRecordings(dir, 7);
    EXPECT_FALSE(std::filesystem::exists(dir + "/song-0000000000000001.pcm"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/song-0000000000000007.pcm"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/notes.txt"));
    platform::sdl::removeStaleTemporaries(dir);
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + stale));
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + fresh)) << "another game may be writing it";
    EXPECT_TRUE(std::filesystem::exists(dir + "/song-0000000000000007.pcm"));
}

TEST_F(Recordings, TheStreamPlaysTheRecordingOnlyWhileTheSongIsItsOwn) {
    auto song = notes(3);
    auto recording = record(song);
    ASSERT_TRUE(recording);
    constexpr int frames = 40000;
    const auto expected = live(song, frames);
    // Plays the events with the recording on offer from the start. `order` gives the queueing
    // order of the two halves, and `sent` gets the synthesiser's message count, since the
    // synthesiser itself is gone on return.
    auto onStream = [&](const std::vector<MidiStreamEvent>& events, std::vector<int> order, int& sent) {
        ToneSynth synth;
        MidiStream stream(&synth, rate);
        stream.provideRecording([&] { return recording.get(); });
        static Loop loop;
        EXPECT_TRUE(stream.open(loop));
        stream.setTimeDivision(division);
        // Cut in two, as the music player cuts a long song.
        const std::size_t half = events.size() / 2;
        std::vector<platform::MidiBuffer> buffers = {stream.prepare(std::span(events).first(half)),
                                                     stream.prepare(std::span(events).subspan(half))};
        for (int b : order) stream.queue(buffers[static_cast<std::size_t>(b)]);
        EXPECT_TRUE(stream.restart());
        std::vector<std::int16_t> out(2 * frames);
        for (int pos = 0; pos < frames; pos += 1000) stream.render(out.data() + 2 * pos, 1000);
        stream.close();
        sent = synth.sent;
        return out;
    };
    int sent = 0;
    EXPECT_EQ(onStream(song, {0, 1}, sent), expected) << "the buffers in turn";
    EXPECT_EQ(sent, 0) << "the synthesiser is not played";

    onStream(song, {1, 0}, sent);
    EXPECT_GT(sent, 0) << "out of turn the synthesiser takes over";

    auto other = notes(3, 40);
    EXPECT_EQ(onStream(other, {0, 1}, sent), live(other, frames)) << "another song";
    EXPECT_GT(sent, 0);
}

TEST_F(Recordings, APlayingSongGoesOverToARecordingOfferedAtItsNextCallback) {
    auto song = notes(3);  // passes of 12000 frames
    auto recording = record(song);
    auto otherSong = record(notes(3, 40), false, 8);
    ASSERT_TRUE(recording && otherSong);
    constexpr int frames = 48000;
    // In the second pass, and in the first (where the recording's head holds the song).
    for (int offerAt : {18000, 6000})
        for (SongRecording* offered : {recording.get(), otherSong.get()}) {
            SCOPED_TRACE(offerAt);
            SCOPED_TRACE(offered == recording.get() ? "its own" : "another song's");
            ToneSynth synth;
            MidiStream stream(&synth, rate);
            Loop loop;
            ASSERT_TRUE(stream.open(loop));
            stream.setTimeDivision(division);
            const std::size_t half = song.size() / 2;
            stream.queue(stream.prepare(std::span(song).first(half)));
            stream.queue(stream.prepare(std::span(song).subspan(half)));
            ASSERT_TRUE(stream.restart());
            std::vector<std::int16_t> out(2 * frames);
            for (int pos = 0; pos < frames; pos += 1000) {
                if (pos == offerAt) stream.offerRecording(offered);
                stream.render(out.data() + 2 * pos, 1000);
            }
            stream.close();
            EXPECT_EQ(out, live(song, frames)) << "the same sound through the change";
            if (offered == recording.get())
                EXPECT_LE(synth.lastSent, offerAt + 400) << "nothing reaches the synthesiser after the fade";
            else
                EXPECT_GE(synth.lastSent, 36000);
        }
}
