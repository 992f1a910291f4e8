// The real machine, with a wall clock that moves on every 50 readings, so that the speed figure is
// known and a test does not busy-wait for seconds.
#pragma once

#include <cstdint>

#include "platform/posix/posix_system_info.h"

namespace onlinetest {

class QuickClockSystemInfo : public platform::posix::PosixSystemInfo {
public:
    std::int64_t wallSeconds() override { return reads_++ / 50; }

private:
    std::int64_t reads_ = 0;
};

}  // namespace onlinetest
