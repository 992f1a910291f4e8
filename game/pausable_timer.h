// Game time: the platform's timer with the paused stretches left out.
#pragma once

#include <cstdint>

#include "platform/timer.h"

namespace game {

// Every clock of the game reads this one timer (the tick pacing, the level clock, the tenants'
// stay clocks, the play time), so pausing it stops them all at the same instant and a resumed
// game goes on exactly where it stood. Sleeping is real: the main loop still paces its passes
// while paused. Main thread only; the real timer is not owned and must outlive this one.
class PausableTimer : public platform::Timer {
public:
    explicit PausableTimer(platform::Timer& real) : real_(real) {}

    std::uint32_t now() override { return paused_ ? pausedAt_ : catchingUp_ ? behind_ : clock(); }
    // While catching up, moves game time on by `ms` and waits only for what lies beyond the clock.
    void sleep(std::uint32_t ms) override;

    // Game time stands still from here until resume(); a second pause changes nothing. Ends a
    // catch-up where it stood.
    void pause();
    // Game time goes on from the value it had at pause(); nothing when not paused.
    void resume();
    bool paused() const { return paused_; }

    // Game time by the clock, whatever now() answers.
    std::uint32_t clock() { return real_.now() - offset_; }
    // From here game time reads `from` (an earlier game time) and moves only by sleeping, at once,
    // until a sleep reaches past the clock: that sleep waits for the rest, and game time follows
    // the clock again. Ticks that were put off run so, one after another, on the times they were
    // due at, as if each had woken on time. Nothing while paused.
    void catchUpFrom(std::uint32_t from);
    bool catchingUp() const { return catchingUp_; }

    platform::Timer& real() { return real_; }

private:
    platform::Timer& real_;
    std::uint32_t offset_ = 0;  // real time minus game time, unsigned so the wrap does no harm
    std::uint32_t pausedAt_ = 0;
    bool paused_ = false;
    std::uint32_t behind_ = 0;  // game time while catching up
    bool catchingUp_ = false;
};

}  // namespace game
