// Recorded games replayed on one core, decoding included: what one replay worker of the score
// server gets through, drawn (as a viewer sees the game) and through the rules alone (as the
// server checks it), and the whole worker process as the server starts it. The game is the
// deepest of a set of monkey games; monkeys seldom get past level 2, so the figure for a longer
// game follows from ticks/s (a level is 900 ticks of play plus its panels and quiz, about 1000
// ticks; ten levels about 10000).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "game/game.h"
#include "game/game_controller.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "server/replay_worker.h"
#include "sim/replayer.h"
#include "sim/simulator.h"

namespace {

struct Deepest {
    replay::Recording recording;
    std::int32_t level = 0;
};

const Deepest& deepestGame() {
    static const Deepest deepest = [] {
        Deepest best;
        for (std::uint32_t seed = 1; seed <= 40 && best.level < 10; ++seed)
            for (double p : {0.05, 0.1, 0.2}) {
                sim::Simulator s(resources::embedded(), seed);
                s.setMonkey(p, seed);
                for (int t = 0; t < 400000 && !s.controller().gameOver(); ++t) s.step();
                if (s.controller().gameOver() && s.game().level() > best.level) {
                    best.recording = s.recording();
                    best.level = s.game().level();
                }
            }
        return best;
    }();
    return deepest;
}

template <bool draw>
void BM_ReplayWholeGame(benchmark::State& state) {
    const Deepest& g = deepestGame();
    platform::zlib::ZlibCompressor zlib;
    const std::vector<std::uint8_t> file = replay::encode(g.recording, zlib);
    std::uint32_t ticks = 0;
    for (auto _ : state) {
        // As the worker does it: the file read, then the game played again.
        std::string error;
        auto recording = replay::decode(file, zlib, error);
        const sim::ReplayResult r = draw ? sim::replayGame(*recording, resources::embedded())
                                         : sim::checkGame(*recording, resources::embedded());
        if (!r.ok || !r.finished) state.SkipWithError("the recording does not replay");
        ticks = r.ticks;
        benchmark::DoNotOptimize(r.score);
    }
    state.counters["level"] = g.level;
    state.counters["ticks"] = ticks;
    state.counters["fileBytes"] = static_cast<double>(file.size());
    state.counters["replays/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ticks, benchmark::Counter::kIsRate);
}
// Every frame drawn, as a viewer of the game sees it.
BENCHMARK(BM_ReplayWholeGame<true>)->Name("BM_ReplayWholeGame")->Unit(benchmark::kMillisecond)->UseRealTime();
// The rules alone, as the server's check plays it.
BENCHMARK(BM_ReplayWholeGame<false>)->Name("BM_CheckWholeGame")->Unit(benchmark::kMillisecond)->UseRealTime();

double childCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Start, read, check and answer, as one registration's check costs the server: the CPU figure
// is the worker process's own (user and system), start-up and dynamic loading included.
void BM_WorkerProcess(benchmark::State& state) {
    const Deepest& g = deepestGame();
    platform::zlib::ZlibCompressor zlib;
    const std::vector<std::uint8_t> file = replay::encode(g.recording, zlib);
    server::ProcessReplayWorker worker(KES_BINARY_DIR "/server/kes-replay-worker");
    const double before = childCpuMs();
    for (auto _ : state) {
        const server::ReplayOutcome o =
            worker.replay({reinterpret_cast<const char*>(file.data()), file.size()});
        if (o.kind != server::ReplayOutcome::Kind::replayed || !o.ok) state.SkipWithError(o.error.c_str());
    }
    state.counters["workerCpuMs"] = (childCpuMs() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WorkerProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
