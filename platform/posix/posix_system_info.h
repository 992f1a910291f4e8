// platform::SystemInfo from /dev/urandom, uname and /proc/self/exe.
#pragma once

#include "platform/system_info.h"

namespace platform::posix {

class PosixSystemInfo : public SystemInfo {
public:
    std::array<std::uint8_t, 16> randomBytes16() override;
    OsRelease osRelease() override;
    std::string programPath() override;
    std::int64_t wallSeconds() override;
};

}  // namespace platform::posix
