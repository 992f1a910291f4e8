// How the main loop sleeps: through the game's quiet ticks until they fall due, or through a
// standing pause, woken early by the window.
#pragma once

#include <cstdint>
#include <optional>

namespace game {
class GameController;
class PausableTimer;
}  // namespace game
namespace platform {
class Window;
}

namespace shell {

// A sleep through quiet ticks: how many ticks it covers, and how long to wait for the window
// before the last of them is due.
struct QuietSleep {
    std::uint32_t ticks;
    std::uint32_t waitMs;
};

// The sleep for `quiet` coming ticks that change nothing without input, the first due in
// `toFirst` ms (negative: overdue), when the loop may sleep `limitMs`: the ticks due within the
// limit and the first one after it, whose key queries and the pass after it find what changed by
// then, as they would have on time. None when fewer than two ticks would be covered (one alone
// gains nothing over its own sleep) or the first lies beyond the limit.
std::optional<QuietSleep> planQuietSleep(std::uint32_t quiet, std::int32_t toFirst, std::uint32_t limitMs,
                                         std::uint32_t tickMs);

// While paused: the wait for the window in whole ticks within `limitMs`, or 0 when it is not
// worth a wait (under two ticks).
std::uint32_t pausedWaitMs(std::uint32_t limitMs, std::uint32_t tickMs);
// After a paused wait of `waitMs` that ended after `waited` ms: the rest of the tick to sleep,
// so the next pump comes when a pass of a tick each would have come and the pause ends where it
// would have.
std::uint32_t pausedTopUpMs(std::uint32_t waited, std::uint32_t waitMs, std::uint32_t tickMs);

// Main thread only; the window and the timer must outlive it.
class TickScheduler {
public:
    TickScheduler(platform::Window& window, game::PausableTimer& gameTimer)
        : window_(window), timer_(gameTimer) {}

    // Sleeps until the window has something or the controller's quiet ticks within `limitMs` have
    // fallen due, then runs the due ones at once on the game time they were due at: the game goes
    // exactly as if each had run on time, with one wake-up instead of one a tick. True when that
    // was the pass's whole tick work; false when the pass goes on with a tick of its own (nothing
    // put off, or woken early: that tick comes before what woke the loop is handled).
    bool sleepThroughQuietTicks(game::GameController& controller, std::uint32_t limitMs);

    // While paused with its picture up: waits for the window in place of a tick's sleep. False
    // when it must not (the caller sleeps a tick).
    bool waitWhilePaused(std::uint32_t limitMs);

private:
    platform::Window& window_;
    game::PausableTimer& timer_;
};

}  // namespace shell
