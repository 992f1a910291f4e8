// Goals: the song's share of the audio callback stays under 10% of the time it renders; building
// the song's buffers at a new game takes under 2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/music_player.h"
#include "platform/fake/silent_audio.h"
#include "platform/sdl/audio_backend.h"
#include "platform/sdl/fluid_synth.h"
#include "platform/sdl/midi_stream.h"
#include "resources/embedded.h"

namespace {

std::span<const std::uint8_t> song() {
    auto s = resources::embedded().find(platform::ResourceType::RcData, 393);
    return s ? *s : std::span<const std::uint8_t>{};
}

// One 10 ms callback at 44.1 kHz: the sequencer and FluidSynth, as the music hook runs them.
void BM_MusicCallback10ms(benchmark::State& state) {
    auto font = platform::sdl::AudioBackend::findSoundfont();
    if (!font || song().empty()) {
        state.SkipWithError("needs a General MIDI soundfont and the song");
        return;
    }
    auto synth = platform::sdl::FluidSynth::create(*font, 44100, platform::sdl::AudioBackend::musicGain);
    platform::sdl::MidiStream stream(synth.get(), 44100);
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
BENCHMARK(BM_MusicCallback10ms)->Unit(benchmark::kMicrosecond);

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

}  // namespace

BENCHMARK_MAIN();
