// One playing-state tick with a full draw (house, lit rooms, meters, status, all figures) on the
// real resources. Goal: a median under 0.5 ms, so drawing never costs more than 1/80 of a tick.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/game_controller.h"
#include "resources/embedded.h"
#include "scene/counter.h"
#include "scene/number_display.h"
#include "sim/simulator.h"

namespace {

// A busy level-1 house: eight lit empty rooms with running meters (the energy bar blinking near
// its limit), Fiddler at play with his fuse meter, three tenants and the hero.
void arrangeBusyHouse(game::Game& game) {
    game.livesDisplay().set(3);
    game.setUpLevel();
    auto& play = game.play();
    int lit = 0;
    for (int floor = 0; floor < game::floorCount; ++floor)
        for (int side = 0; side < game::sideCount; ++side) {
            auto& room = play.room(floor, side);
            if (room.occupied || lit == 8) continue;
            if (!room.lit) {
                room.lit = true;
                game.litEmptyRoomCounter().add(1);
            }
            room.pointsTimer = 150;
            ++lit;
        }
    play.energy = 8.5f;
    if (play.room(3, 1).lit && !play.room(3, 1).occupied) {
        play.fiddlerFloor = 3;
        play.fiddlerCountdown = 100;
    }
}

// A game started from the title, its house arranged busy and one tick run, so that what is
// measured next is drawn like every other tick.
void startBusyGame(sim::Simulator& sim) {
    sim.step();
    sim.keys().tap(platform::Key::Space);
    sim.step();
    sim.step();
    arrangeBusyHouse(sim.game());
    sim.step();
}

void BM_PlayingTickWithFullDraw(benchmark::State& state) {
    sim::Simulator sim(resources::embedded(), 12345);
    startBusyGame(sim);

    int sinceArranged = 0;
    std::int64_t drawn = 0;
    for (auto _ : state) {
        sim.step();
        drawn += sim.controller().lastTickDrawn() ? 1 : 0;
        if (++sinceArranged == 50) {
            // Keep the scene in play: no life lost, no level ended, Fiddler still there.
            state.PauseTiming();
            arrangeBusyHouse(sim.game());
            sinceArranged = 0;
            state.ResumeTiming();
        }
    }
    state.counters["drawnShare"] = benchmark::Counter(static_cast<double>(drawn) / state.iterations());
}
BENCHMARK(BM_PlayingTickWithFullDraw)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The frame alone: what a skipped frame saves.
void BM_PlayingFrameDrawOnly(benchmark::State& state) {
    sim::Simulator sim(resources::embedded(), 12345);
    startBusyGame(sim);
    for (auto _ : state) sim.game().draw();
}
BENCHMARK(BM_PlayingFrameDrawOnly)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
