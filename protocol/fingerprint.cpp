// The CRC-32 of the program file.
#include "protocol/fingerprint.h"

#include <array>

namespace protocol {

namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Bits leave at the low end: for n = 128, seven plain shifts give 1, and the eighth step
        // yields 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto crcTable = makeCrcTable();

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
    // Undoes the previous result's final inversion, so chunks chain; an empty span returns
    // `previous` unchanged.
    std::uint32_t crc = ~previous;
    for (std::uint8_t b : bytes) crc = crcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace protocol
