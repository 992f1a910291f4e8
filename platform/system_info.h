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

// Asked by the online services on the main thread, at start-up and at every score registration.
// Nothing here fails: what cannot be told comes back empty.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // 16 random bytes from the system's generator, for a new machine identity (made once per
    // machine).
    virtual std::array<std::uint8_t, 16> randomBytes16() = 0;

    // The kernel's release and processor family, asked once per registration.
    virtual OsRelease osRelease() = 0;

    // The full path of the running program file, whose checksum a registration sends; empty when
    // it cannot be told.
    virtual std::string programPath() = 0;

    // The wall clock in whole seconds. Read millions of times in a row while the speed figure is
    // measured, so it must be cheap.
    virtual std::int64_t wallSeconds() = 0;
};

}  // namespace platform
