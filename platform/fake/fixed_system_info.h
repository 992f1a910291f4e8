// A SystemInfo with set answers; its wall clock advances one second every `readsPerSecond` reads.
#pragma once

#include "platform/system_info.h"

namespace platform::fake {

// Answers come from public fields that a test can change between calls, so time and random bytes
// are repeatable.
class FixedSystemInfo : public SystemInfo {
public:
    std::array<std::uint8_t, 16> randomBytes16() override {
        ++randomCalls;
        auto bytes = nextRandom;
        // Only the last byte counts up, without a carry: 0xEF, 0xF0, up to 0xFF, then 0x00. The
        // values repeat after 256 calls.
        nextRandom[15] = static_cast<std::uint8_t>(nextRandom[15] + 1);  // each call differs
        return bytes;
    }
    OsRelease osRelease() override { return release; }
    std::string programPath() override { return path; }
    std::int64_t wallSeconds() override {
        // With the defaults, reads one to nine return 1000 and the tenth returns 1001. Zero or
        // less freezes the clock, and testing that first avoids a remainder by zero.
        if (readsPerSecond > 0 && ++reads % readsPerSecond == 0) ++seconds;
        return seconds;
    }

    std::array<std::uint8_t, 16> nextRandom{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                            0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    OsRelease release{"6.1.0-18-amd64", "x86_64"};
    std::string path;
    std::int64_t seconds = 1000;
    std::int64_t readsPerSecond = 10;
    std::int64_t reads = 0;
    int randomCalls = 0;
};

}  // namespace platform::fake
