// A recorded game played again: the core game over a timer and keys that give back the recording.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "replay/recording.h"

namespace game {
class Game;
}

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
};
TickTiming tickTiming(const replay::Recording& recording);

// Plays `recording` to its end. `eachTick`, when given, is called after every tick with the
// game, the tick number and whether the tick drew. Main thread; the resources must be those of the
// build that recorded the game.
ReplayResult replayGame(const replay::Recording& recording, const platform::ResourceSource& resources,
                        const std::function<void(const game::Game&, std::uint32_t, bool)>& eachTick = {});

// The same play through the rules alone, drawing no frame: what checking a score needs, at a
// fraction of the cost. Its result equals replayGame's for every recording.
ReplayResult checkGame(const replay::Recording& recording, const platform::ResourceSource& resources);

}  // namespace sim
