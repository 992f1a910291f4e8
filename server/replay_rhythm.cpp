// The rhythm of a recording, from its tick readings (sim::tickTiming) and its key polls alone.
#include "server/replay_rhythm.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <span>

#include "replay/recording.h"
#include "sim/replayer.h"

namespace server {

namespace {

namespace op = replay::op;

// Over counts of small values (the last one counting every larger value): the per mille of the
// values that fall on the most common one, and their mean distance from the median in hundredths,
// zero only when every value is the same.
std::uint64_t total(std::span<const std::uint32_t> counts) {
    return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
}

std::uint32_t commonShare(std::span<const std::uint32_t> counts) {
    const std::uint64_t n = total(counts);
    return n == 0 ? 0
                  : static_cast<std::uint32_t>(*std::max_element(counts.begin(), counts.end()) * 1000 / n);
}

std::uint32_t spread(std::span<const std::uint32_t> counts) {
    const std::uint64_t n = total(counts);
    if (n == 0) return 0;
    std::size_t median = 0;
    for (std::uint64_t seen = 0; median < counts.size(); ++median)
        if ((seen += counts[median]) * 2 >= n) break;
    std::uint64_t sum = 0;
    for (std::size_t v = 0; v < counts.size(); ++v) sum += counts[v] * (v > median ? v - median : median - v);
    return static_cast<std::uint32_t>(sum * 100 / n);
}

}  // namespace

void measureRhythm(const replay::Recording& r, ReplayOutcome& o) {
    const sim::TickTiming timing = sim::tickTiming(r);
    o.gaps = static_cast<std::uint32_t>(total(timing.gapCounts));
    o.commonGapShare = commonShare(timing.gapCounts);
    o.gapSpread = spread(timing.gapCounts);

    // Presses are seen at tick polls, so ticks are their unit: a bot that jitters its clock
    // still presses on a fixed count of ticks. Intervals of up to 100 ticks are told apart.
    std::array<std::uint32_t, 101> intervals{};
    std::array<bool, 8> down{};
    std::uint32_t tick = 0, lastPress = 0;
    bool pressedBefore = false;
    for (const std::uint8_t b : r.ops) {
        if ((b & 0xF0) == op::tick) ++tick;
        if ((b & 0xF0) != op::key) continue;
        const unsigned key = (b >> 1) & 7u;
        const bool isDown = (b & 1u) != 0;
        if (isDown && !down[key]) {
            if (pressedBefore) ++intervals[std::min<std::size_t>(tick - lastPress, intervals.size() - 1)];
            lastPress = tick;
            pressedBefore = true;
        }
        down[key] = isDown;
    }
    o.presses = static_cast<std::uint32_t>(total(intervals));
    o.commonPressShare = commonShare(intervals);
}

}  // namespace server
