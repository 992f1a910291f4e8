// The millisecond timer and sleep that pace the game and run its clocks.
#pragma once

#include <cstdint>

namespace platform {

class Timer {
public:
    virtual ~Timer() = default;

    // Milliseconds since an arbitrary start, unsigned 32-bit: it wraps after 49.7 days, so callers
    // compare differences in unsigned arithmetic. Main thread (any thread for the posix backend).
    virtual std::uint32_t now() = 0;

    // Blocks the caller for about `ms` milliseconds. Called by the game controller while it waits
    // for the next 40 ms slot.
    virtual void sleep(std::uint32_t ms) = 0;
};

}  // namespace platform
