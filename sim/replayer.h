// A recorded game played again: the core game over a timer and keys that give back the recording.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_output.h"
#include "platform/resources.h"
#include "platform/sound_output.h"
#include "replay/recording.h"

namespace game {
class Game;
}
namespace scene {
class Image;
class Palette;
}  // namespace scene

namespace sim {

// The state when a level was left (or at the end), folded into one number: two replays that agree
// on every digest played the same game.
struct LevelDigest {
    std::int32_t level = 0;
    std::uint32_t tick = 0;
    std::int32_t score = 0;
    std::uint64_t digest = 0;
};

struct ReplayResult {
    bool ok = false;        // the game read exactly what was recorded, in the same order
    std::string error;      // why not, when !ok
    bool finished = false;  // the replay reached game over
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::uint32_t playTime = 0;  // ms played, as the game counts it
    std::uint32_t ticks = 0;
    std::vector<LevelDigest> levels;
};

// How the recorded ticks are spaced in time: each tick's last timer reading, taken once the
// controller's wait for the tick's slot is over.
struct TickTiming {
    std::uint32_t ticks = 0;
    std::uint32_t span = 0;         // ms from the first tick's start to the last one's
    std::uint32_t shortestGap = 0;  // ms between two consecutive ticks' starts
    std::uint32_t longestGap = 0;
    // How many gaps had each length in ms, the last entry every longer one (a dialog, a stall).
    std::array<std::uint32_t, 201> gapCounts{};
};
TickTiming tickTiming(const replay::Recording& recording);

// A recording played one tick at a time, for a viewer that shows its frames as they come.
class Replayer {
public:
    // `recording` and `resources` must outlive it. Silent; without `drawing`, through the rules
    // alone (no frame drawn, as checkGame plays). Main thread.
    Replayer(const replay::Recording& recording, const platform::ResourceSource& resources,
             bool drawing = true);
    // Drawing, with the sound and music going to `sound` and `midi`, which must outlive it and
    // answer as the silent outputs do (or the game would read other values than it did when
    // recorded).
    Replayer(const replay::Recording& recording, const platform::ResourceSource& resources,
             platform::SoundOutput& sound, platform::MidiOutput& midi);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Plays the next tick, with whatever the main loop did before it (rebase, freeze). False,
    // playing nothing, once the recording is over or has failed; result() then says which.
    bool step();
    bool done() const;

    const game::Game& game() const;
    // The frame as the last tick left it, and the palette it asked for (null: none yet).
    const scene::Image& frame() const;
    const scene::Palette* palette() const;
    bool lastTickDrawn() const;
    std::uint32_t ticks() const;  // ticks played so far
    // What the replay came to; complete once done().
    ReplayResult result() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// A digest of what a presenter shows: the frame's pixels and the 256 colours they are shown
// through (the default ramp when the game asked for no palette). Equal digests, equal pictures.
std::uint64_t frameDigest(const scene::Image& frame, const scene::Palette* palette);

// Plays `recording` to its end. `eachTick`, when given, is called after every tick with the
// game, the tick number and whether the tick drew. Main thread; the resources must be those of the
// build that recorded the game.
ReplayResult replayGame(const replay::Recording& recording, const platform::ResourceSource& resources,
                        const std::function<void(const game::Game&, std::uint32_t, bool)>& eachTick = {});

// The same play through the rules alone, drawing no frame: what checking a score needs, at a
// fraction of the cost. Its result equals replayGame's for every recording.
ReplayResult checkGame(const replay::Recording& recording, const platform::ResourceSource& resources);

}  // namespace sim
