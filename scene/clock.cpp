// The countdown clock over the platform's millisecond timer.
#include "scene/clock.h"

#include "platform/timer.h"

namespace scene {

// Turns the timer's milliseconds into a countdown on two number displays. The displays must be
// created before start, because start, tick and draw do nothing without them. start records the
// time, and tick works out both displays afresh from the time passed since then, so late or
// skipped ticks add no drift.
Clock::Clock(platform::Timer& timer, bool* tamperFlag)
    : timer_(timer), tamperFlag_(tamperFlag), startTime_(tamperFlag) {}

Clock::~Clock() = default;

std::uint32_t Clock::now() const { return timer_.now(); }

void Clock::createDisplays(ImageSet* digits, Image* target) {
    minutesDisplay_.reset();
    secondsDisplay_.reset();
    for (auto* display : {&minutesDisplay_, &secondsDisplay_}) {
        *display = std::make_unique<NumberDisplay>(digits, target, tamperFlag_);
        (*display)->alignment = NumberDisplay::endsAtX;
        (*display)->minDigits = 2;
        (*display)->spacing = 1;
    }
}

void Clock::setTime(int minutes, int seconds) {
    if (minutes < 0) minutes = 0;
    if (seconds < 0) seconds = 0;
    // Stored before the display check, so a duration given without displays still counts at the
    // next start. The seconds are only shown; start ignores them.
    durationMinutes_ = minutes;
    if (!hasDisplays()) return;
    minutesDisplay_->set(minutes);
    secondsDisplay_->set(seconds);
}

void Clock::start() {
    if (!hasDisplays()) return;
    startTime_.set(static_cast<std::int32_t>(now()));
    minutesDisplay_->set(durationMinutes_);
    secondsDisplay_->set(0);
    expired_ = false;
    // Needs expired_ cleared first, or it would return at once.
    tick();
}

void Clock::tick() {
    if (!hasDisplays() || expired_) return;
    // Unsigned difference, read as signed: the timer wraps after 49.7 days.
    const std::int32_t passed =
        static_cast<std::int32_t>(now() - static_cast<std::uint32_t>(startTime_.get()));
    const std::int32_t perSecond = msPerSecond > 0 ? msPerSecond : 1;
    const std::int64_t elapsed = passed / perSecond;
    // The - 1 pairs with the 59 below: for 10 minutes, elapsed 0 gives 9 and 59, elapsed 61 gives
    // 8 and 58.
    minutesDisplay_->set(static_cast<std::int32_t>(durationMinutes_ - elapsed / 60 - 1));
    secondsDisplay_->set(static_cast<std::int32_t>(59 - elapsed % 60));
    if (elapsed >= static_cast<std::int64_t>(durationMinutes_) * 60) {
        expired_ = true;
        secondsDisplay_->set(0);
    }
}

void Clock::draw() {
    if (!hasDisplays()) return;
    minutesDisplay_->setPosition(posX(), posY(), posZ());
    if (showMinutes) minutesDisplay_->draw();
    secondsDisplay_->setPosition(posX() + 45, posY(), posZ());
    secondsDisplay_->draw();
}

}  // namespace scene
