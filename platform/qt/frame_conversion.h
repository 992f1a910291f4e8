// The 8-bit frame turned into the 32-bit pixels of the window's surface through the colour table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::qt {

// Converts `width` x `height` palette indices (rows `srcPitch` bytes apart) into 0xFFRRGGBB
// pixels through `table`, each pixel enlarged to `scale` x `scale` (1 to 8) at `dst`, whose rows
// are `dstStride` bytes apart. The loops are unrolled and aligned, so the speed does not depend on
// where the linker puts them.
void convertFrame(const std::uint8_t* src, std::ptrdiff_t srcPitch, int width, int height, std::uint32_t* dst,
                  std::ptrdiff_t dstStride, int scale, const std::uint32_t* table);

}  // namespace platform::qt
