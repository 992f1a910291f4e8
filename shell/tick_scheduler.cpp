// The main loop's sleeps.
#include "shell/tick_scheduler.h"

#include <algorithm>

#include "game/game_controller.h"
#include "game/pausable_timer.h"
#include "platform/window.h"

namespace shell {

std::optional<QuietSleep> planQuietSleep(std::uint32_t quiet, std::int32_t toFirst, std::uint32_t limitMs,
                                         std::uint32_t tickMs) {
    // Only a positive toFirst is cast here; a negative one would become a huge unsigned number and
    // look out of reach.
    if (toFirst > 0 && static_cast<std::uint32_t>(toFirst) >= limitMs) return std::nullopt;
    const std::uint32_t reach = limitMs - static_cast<std::uint32_t>(std::max(toFirst, 0));
    // With a tick of 50, a limit of 200, toFirst 10 and plenty of quiet ticks, reach is 190 and
    // the count 190 / 50 + 2 = 5: the ticks at 10, 60, 110 and 160, and the one past the limit at
    // 210, which is also the wait.
    const std::uint32_t count = std::min(quiet, reach / tickMs + 2);
    if (count < 2) return std::nullopt;
    const auto toLast = static_cast<std::int32_t>(static_cast<std::uint32_t>(toFirst) + tickMs * (count - 1));
    return QuietSleep{count, static_cast<std::uint32_t>(std::max(toLast, 0))};
}

std::uint32_t pausedWaitMs(std::uint32_t limitMs, std::uint32_t tickMs) {
    // Rounds down to whole ticks: with a tick of 50, 230 gives 200, while 99 gives 50, which is
    // under two ticks and so 0.
    const std::uint32_t whole = limitMs / tickMs * tickMs;
    return whole < 2 * tickMs ? 0 : whole;
}

// With a tick of 50 and a wait of 200, waking after 70 leaves 30 to sleep, waking at once leaves
// 50, and a wait that ran its full time leaves nothing.
std::uint32_t pausedTopUpMs(std::uint32_t waited, std::uint32_t waitMs, std::uint32_t tickMs) {
    // Woken between two ticks the loop still waits for the next.
    if (waited == 0 || (waited < waitMs && waited % tickMs)) return tickMs - waited % tickMs;
    return 0;
}

bool TickScheduler::sleepThroughQuietTicks(game::GameController& controller, std::uint32_t limitMs) {
    const std::uint32_t from = timer_.now();  // when the next tick would have begun
    const std::uint32_t clock = timer_.clock();
    const std::uint32_t first = controller.nextTickDue();
    const std::optional<QuietSleep> plan =
        planQuietSleep(controller.quietTicks(), static_cast<std::int32_t>(first - clock), limitMs,
                       game::GameController::tickMs);
    if (!plan || !window_.waitForEvents(plan->waitMs)) return false;

    timer_.catchUpFrom(from);
    std::uint32_t ran = 0;
    // The difference is read as signed, so the test still holds when the millisecond clock wraps
    // past zero.
    while (ran < plan->ticks && static_cast<std::int32_t>(timer_.clock() - controller.nextTickDue()) >= 0) {
        controller.tick();
        ++ran;
    }
    // Woken before the last: the next tick runs as usual, before the pump hands over what woke.
    return ran == plan->ticks;
}

bool TickScheduler::waitWhilePaused(std::uint32_t limitMs) {
    constexpr std::uint32_t tickMs = game::GameController::tickMs;
    const std::uint32_t waitMs = pausedWaitMs(limitMs, tickMs);
    platform::Timer& real = timer_.real();
    const std::uint32_t start = real.now();
    if (waitMs == 0 || !window_.waitForEvents(waitMs)) return false;
    const std::uint32_t topUp = pausedTopUpMs(real.now() - start, waitMs, tickMs);
    if (topUp) real.sleep(topUp);
    return true;
}

}  // namespace shell
