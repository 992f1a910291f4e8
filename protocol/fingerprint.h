// What a registration tells about the copy of the program and the machine, and the checksum the
// game and the server compute the same way.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace protocol {

// Fields f6 to f9 and fc of the form.
struct Fingerprint {
    std::int32_t speed = 0;
    std::string system;          // "CPU <family> Ver <major>.<minor> Build <patch>"
    std::uint32_t checksum = 0;  // CRC-32 of the program file
    std::uint32_t length = 0;    // its length in bytes
    std::string machineId;       // the identity's 36-character text
};

// The standard reflected CRC-32 (polynomial 0xEDB88320, register started at 0xFFFFFFFF, result
// inverted), as zlib and the `crc32` tools compute it. Pass the previous result to continue.
inline constexpr std::uint32_t crc32Start = 0;
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = crc32Start);

}  // namespace protocol
