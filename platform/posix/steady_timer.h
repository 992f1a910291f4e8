// The real millisecond timer and sleep, over std::chrono::steady_clock.
#pragma once

#include "platform/timer.h"

namespace platform::posix {

class SteadyTimer : public Timer {
public:
    std::uint32_t now() override;
    void sleep(std::uint32_t ms) override;
};

}  // namespace platform::posix
