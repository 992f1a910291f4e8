// The rhythm of a recording, from its tick readings and its key polls alone.
#include "server/replay_rhythm.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "replay/recording.h"

namespace server {

namespace {

namespace op = replay::op;

// Counts of small values, the last bucket holding every larger one: enough for a share and a
// median without keeping the values.
template <std::size_t N>
struct Histogram {
    std::array<std::uint64_t, N> counts{};
    std::uint64_t total = 0;

    void add(std::uint32_t value) {
        ++counts[std::min<std::size_t>(value, N - 1)];
        ++total;
    }
    // Per mille of the values that fall on the most common one.
    std::uint32_t commonShare() const {
        if (total == 0) return 0;
        return static_cast<std::uint32_t>(*std::max_element(counts.begin(), counts.end()) * 1000 / total);
    }
    std::size_t median() const {
        std::uint64_t seen = 0;
        for (std::size_t v = 0; v < N; ++v)
            if ((seen += counts[v]) * 2 >= total) return v;
        return N - 1;
    }
    // The mean distance from the median, in hundredths: zero only when every value is the same.
    std::uint32_t spread() const {
        if (total == 0) return 0;
        const std::size_t m = median();
        std::uint64_t sum = 0;
        for (std::size_t v = 0; v < N; ++v) sum += counts[v] * (v > m ? v - m : m - v);
        return static_cast<std::uint32_t>(sum * 100 / total);
    }
};

}  // namespace

void measureRhythm(const replay::Recording& r, ReplayOutcome& o) {
    // Gaps of up to 200 ms are told apart; a longer one (a dialog, a stall) is one bucket.
    Histogram<201> gaps;
    // Presses are seen at tick polls, so ticks are their unit: a bot that jitters its clock
    // still presses on a fixed count of ticks.
    Histogram<101> presses;
    std::array<bool, 8> down{};
    std::uint32_t tick = 0, lastPress = 0;
    bool pressedBefore = false, inTick = false, haveReading = false, havePrevious = false;
    std::uint32_t reading = 0, previous = 0;
    std::size_t ti = 0;
    for (const std::uint8_t b : r.ops) {
        if ((b & 0xF0) == op::tick) {
            inTick = true;
            haveReading = false;
            ++tick;
        } else if (b == op::time) {
            if (ti >= r.times.size()) break;  // decode never lets this happen; stay inside anyway
            const std::uint32_t value = r.times[ti++];
            if (inTick) {
                reading = value;
                haveReading = true;
            }
        } else if (b == op::tickEnd && inTick) {
            inTick = false;
            if (!haveReading) continue;
            if (havePrevious) gaps.add(reading - previous);
            previous = reading;
            havePrevious = true;
        } else if ((b & 0xF0) == op::key) {
            const unsigned key = (b >> 1) & 7u;
            const bool isDown = (b & 1u) != 0;
            if (isDown && !down[key]) {
                if (pressedBefore) presses.add(tick - lastPress);
                lastPress = tick;
                pressedBefore = true;
            }
            down[key] = isDown;
        }
    }
    o.gaps = static_cast<std::uint32_t>(gaps.total);
    o.commonGapShare = gaps.commonShare();
    o.gapSpread = gaps.spread();
    o.presses = static_cast<std::uint32_t>(presses.total);
    o.commonPressShare = presses.commonShare();
}

}  // namespace server
