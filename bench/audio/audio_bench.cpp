// Goals: the song's share of the audio callback stays under 10% of the time it renders; building
// the song's buffers at a new game takes under 2 ms. BM_LoadSoundfont shows what loading only the
// song's presets saves: the load's time and the memory the synthesiser keeps (resident_mb).
// BM_MusicCallback10ms/1 plays the song from its recording, which BM_RecordSong makes once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "platform/fake/silent_audio.h"
#include "platform/sdl/audio_backend.h"
#include "platform/sdl/fluid_synth.h"
#include "platform/sdl/midi_stream.h"
#include "platform/sdl/song_recording.h"
#include "platform/sdl/soundfont_subset.h"
#include "resources/embedded.h"

namespace {

std::span<const std::uint8_t> song() {
    auto s = resources::embedded().find(platform::ResourceType::RcData, 393);
    return s ? *s : std::span<const std::uint8_t>{};
}

// The song's recording, made once per run of the bench into a folder of its own.
std::unique_ptr<platform::sdl::SongRecording> recordOnce(const std::string& font) {
    auto read = audio::readMidiSong(song());
    if (!std::holds_alternative<audio::MidiSong>(read)) return nullptr;
    const auto& midi = std::get<audio::MidiSong>(read);
    auto synth = platform::sdl::FluidSynth::create(font, 44100, platform::sdl::AudioBackend::musicGain,
                                                   platform::sdl::presetsSelectedBy(midi.events));
    const auto dir = std::filesystem::temp_directory_path() / ("kes-audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    platform::sdl::RecordingRequest request{(dir / "song.pcm").string(), 1, 44100, midi.division,
                                            midi.events};
    std::atomic<bool> cancel{false};
    std::unique_ptr<platform::sdl::SongRecording> made;
    if (synth && platform::sdl::recordSong(*synth, request, cancel))
        made = platform::sdl::SongRecording::open(request);
    // The open file is read on; its name is not needed.
    std::filesystem::remove_all(dir);
    return made;
}

// One 10 ms callback at 44.1 kHz, as the music hook runs it: the sequencer and FluidSynth (0), or
// the sequencer and the song's recording (1).
void BM_MusicCallback10ms(benchmark::State& state) {
    auto font = platform::sdl::AudioBackend::findSoundfont();
    if (!font || song().empty()) {
        state.SkipWithError("needs a General MIDI soundfont and the song");
        return;
    }
    auto synth = platform::sdl::FluidSynth::create(*font, 44100, platform::sdl::AudioBackend::musicGain);
    platform::sdl::MidiStream stream(synth.get(), 44100);
    std::unique_ptr<platform::sdl::SongRecording> recording;
    if (state.range(0)) {
        recording = recordOnce(*font);
        if (!recording) {
            state.SkipWithError("the song could not be recorded");
            return;
        }
        stream.provideRecording([&] { return recording.get(); });
    }
    audio::MusicPlayer player(song(), stream);
    player.play();
    std::vector<std::int16_t> out(2 * 441);
    for (int i = 0; i < 300; ++i) stream.render(out.data(), 441);  // past the first bars
    for (auto _ : state) {
        stream.render(out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
    // Time per iteration over the 10 ms it renders: the share of real time the callback takes.
    state.counters["share_of_10ms"] = benchmark::Counter(
        0.010 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MusicCallback10ms)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the first run does once, at the lowest priority: the song rendered into its recording.
void BM_RecordSong(benchmark::State& state) {
    auto font = platform::sdl::AudioBackend::findSoundfont();
    if (!font || song().empty()) {
        state.SkipWithError("needs a General MIDI soundfont and the song");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(recordOnce(*font));
}
BENCHMARK(BM_RecordSong)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a new game does with the song: read, sort, cut into buffers, open and queue.
void BM_BuildSongBuffers(benchmark::State& state) {
    if (song().empty()) {
        state.SkipWithError("needs the song");
        return;
    }
    platform::fake::SilentMidiOutput midi;
    for (auto _ : state) {
        audio::MusicPlayer player(song(), midi);
        benchmark::DoNotOptimize(player.state());
    }
}
BENCHMARK(BM_BuildSongBuffers)->Unit(benchmark::kMicrosecond);

// Anonymous resident memory of this process, in MB.
double residentAnonMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0) return std::atof(line.c_str() + 8) / 1024.0;
    return 0;
}

// The synthesiser made as the backend makes it: the whole soundfont (0) or the song's presets (1).
void BM_LoadSoundfont(benchmark::State& state) {
    auto font = platform::sdl::AudioBackend::findSoundfont();
    auto read = audio::readMidiSong(song());
    if (!font || !std::holds_alternative<audio::MidiSong>(read)) {
        state.SkipWithError("needs a General MIDI soundfont and the song");
        return;
    }
    std::vector<platform::sdl::SoundfontPreset> presets;
    if (state.range(0)) presets = platform::sdl::presetsSelectedBy(std::get<audio::MidiSong>(read).events);
    double resident = 0;
    auto trim = [] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    };
    for (auto _ : state) {
        state.PauseTiming();
        trim();
        double before = residentAnonMb();
        state.ResumeTiming();
        auto synth =
            platform::sdl::FluidSynth::create(*font, 44100, platform::sdl::AudioBackend::musicGain, presets);
        state.PauseTiming();
        trim();
        resident = residentAnonMb() - before;
        synth.reset();
        state.ResumeTiming();
    }
    state.counters["resident_mb"] = resident;
}
BENCHMARK(BM_LoadSoundfont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
