// Game time that stands still while paused.
#include "game/pausable_timer.h"

namespace game {

void PausableTimer::pause() {
    if (paused_) return;
    pausedAt_ = now();
    paused_ = true;
}

void PausableTimer::resume() {
    if (!paused_) return;
    offset_ = real_.now() - pausedAt_;
    paused_ = false;
}

}  // namespace game
