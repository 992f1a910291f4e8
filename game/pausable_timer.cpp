// Game time that stands still while paused.
#include "game/pausable_timer.h"

namespace game {

void PausableTimer::sleep(std::uint32_t ms) {
    if (!catchingUp_ || paused_) {
        real_.sleep(ms);
        return;
    }
    const std::uint32_t until = behind_ + ms;
    const auto ahead = static_cast<std::int32_t>(until - clock());
    if (ahead <= 0) {
        behind_ = until;
        return;
    }
    catchingUp_ = false;
    real_.sleep(static_cast<std::uint32_t>(ahead));
}

void PausableTimer::catchUpFrom(std::uint32_t from) {
    if (paused_) return;
    // Never ahead of the clock: game time must not run backwards when the catch-up ends.
    catchingUp_ = static_cast<std::int32_t>(clock() - from) > 0;
    behind_ = from;
}

void PausableTimer::pause() {
    if (paused_) return;
    pausedAt_ = now();
    catchingUp_ = false;
    paused_ = true;
}

void PausableTimer::resume() {
    if (!paused_) return;
    offset_ = real_.now() - pausedAt_;
    paused_ = false;
}

}  // namespace game
