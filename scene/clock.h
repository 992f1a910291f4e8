// A countdown of clock minutes and seconds against the millisecond timer, shown as two displays.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/counter.h"
#include "scene/number_display.h"
#include "scene/scene_element.h"

namespace platform {
class Timer;
}

namespace scene {

class ImageSet;

// The game ticks it once per game tick.
class Clock : public SceneElement {
public:
    // 10 minutes of 200 ms seconds, no displays, not expired, minutes shown. Reads `timer`; its
    // counters report to the tamper flag (see Counter). Neither is owned; both must outlive it.
    explicit Clock(platform::Timer& timer, bool* tamperFlag = nullptr);
    ~Clock() override;

    // Replaces the displays with two digit displays on `digits` (not owned; the game's digit set)
    // drawing onto `target` (the frame buffer), each ending at its x, two digits, spacing 1. Start
    // the clock again afterwards.
    void createDisplays(ImageSet* digits, Image* target);

    // Negative arguments count as 0; duration := minutes; the displays show minutes and seconds.
    void setTime(int minutes, int seconds);

    // Only with displays: start time := now, displays show the full duration, not expired; tick.
    void start();

    // Only with displays and while not expired: updates the displays from the time passed and
    // becomes expired at the end of the duration. A msPerSecond of 0 or less counts as 1.
    void tick();

    // Only with displays: minutes ending at the clock's x (when shown), seconds 45 pixels right.
    void draw() override;

    bool expired() const { return expired_; }
    int durationMinutes() const { return durationMinutes_; }
    bool hasDisplays() const { return minutesDisplay_ != nullptr; }

    int msPerSecond = 200;
    bool showMinutes = true;

    std::uint32_t startTime() const { return static_cast<std::uint32_t>(startTime_.get()); }
    NumberDisplay* minutesDisplay() const { return minutesDisplay_.get(); }
    NumberDisplay* secondsDisplay() const { return secondsDisplay_.get(); }

private:
    std::uint32_t now() const;

    platform::Timer& timer_;
    bool* tamperFlag_;
    bool expired_ = false;
    int durationMinutes_ = 10;
    Counter startTime_;
    std::unique_ptr<NumberDisplay> minutesDisplay_;
    std::unique_ptr<NumberDisplay> secondsDisplay_;
};

}  // namespace scene
