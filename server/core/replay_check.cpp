// The verification rule: the replay ran as recorded to game over, with the form's score, the
// form's game time and a 40 ms tick.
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

}  // namespace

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

}  // namespace server
