// The replay of a recording that came with a registration, and the rule that makes its score
// verified. The replaying itself happens out of process, behind ReplayWorker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/core/store.h"

namespace server {

// The largest recording the server takes; the reader refuses anything bigger anyway.
inline constexpr std::size_t maxRecordingBytes = 4u << 20;

struct ReplayOutcome {
    enum class Kind {
        replayed,    // the fields below hold what the replay found
        unreadable,  // not a recording (damaged, truncated, over a limit): `error` says why
        failed,      // the worker died or ran out of its time or memory: `error` says how
        busy,        // every worker slot was taken; nothing was tried
    };
    Kind kind = Kind::failed;
    std::string error;
    bool ok = false;  // the game read exactly what was recorded
    bool finished = false;
    std::int32_t score = 0;
    std::uint32_t playTime = 0;  // ms, as the game counts it
    std::uint32_t ticks = 0;
    std::uint32_t tickSpan = 0;  // ms from the first tick's start to the last one's
    std::string machineId;       // the identity the recording names; empty in one that names none
};

// Replays one recording, in a process of its own, within fixed time and memory limits. Safe to
// call from any number of request threads.
class ReplayWorker {
public:
    virtual ~ReplayWorker() = default;
    virtual ReplayOutcome replay(std::string_view recording) = 0;
};

namespace verification {
// The form's game time is the same counter the replay ends with; a little room for the rounding
// of a game that ends between two readings.
inline constexpr std::int64_t playTimeToleranceMs = 1000;
// The game ticks every 40 ms; a clock that runs slow or fast by more than about 5 % is not one.
inline constexpr double shortestMeanTickMs = 38.0;
inline constexpr double longestMeanTickMs = 44.0;
}  // namespace verification

// Empty when `outcome` proves `registration`; otherwise why not, in words for its player.
std::string verdictReason(const ReplayOutcome& outcome, const Registration& registration);

}  // namespace server
