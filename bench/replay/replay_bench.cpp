// The recorder's cost beside a tick of play, and the size of an hour's recording. Goals: the
// recorder under 1 % of a tick; an hour of play under 64 KB.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/game_controller.h"
#include "game/random.h"
#include "game/services.h"
#include "platform/fake/fake_timer.h"
#include "platform/fake/scripted_keys.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recorder.h"
#include "resources/embedded.h"
#include "sim/headless_devices.h"

namespace {

// A real machine's sleep overshoots by a millisecond or two: the timer readings a recording
// holds are never as regular as a fake clock's.
class JitteryTimer : public platform::Timer {
public:
    std::uint32_t now() override { return fake_.now(); }
    void sleep(std::uint32_t ms) override { fake_.sleep(ms + static_cast<std::uint32_t>(random_.below(3))); }

private:
    platform::fake::FakeTimer fake_{123456};
    game::Random random_{987};
};

// The game with or without the recorder between it and its timer and keys; monkey presses.
struct Rig {
    explicit Rig(bool record)
        : recorder(timer, keys),
          keyboard(record ? recorder.keys() : static_cast<platform::KeyLatch&>(keys)),
          services(devices.services(record ? recorder.timer() : static_cast<platform::Timer&>(timer),
                                    resources::embedded(), keyboard, record ? &recorder : nullptr)),
          controller(devices.frame, services) {}

    void step() {
        if (monkey.below(5) == 0) keys.tap(presses[monkey.below(6)]);
        controller.tick();
        // As the main loop does: a game that is over is followed by a new one.
        if (controller.gameOver() && monkey.below(25) == 0) controller.requestNewGame();
    }

    JitteryTimer timer;
    platform::fake::ScriptedKeys keys;
    replay::Recorder recorder;
    game::KeyboardInput keyboard;
    sim::HeadlessDevices devices;
    game::Services services;
    game::GameController controller;
    game::Random monkey{4242};
    static constexpr platform::Key presses[] = {platform::Key::Up,    platform::Key::Down,
                                                platform::Key::Left,  platform::Key::Right,
                                                platform::Key::Space, platform::Key::Return};
};

void BM_Tick(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    for (auto _ : state) rig.step();
    state.SetLabel(state.range(0) ? "recorded" : "not recorded");
}
BENCHMARK(BM_Tick)->Arg(0)->Arg(1);

// One hour of play is 90000 ticks. Monkey play rarely survives a level, so the hour is many
// games, each recorded on its own as the game does: the figure is what they add up to.
void BM_HourRecordingSize(benchmark::State& state) {
    platform::zlib::ZlibCompressor zlib;
    std::size_t bytes = 0, games = 0;
    for (auto _ : state) {
        Rig rig(true);
        bytes = games = 0;
        bool wasOver = false;
        for (int t = 0; t < 90000; ++t) {
            if (rig.monkey.below(5) == 0) rig.keys.tap(Rig::presses[rig.monkey.below(6)]);
            rig.controller.tick();
            if (rig.controller.gameOver() && !wasOver) {
                bytes += replay::encode(rig.recorder.current(), zlib).size();
                ++games;
                rig.controller.requestNewGame();
            }
            wasOver = rig.controller.gameOver();
        }
        if (!rig.controller.gameOver()) {
            bytes += replay::encode(rig.recorder.current(), zlib).size();
            ++games;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["games"] = static_cast<double>(games);
}
BENCHMARK(BM_HourRecordingSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
