// platform::Compressor over zlib (deflate in a zlib stream).
#pragma once

#include "platform/compression.h"

namespace platform::zlib {

class ZlibCompressor : public Compressor {
public:
    std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes) override;
    std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> bytes,
                                                        std::size_t expectedSize) override;
};

}  // namespace platform::zlib
