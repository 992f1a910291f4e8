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
    std::int32_t level = 0;      // the level the replay ended on (1 for the first)
    // The rhythm of the recording (replay_rhythm.h): gaps between consecutive ticks' readings,
    // the per mille of them that share the most common length, their mean distance from the
    // median in hundredths of a ms; key presses after the first, and the per mille of the ticks
    // between two presses that share the most common count.
    std::uint32_t gaps = 0;
    std::uint32_t commonGapShare = 0;
    std::uint32_t gapSpread = 0;
    std::uint32_t presses = 0;
    std::uint32_t commonPressShare = 0;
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

// What play under a real timer by a real hand looks like (docs/server.md has the figures these
// come from). Below the counts a game is too short to judge and passes.
inline constexpr std::uint32_t fewestGapsJudged = 250;  // 10 s of ticks
// A real timer wakes a little late, by a varying amount, so every few dozen ticks one comes a
// millisecond late and the next one early: a spread under 0.03 ms, or over 97 % of the gaps of
// one length, is a clock that never varies.
inline constexpr std::uint32_t smallestGapSpread = 3;        // hundredths of a ms
inline constexpr std::uint32_t largestCommonGapShare = 970;  // per mille
inline constexpr std::uint32_t fewestPressesJudged = 40;
// A hand never keeps one beat: most presses the same number of ticks apart is a script.
inline constexpr std::uint32_t largestCommonPressShare = 600;  // per mille

// The most points a game that ended on `level` can have earned by the rules (game/): see
// replay_check.cpp.
std::int64_t scoreBound(std::int32_t level);
}  // namespace verification

// Empty when `outcome` proves `registration`; otherwise why not, in words for its player.
std::string verdictReason(const ReplayOutcome& outcome, const Registration& registration);
// For a score verdictReason proves: empty when the recording looks like real play, otherwise
// why it goes to the desk for review instead of onto the verified list.
std::string reviewReason(const ReplayOutcome& outcome);

}  // namespace server
