// The verification rule: the replay ran as recorded to game over, with the form's score, the
// form's game time and a 40 ms tick; and the plausibility rule, which sends a proven score that
// does not look like real play to the desk.
#include "server/core/replay_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace server {

namespace {

// A GUID's text, whichever case its hexadecimal digits are written in.
bool sameIdentity(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string perMille(std::uint32_t share) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u %%", share / 10, share % 10);
    return text;
}

// The game's rules for a level (game/game.cpp, game_house.cpp): its tenants, and the shortest
// stay a tenant's clock can give (60 clock seconds of at least this many ms).
int tenantsOn(std::int64_t level) {
    return level <= 1 ? 3 : level == 2 ? 4 : level <= 5 ? 5 : level <= 9 ? 6 : 8;
}
std::int64_t shortestStayMs(std::int64_t level) {
    return 60 * (level >= 40 ? 1 : std::max<std::int64_t>((40 - level) / 2, 1));
}

// The lights one try at a level can pay for: a room pays only when its owner has left it lit, so
// each tenant at most once a stay, within the level's 36 s of the same timer.
std::int64_t switchOffsPerTry(std::int64_t level) {
    return tenantsOn(level) * (36000 / shortestStayMs(level) + 1);
}

}  // namespace

namespace verification {

// A light switched off pays its points timer / 10: at most 200 / 10 = 20. A level survived pays
// 100, and its quiz answered right 100 more; stopping the boy pays nothing. Three lives make at
// most three tries that end in a lost life, reckoned here at the last level (the richest); every
// level before it was survived once.
std::int64_t scoreBound(std::int32_t level) {
    const std::int64_t last = std::clamp<std::int64_t>(level, 1, 1000000);
    std::int64_t bound = 3 * 20 * switchOffsPerTry(last);
    for (std::int64_t l = 1; l < last; ++l) bound += 200 + 20 * switchOffsPerTry(l);
    return bound;
}

}  // namespace verification

std::string verdictReason(const ReplayOutcome& o, const Registration& r) {
    using namespace verification;
    switch (o.kind) {
    case ReplayOutcome::Kind::replayed: break;
    case ReplayOutcome::Kind::unreadable: return "the recording is damaged (" + o.error + ")";
    case ReplayOutcome::Kind::failed: return "the recording could not be replayed (" + o.error + ")";
    case ReplayOutcome::Kind::busy: return "the server was too busy to replay the recording";
    }
    if (!o.ok) return "the recording does not replay as played (" + o.error + ")";
    if (!o.finished) return "the recording ends before game over";
    if (o.score != r.score)
        return "the replay ends with " + std::to_string(o.score) + " points, not " + std::to_string(r.score);
    // The game names its machine in the recording as in the form: a recording made elsewhere
    // proves nothing of this registration.
    if (o.machineId.empty()) return "the recording does not name the machine it was made on";
    if (!sameIdentity(o.machineId, r.machineId)) return "the recording was made on another machine";
    if (std::llabs(static_cast<std::int64_t>(o.playTime) - r.gameTime) > playTimeToleranceMs)
        return "the replay lasts " + std::to_string(o.playTime) + " ms of play, the registration " +
               std::to_string(r.gameTime) + " ms";
    if (o.ticks < 2) return "the recording holds too few ticks";
    const double mean = static_cast<double>(o.tickSpan) / (o.ticks - 1);
    if (mean < shortestMeanTickMs || mean > longestMeanTickMs) {
        char text[96];
        std::snprintf(text, sizeof text, "the ticks are %.1f ms apart on average, not 40", mean);
        return text;
    }
    return {};
}

std::string reviewReason(const ReplayOutcome& o) {
    using namespace verification;
    if (o.score > scoreBound(o.level))
        return std::to_string(o.score) + " points is more than the rules allow by level " +
               std::to_string(o.level) + " (" + std::to_string(scoreBound(o.level)) + ")";
    if (o.gaps >= fewestGapsJudged) {
        if (o.gapSpread < smallestGapSpread) {
            char text[96];
            std::snprintf(text, sizeof text, "the ticks keep an even beat (spread %u.%02u ms)",
                          o.gapSpread / 100, o.gapSpread % 100);
            return text;
        }
        if (o.commonGapShare > largestCommonGapShare)
            return perMille(o.commonGapShare) + " of the ticks are the same time apart";
    }
    if (o.presses >= fewestPressesJudged && o.commonPressShare > largestCommonPressShare)
        return perMille(o.commonPressShare) + " of the key presses are the same number of ticks apart";
    return {};
}

}  // namespace server
