// The headless game over the fake backend: key scripts, monkey play, a JSON trace per tick and the
// invariants of the rules; used by kes-tool sim, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/input_devices.h"
#include "game/random.h"
#include "game/services.h"
#include "platform/fake/fake_timer.h"
#include "platform/fake/scripted_keys.h"
#include "replay/recorder.h"
#include "sim/headless_devices.h"

namespace game {
class Game;
class GameController;
}  // namespace game

namespace sim {

// Key presses by tick: every key listed for a tick is pressed and released before that tick's
// poll, so it counts as one press.
struct KeyScript {
    std::map<std::uint32_t, std::vector<platform::Key>> presses;
};

// "up", "down", "left", "right", "space", "return", "f1"; nullopt for any other name.
std::optional<platform::Key> keyFromName(std::string_view name);
std::string_view keyName(platform::Key key);

// Lines "TICK KEY [KEY...]"; blank lines and lines starting with '#' are skipped. Nullopt, with
// the line and the reason in `error`, for anything else.
std::optional<KeyScript> parseKeyScript(std::string_view text, std::string& error);

// The state after a tick as one JSON object (no line break): the trace of kes-tool sim and replay.
std::string traceLine(const game::Game& game, std::uint32_t tick, bool drawn, std::uint32_t time);

// Owns the fake platform and the controller; shares nothing with other simulators, so several may
// exist at once. Main thread only.
class Simulator {
public:
    // `seed` is the timer value when the first game is created, which seeds its random numbers.
    // The resources are not owned and must outlive the simulator.
    Simulator(const platform::ResourceSource& resources, std::uint32_t seed);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    void setKeyScript(KeyScript script) { script_ = std::move(script); }
    // Each tick, with this probability, one random press of an arrow, Space or Return. The draws
    // come from a generator of their own, so the game's replay stays exact.
    void setMonkey(double probability, std::uint32_t seed);

    // One tick: the keys of this tick, the controller's tick (the fake clock advances by sleeping
    // until the tick is due, 40 ms per tick), then F1 as the main loop handles it.
    void step();

    // The first broken invariant after the last step, as a message; nullopt when all hold.
    std::optional<std::string> violation() const;
    // The state after the last step as one JSON object (no line break).
    std::string traceLine() const;

    // Ticks run so far; the tick number of the next step.
    std::uint32_t ticksRun() const { return ticks_; }

    game::GameController& controller() { return *controller_; }
    game::Game& game();
    const game::Game& game() const;
    scene::MemoryFrameBuffer& frame() { return devices_.frame; }
    const scene::MemoryFrameBuffer& frame() const { return devices_.frame; }
    platform::fake::FakeTimer& timer() { return timer_; }
    platform::fake::ScriptedKeys& keys() { return keys_; }
    game::KeyboardInput& keyboard() { return keyboard_; }
    // The menu's inputs, which a test sets as the menu would, and what play has written.
    game::MenuInputs& menu() { return devices_.menu; }
    game::PlayOutputs& play() { return devices_.play; }
    // Everything the current game has read from its timer and keys (or, once over, the last game's).
    const replay::Recording& recording() const { return recorder_.current(); }
    // The tamper flag the game's counters raise.
    bool tampered() const { return devices_.tampered; }

private:
    void press(platform::Key key);

    mutable platform::fake::FakeTimer timer_;  // reading it changes nothing
    platform::fake::ScriptedKeys keys_;
    replay::Recorder recorder_{timer_, keys_};  // what the game reads passes through it
    game::KeyboardInput keyboard_{recorder_.keys()};
    HeadlessDevices devices_;
    game::Services services_;
    std::unique_ptr<game::GameController> controller_;

    KeyScript script_;
    double monkeyProbability_ = 0.0;
    game::Random monkey_;
    std::uint32_t ticks_ = 0;
    bool lastDrawn_ = false;
};

}  // namespace sim
