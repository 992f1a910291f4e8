// Lossless compression of byte strings: what a game recording is stored and sent as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class Compressor {
public:
    virtual ~Compressor() = default;

    // The bytes compressed; empty only when the backend fails (out of memory). Any thread.
    virtual std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes) = 0;

    // The original bytes, which must be exactly `expectedSize` long; nullopt for damaged input, a
    // different size, or trailing bytes. Never allocates more than `expectedSize` for the result,
    // so a hostile input cannot make it ask for more than the caller allowed. Any thread.
    virtual std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> bytes,
                                                                std::size_t expectedSize) = 0;
};

}  // namespace platform
