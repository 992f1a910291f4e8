// Facts about the machine and the running program that the score registration sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// The operating system's release and the processor family, as the kernel reports them.
struct OsRelease {
    std::string release;  // for example "6.1.0-18-amd64"; empty when unknown
    std::string machine;  // for example "x86_64", "i686", "aarch64"; empty when unknown
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // 16 random bytes from the system's generator for a new machine identity. Called once per
    // machine, on the main thread.
    virtual std::array<std::uint8_t, 16> randomBytes16() = 0;

    virtual OsRelease osRelease() = 0;

    // The full path of the running program file; empty when it cannot be told.
    virtual std::string programPath() = 0;

    // The wall clock in whole seconds, for the machine's speed figure.
    virtual std::int64_t wallSeconds() = 0;
};

}  // namespace platform
