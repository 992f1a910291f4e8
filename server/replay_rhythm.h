// How a recording's ticks and key presses fall in time, summed up in the few figures the
// plausibility rule (server/core/replay_check.h) reads: a game paced by a real timer and played by
// hand is uneven in both, a simulated or scripted one is not.
#pragma once

#include "server/core/replay_check.h"

namespace replay {
struct Recording;
}

namespace server {

// Fills the rhythm fields of `outcome` (gaps, commonGapShare, gapSpread, presses,
// commonPressShare) from `recording`. Linear in the recording's length, in fixed memory.
void measureRhythm(const replay::Recording& recording, ReplayOutcome& outcome);

}  // namespace server
