// The real backend end to end, headless: SDL's disk driver writes the mix to a file that we measure.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "audio/sound_effect.h"
#include "audio/sound_system.h"
#include "audio/wave_reader.h"
#include "crafted_audio.h"
#include "platform/fake/memory_resources.h"
#include "platform/sdl/audio_backend.h"
#include "platform/sdl/mixer_sound_output.h"
#include "resources/embedded.h"

using audiotest::Bytes;
using platform::sdl::AudioBackend;

namespace {

class DiskAudio : public ::testing::Test {
protected:
    std::string path;
    std::unique_ptr<AudioBackend> backend;
    std::vector<std::int16_t> pcm;  // interleaved stereo, read once the backend is gone
    double rate = 44100;

    void SetUp() override {
        // One file per process: two runs of the same test at once must not write, read and
        // remove each other's mix.
        path = std::string(KES_BINARY_DIR) + "/audio_disk_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        // A millisecond per callback: about twenty times real time, and a bounded file.
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    void TearDown() override { std::remove(path.c_str()); }

    void start(AudioBackend::Options options = {}) {
        backend = std::make_unique<AudioBackend>(options);
        ASSERT_TRUE(backend->hasDevice()) << SDL_GetError();
        rate = backend->sampleRate();
    }
    double seconds(double s) const { return s * rate; }
    std::uint64_t now() const { return backend->framesMixed(); }
    void waitUntil(std::uint64_t frame) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (backend->framesMixed() < frame && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void finish() {
        backend->close();
        const std::uint64_t counted = backend->framesMixed();
        backend.reset();
        std::ifstream in(path, std::ios::binary);
        Bytes raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        pcm.resize(raw.size() / 2);
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
        // SDL writes silence while the device is still paused inside the open, before the first
        // callback; on a loaded machine that is many buffers. Frame 0 here is the count's frame 0.
        ASSERT_GE(frames(), counted) << "every mixed frame reaches the file";
        pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(2 * (frames() - counted)));
    }
    std::size_t frames() const { return pcm.size() / 2; }
    // Root mean square of both channels over [from, to) frames, as a fraction of full scale.
    double rms(double from, double to) const {
        auto a = static_cast<std::size_t>(std::max(0.0, from)),
             b = std::min(frames(), static_cast<std::size_t>(to));
        double sum = 0;
        for (std::size_t i = 2 * a; i < 2 * b; ++i) sum += double(pcm[i]) * pcm[i];
        return b > a ? std::sqrt(sum / double(2 * (b - a))) / 32768.0 : 0.0;
    }
    int peak(double from, double to) const {
        auto a = static_cast<std::size_t>(std::max(0.0, from)),
             b = std::min(frames(), static_cast<std::size_t>(to));
        int p = 0;
        for (std::size_t i = 2 * a; i < 2 * b; ++i) p = std::max(p, std::abs(int(pcm[i])));
        return p;
    }
    // The first frame from `from` on with a sample above `level` (of 32768); frames() if none.
    double firstAbove(double from, int level) const {
        for (auto i = static_cast<std::size_t>(std::max(0.0, from)); i < frames(); ++i)
            if (std::abs(int(pcm[2 * i])) > level || std::abs(int(pcm[2 * i + 1])) > level) return double(i);
        return double(frames());
    }
    // The loudest 10 ms window in [from, to).
    double loudest(double from, double to) const {
        double best = 0, w = seconds(0.01);
        for (double f = from; f + w <= to; f += w) best = std::max(best, rms(f, f + w));
        return best;
    }
};

// One long note at tick 0, then a rest: a resumed song would be silent, a restarted one is not.
Bytes noteThenRest() {
    audiotest::Smf s(96);
    s.track().tempo(0, 500000).endTrack();
    s.track()
        .event(0, {0xC0, 0})
        .event(0, {0xB0, 7, 127})
        .event(0, {0x90, 60, 127})
        .event(0, {0x90, 64, 127})
        .event(0, {0x90, 67, 127})
        .event(96, {0x80, 60, 0})
        .event(0, {0x80, 64, 0})
        .event(0, {0x80, 67, 0})
        .event(7 * 96, {0xB0, 7, 127})
        .endTrack();
    return s.bytes();
}

}  // namespace

TEST_F(DiskAudio, EffectsSoundAndTwoQuickPlaysOverlapWhileAThirdIsNotHeard) {
    start();
    platform::fake::MemoryResources res;
    res.add(platform::ResourceType::Wave, 386, audiotest::sineWave(440, 400, 11025, 16));
    res.add(platform::ResourceType::Wave, 387, audiotest::sineWave(660, 400));
    audio::SoundSystem system(backend->soundOutput());
    system.initialise();
    ASSERT_TRUE(system.isAvailable());
    audio::SoundEffect a(system, res), b(system, res);
    ASSERT_TRUE(a.load(386));
    ASSERT_TRUE(b.load(387));
    // The device runs twenty times faster than real time: a play still waiting for its
    // conversion would let the others run out meanwhile.
    static_cast<platform::sdl::MixerSoundOutput&>(backend->soundOutput()).finishConversions();
    waitUntil(now() + 4096);
    auto before = static_cast<double>(now());
    a.play();
    a.play();
    a.play();
    EXPECT_EQ(Mix_Playing(-1), 2);
    b.play();
    EXPECT_EQ(Mix_Playing(-1), 3);
    auto after = static_cast<double>(now());
    waitUntil(static_cast<std::uint64_t>(after + seconds(0.6)));
    finish();
    EXPECT_LT(peak(0, before), 4) << "silence before the effects";
    // The effect is mixed by the next callback at the latest.
    EXPECT_LE(firstAbove(before, 300) - after, seconds(0.030)) << "an effect starts within 30 ms";
    double level = loudest(before, after + seconds(0.5));
    EXPECT_GT(level, 0.3) << "three voices of a sine at 0.8 of full scale";
}

TEST_F(DiskAudio, AnEffectPlayedTheMomentItLoadsStartsAtOnceInEveryGame) {
    start();
    platform::fake::MemoryResources res;
    res.add(platform::ResourceType::Wave, 387, audiotest::sineWave(660, 300));
    audio::SoundSystem system(backend->soundOutput());
    double starts[2], ends[2];
    // The second game makes a new device and loads the same sound again.
    for (int game = 0; game < 2; ++game) {
        system.initialise();
        audio::SoundEffect effect(system, res);
        waitUntil(now() + 2048);
        ASSERT_TRUE(effect.load(387));
        effect.play();
        starts[game] = static_cast<double>(now());
        waitUntil(static_cast<std::uint64_t>(starts[game] + seconds(0.5)));
        ends[game] = static_cast<double>(now());
    }
    finish();
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        EXPECT_LE(firstAbove(starts[game] - seconds(0.03), 300) - starts[game], seconds(0.030));
        // 300 ms of a sine at 0.8 of full scale: about 0.57 RMS over its 10 ms windows.
        EXPECT_NEAR(loudest(starts[game] - seconds(0.03), ends[game]), 0.8 / std::sqrt(2.0), 0.05);
    }
}

TEST_F(DiskAudio, TheOneVoicePlayerCutsTheEffectBefore) {
    AudioBackend::Options o;
    o.multiBufferDevice = false;
    start(o);
    platform::fake::MemoryResources res;
    res.add(platform::ResourceType::Wave, 387, audiotest::sineWave(660, 400));
    res.add(platform::ResourceType::Wave, 388, audiotest::sineWave(330, 400));
    audio::SoundSystem system(backend->soundOutput());
    system.initialise();
    EXPECT_FALSE(system.isAvailable());
    audio::SoundEffect a(system, res), b(system, res);
    ASSERT_TRUE(a.load(387));
    ASSERT_TRUE(b.load(388));
    auto before = static_cast<double>(now());
    a.play();
    b.play();
    EXPECT_EQ(Mix_Playing(-1), 1);
    auto after = static_cast<double>(now());
    waitUntil(static_cast<std::uint64_t>(after + seconds(0.5)));
    finish();
    EXPECT_GT(loudest(before, after + seconds(0.4)), 0.2);
}

TEST_F(DiskAudio, MusicSoundsStopsWithinOneCallbackAndStartsAgainFromTheBeginning) {
    start();
    if (!backend->hasMusic()) GTEST_SKIP() << "no General MIDI soundfont installed";
    auto player = std::make_unique<audio::MusicPlayer>(noteThenRest(), backend->midiOutput());
    ASSERT_EQ(player->state(), audio::MusicPlayer::State::Ready);
    waitUntil(now() + 4096);
    auto firstPlay = static_cast<double>(now());
    player->play();
    auto firstPlaying = static_cast<double>(now());
    waitUntil(static_cast<std::uint64_t>(firstPlaying + seconds(0.3)));  // while the chord sounds
    player->stop();
    auto stopped = static_cast<double>(now());
    waitUntil(static_cast<std::uint64_t>(stopped + seconds(0.3)));
    auto secondPlay = static_cast<double>(now());
    player->play();
    auto secondPlaying = static_cast<double>(now());
    waitUntil(static_cast<std::uint64_t>(secondPlaying + seconds(0.5)));
    double period = backend->callbackFrames();
    player.reset();
    finish();

    EXPECT_LT(peak(0, firstPlay), 4) << "silence before play";
    EXPECT_GT(loudest(firstPlaying, firstPlaying + seconds(0.3)), 0.02) << "the chord sounds";
    // Every callback after stop returned is silent; one period more is what the promise allows.
    EXPECT_EQ(peak(stopped + period, secondPlay), 0) << "silent from the callback after stop";
    EXPECT_GT(loudest(secondPlaying, secondPlaying + seconds(0.2)), 0.02)
        << "the chord again: the song restarted";
}

TEST_F(DiskAudio, TheSongIsRecordedOnceAndThenPlaysWithoutLoadingTheSoundfont) {
    const std::string dir = path + ".recordings";
    const Bytes song = noteThenRest();
    auto read = audio::readMidiSong(song);
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(read));
    AudioBackend::Options o;
    o.recordingDir = dir;
    o.songDivision = std::get<audio::MidiSong>(read).division;
    o.songEvents = std::get<audio::MidiSong>(read).events;
    o.recordingDelay = std::chrono::milliseconds(0);
    start(o);
    if (!backend->hasMusic()) GTEST_SKIP() << "no General MIDI soundfont installed";
    // The first run plays the song on the synthesiser while it records it, and goes over to the
    // recording at the next callback once it is made, through a cross-fade: no step steeper than
    // the music's own there, and the chord opens every pass (of 4 s) all the same.
    auto first = std::make_unique<audio::MusicPlayer>(song, backend->midiOutput());
    first->play();
    const auto firstPlaying = static_cast<double>(now());
    ASSERT_TRUE(backend->waitForRecording(std::chrono::seconds(60)));
    const auto made = static_cast<double>(now());
    const double passes = std::ceil((made - firstPlaying) / seconds(4)) + 1;
    waitUntil(static_cast<std::uint64_t>(firstPlaying + seconds(4 * passes + 0.5)));
    first.reset();
    finish();
    EXPECT_GT(loudest(firstPlaying + seconds(4 * passes), firstPlaying + seconds(4 * passes + 0.4)), 0.02)
        << "the chord of a pass after the recording was made";
    auto steepest = [&](double from, double to) {
        int most = 0;
        for (auto i = static_cast<std::size_t>(std::max(0.0, from));
             i + 1 < std::min<std::size_t>(frames(), to); ++i)
            most = std::max(
                {most, std::abs(pcm[2 * i + 2] - pcm[2 * i]), std::abs(pcm[2 * i + 3] - pcm[2 * i + 1])});
        return most;
    };
    const int atChange = steepest(made - 2048, made + 2048 + seconds(0.05));
    const int music = steepest(firstPlaying, firstPlaying + seconds(4 * passes + 0.5));
    std::printf("the change to the recording %.2f s in: steepest step %d around it, %d in the music\n",
                (made - firstPlaying) / rate, atChange, music);
    EXPECT_LE(atChange, music);

    start(o);
    EXPECT_TRUE(backend->hasMusic());
    auto player = std::make_unique<audio::MusicPlayer>(song, backend->midiOutput());
    player->play();
    auto playing = static_cast<double>(now());
    waitUntil(static_cast<std::uint64_t>(playing + seconds(0.4)));
    EXPECT_FALSE(backend->synthLoaded()) << "the recording plays in its place";
    player.reset();
    // Another song than the recorded one needs the synthesiser after all.
    {
        audiotest::Smf another(96);
        another.track().tempo(0, 500000).event(0, {0x90, 72, 127}).event(96, {0x80, 72, 0}).endTrack();
        audio::MusicPlayer other(another.bytes(), backend->midiOutput());
        other.play();
        EXPECT_EQ(other.state(), audio::MusicPlayer::State::Playing);
        EXPECT_TRUE(backend->synthLoaded());
    }
    finish();
    std::filesystem::remove_all(dir);
    EXPECT_GT(loudest(playing, playing + seconds(0.3)), 0.02) << "the chord sounds from the recording";
}

// The cache file is trusted in nothing: a header that is not the song's, or something other than
// a file in its place, is passed over and the song recorded again; damaged samples are noticed
// at their block, where the synthesiser takes over and the file goes.
TEST_F(DiskAudio, ABadRecordingGivesWayToTheSynthesiser) {
    const std::string dir = path + ".recordings";
    const Bytes song = noteThenRest();  // passes of 4 s, the chord at each start
    auto read = audio::readMidiSong(song);
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(read));
    AudioBackend::Options o;
    o.recordingDir = dir;
    o.songDivision = std::get<audio::MidiSong>(read).division;
    o.songEvents = std::get<audio::MidiSong>(read).events;
    o.recordingDelay = std::chrono::milliseconds(0);
    // What a game killed while recording left a minute ago goes at the next start.
    std::filesystem::create_directories(dir);
    const std::string stale = dir + "/song-0123456789abcdef.pcm.tmp-99999";
    std::ofstream(stale) << "x";
    std::filesystem::last_write_time(stale,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    start(o);
    EXPECT_FALSE(std::filesystem::exists(stale));
    if (!backend->hasMusic()) GTEST_SKIP() << "no General MIDI soundfont installed";
    ASSERT_TRUE(backend->waitForRecording(std::chrono::seconds(60)));
    backend.reset();
    std::string file;
    for (const auto& e : std::filesystem::directory_iterator(dir)) file = e.path().string();
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000000u);

    struct Case {
        const char* what;
        std::function<void()> damage;
    } refused[] = {
        {"a huge fade",
         [&] {
             std::string b = whole;
             b[59] = '\x7f';
             std::ofstream(file, std::ios::binary) << b;
         }},
        {"a FIFO", [&] { std::filesystem::remove(file), ::mkfifo(file.c_str(), 0600); }},
        {"cut short", [&] { std::ofstream(file, std::ios::binary) << whole.substr(0, whole.size() / 2); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        c.damage();
        start(o);
        EXPECT_TRUE(backend->synthLoaded()) << "the song starts on the synthesiser";
        EXPECT_TRUE(backend->hasMusic());
        EXPECT_TRUE(backend->waitForRecording(std::chrono::seconds(60))) << "and is recorded again";
        backend.reset();
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(std::filesystem::file_size(file), whole.size());
    }

    // Samples damaged in a block heard 4.5 s in (file frames 196608 on: the loop, 0.5 s into it).
    {
        std::string b = whole;
        const std::size_t data = 64 + 8 * ((whole.size() - 64) / (4 * 16384 + 8) + 1);
        for (std::size_t i = 0; i < 4000; ++i) b[data + 4 * (12 * 16384 + 100) + i] ^= '\x5a';
        std::ofstream(file, std::ios::binary) << b;
    }
    start(o);
    auto player = std::make_unique<audio::MusicPlayer>(song, backend->midiOutput());
    // The disk driver runs at about twenty times real time, so a test thread held up for a few
    // milliseconds misses a second of sound: the song starts somewhere in [before, after], and
    // the synthesiser's arrival is bounded by a count read after it was seen.
    const auto before = static_cast<double>(now());
    player->play();
    const auto after = static_cast<double>(now());
    double synthSeenBy = -1;
    const auto end = static_cast<std::uint64_t>(after + seconds(8.6));
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         now() < end && synthSeenBy < 0 && std::chrono::steady_clock::now() < deadline;)
        if (backend->synthLoaded())
            synthSeenBy = static_cast<double>(now());
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    waitUntil(end);
    EXPECT_TRUE(backend->synthLoaded()) << "the synthesiser stands in from the bad block";
    EXPECT_GE(synthSeenBy, before + seconds(4.4)) << "the recording plays up to the bad block";
    player.reset();
    finish();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the damaged file is gone";
    const double playing = firstAbove(before, 64);  // the chord opens the song
    ASSERT_LE(playing, after + seconds(0.1));
    const double bad = loudest(playing + seconds(4.52), playing + seconds(4.85));
    EXPECT_LT(bad, 0.005) << "nothing of the damaged block is heard";
    EXPECT_GT(loudest(playing + seconds(8), playing + seconds(8.4)), 0.02) << "the next pass's chord";
    std::filesystem::remove_all(dir);
}

TEST_F(DiskAudio, WithoutASoundfontTheSongFailsAndTheEffectsPlayOn) {
    AudioBackend::Options o;
    o.soundfont = "/nonexistent/none.sf2";
    start(o);
    EXPECT_FALSE(backend->hasMusic());
    audio::MusicPlayer player(noteThenRest(), backend->midiOutput());
    EXPECT_EQ(player.state(), audio::MusicPlayer::State::Failed);
    platform::fake::MemoryResources res;
    res.add(platform::ResourceType::Wave, 387, audiotest::sineWave(660, 100));
    audio::SoundSystem system(backend->soundOutput());
    system.initialise();
    audio::SoundEffect e(system, res);
    ASSERT_TRUE(e.load(387));
    e.play();
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST(NoAudioDevice, EverythingIsSilentAndTheGameRunsOn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioBackend backend;
    EXPECT_FALSE(backend.hasDevice());
    EXPECT_FALSE(backend.hasMusic());
    platform::fake::MemoryResources res;
    res.add(platform::ResourceType::Wave, 387, audiotest::sineWave(660, 100));
    audio::SoundSystem system(backend.soundOutput());
    system.initialise();
    EXPECT_FALSE(system.isAvailable());
    audio::SoundEffect e(system, res);
    EXPECT_TRUE(e.load(387));
    e.play();
    audio::MusicPlayer player(noteThenRest(), backend.midiOutput());
    EXPECT_EQ(player.state(), audio::MusicPlayer::State::Failed);
    player.play();
}

TEST_F(DiskAudio, TheGamesEffectsStandClearlyAboveTheGamesSong) {
    const auto& res = resources::embedded();
    auto song = res.find(platform::ResourceType::RcData, 393);
    if (!song || !res.find(platform::ResourceType::Wave, 386))
        GTEST_SKIP() << "the game's sounds are not generated";
    start();
    if (!backend->hasMusic()) GTEST_SKIP() << "no General MIDI soundfont installed";
    audio::SoundSystem system(backend->soundOutput());
    system.initialise();
    const int ids[] = {386, 387, 388, 389, 391, 392};
    std::vector<std::unique_ptr<audio::SoundEffect>> effects;
    for (int id : ids) {
        effects.push_back(std::make_unique<audio::SoundEffect>(system, res));
        ASSERT_TRUE(effects.back()->load(id)) << id;
    }
    auto player = std::make_unique<audio::MusicPlayer>(*song, backend->midiOutput());
    ASSERT_EQ(player->state(), audio::MusicPlayer::State::Ready);
    player->play();
    // Each effect in turn, from 4 s into the song, 2 s of the mix after the one before was played;
    // the second before each is music alone. Counted from the last play, not from the start: the
    // mix runs ahead of this thread, and a late wake-up must not bring two effects together.
    auto start = static_cast<double>(now());
    std::vector<double> at, played;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        waitUntil(static_cast<std::uint64_t>(i == 0 ? start + seconds(4.0) : played.back() + seconds(2.0)));
        at.push_back(static_cast<double>(now()));
        effects[i]->play();
        played.push_back(static_cast<double>(now()));
    }
    waitUntil(static_cast<std::uint64_t>(at.back() + seconds(1.5)));
    player.reset();
    effects.clear();
    finish();

    double music = rms(start + seconds(0.5), start + seconds(3.5));
    EXPECT_GT(music, 0.01) << "the song is heard";
    EXPECT_LT(peak(start, at.back() + seconds(1.5)), 32767) << "no clipping";
    for (std::size_t i = 0; i < at.size(); ++i) {
        double alone = rms(at[i] - seconds(1.0), at[i]);
        double loud = loudest(at[i], played[i] + seconds(0.3));
        std::printf("effect %d: loudest 10 ms %.3f over music %.3f (%+.1f dB)\n", ids[i], loud, alone,
                    20 * std::log10(loud / std::max(alone, 1e-6)));
        EXPECT_GT(loud, 2.0 * alone) << "effect " << ids[i] << " at least 6 dB above the song";
    }
    std::printf("song alone: rms %.3f\n", music);
}

TEST_F(DiskAudio, EachBufferHasItsOwnChannelAndANewDeviceRefusesTheOldHandles) {
    start();
    auto& out = backend->soundOutput();
    auto& mixer = static_cast<platform::sdl::MixerSoundOutput&>(out);
    ASSERT_TRUE(out.createDevice());
    Bytes file = audiotest::sineWave(440, 200);
    auto wave = audio::readWave(file);
    ASSERT_TRUE(wave);
    auto master = out.createBuffer(wave->format, wave->samples);
    auto copy = out.duplicate(master);
    ASSERT_NE(master, 0u);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(mixer.channelOf(master), mixer.channelOf(copy));
    EXPECT_NE(mixer.channelOf(copy), 0) << "channel 0 is the one-voice player's";

    platform::WaveFormat adpcm = wave->format;
    adpcm.formatTag = 2;
    EXPECT_EQ(out.createBuffer(adpcm, wave->samples), 0u);
    platform::WaveFormat noChannels = wave->format;
    noChannels.channels = 0;
    EXPECT_EQ(out.createBuffer(noChannels, wave->samples), 0u);
    // Rates the converter cannot turn into the device's sensibly (1 Hz asks for gigabytes for a
    // full-length sound) are refused like any other unreadable sound.
    const std::pair<std::uint32_t, bool> rates[] = {{1, false},     {3999, false},   {4000, true},
                                                    {192000, true}, {192001, false}, {384000, false}};
    for (auto [hz, accepted] : rates) {
        platform::WaveFormat f = wave->format;
        f.samplesPerSecond = hz;
        f.averageBytesPerSecond = hz * f.blockAlign;
        EXPECT_EQ(out.createBuffer(f, wave->samples.first(64)) != 0u, accepted) << hz << " Hz";
    }

    ASSERT_TRUE(out.play(copy));
    EXPECT_TRUE(out.status(copy).playing);
    ASSERT_TRUE(out.createDevice());
    EXPECT_FALSE(out.status(copy).playing) << "the new device cut it";
    EXPECT_FALSE(out.play(copy));
    EXPECT_EQ(out.duplicate(master), 0u);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST(Soundfont, TheEnvironmentNamesItWhenItCanBeRead) {
    std::string font = std::string(KES_BINARY_DIR) + "/audio_test_font.sf2";
    std::ofstream(font) << "RIFF";
    setenv("KES_SOUNDFONT", font.c_str(), 1);
    EXPECT_EQ(AudioBackend::findSoundfont(), font);
    setenv("KES_SOUNDFONT", "/nonexistent/font.sf2", 1);
    auto fallback = AudioBackend::findSoundfont();
    EXPECT_NE(fallback, std::optional<std::string>("/nonexistent/font.sf2"));
    if (fallback) {
        EXPECT_EQ(fallback->rfind("/usr/share/", 0), 0u);
    }
    unsetenv("KES_SOUNDFONT");
    std::remove(font.c_str());
}

TEST_F(DiskAudio, OnlyARegularFileIsTakenForASoundfont) {
    // Opening a FIFO nobody writes to would block the start for good.
    std::string fifo = std::string(KES_BINARY_DIR) + "/audio_test_font.fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string(KES_BINARY_DIR)}) {
        setenv("KES_SOUNDFONT", path.c_str(), 1);
        EXPECT_NE(AudioBackend::findSoundfont(), std::optional<std::string>(path)) << path;
    }
    unsetenv("KES_SOUNDFONT");
    AudioBackend::Options options;
    options.soundfont = fifo;
    start(options);
    EXPECT_FALSE(backend->hasMusic());
    std::remove(fifo.c_str());
}
