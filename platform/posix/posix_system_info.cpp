// The machine facts of platform::SystemInfo on Linux.
#include "platform/posix/posix_system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace platform::posix {

std::array<std::uint8_t, 16> PosixSystemInfo::randomBytes16() {
    std::array<std::uint8_t, 16> bytes{};
    if (std::FILE* f = std::fopen("/dev/urandom", "rb")) {
        std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (got == bytes.size()) return bytes;
    }
    // Without /dev/urandom (a bare chroot) the identity still has to differ between machines.
    std::random_device device;
    std::mt19937_64 mix(
        device() ^ static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(mix() >> 24);
    return bytes;
}

OsRelease PosixSystemInfo::osRelease() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return {names.release, names.machine};
}

std::string PosixSystemInfo::programPath() {
    // Linux paths can be longer than any fixed buffer, so grow as needed.
    std::string path(1024, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        if (path.size() >= 65536) return {};
        path.resize(path.size() * 2);
    }
}

std::int64_t PosixSystemInfo::wallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace platform::posix
