// The real millisecond timer and sleep.
#include "platform/posix/steady_timer.h"

#include <chrono>
#include <thread>

namespace platform::posix {

std::uint32_t SteadyTimer::now() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keep the low 32 bits: callers use wrapping unsigned differences, as with the Windows timer.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void SteadyTimer::sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform::posix
