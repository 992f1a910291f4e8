// Table lookups eight pixels at a time, written once per target row.
#include "platform/qt/frame_conversion.h"

#include <cstring>

namespace platform::qt {

namespace {

// The stride counts bytes, not pixels, so the step is taken on a byte pointer: with a stride of
// 2560, row 2 starts 5120 bytes on, which is 1280 pixels.
std::uint32_t* rowAt(std::uint32_t* dst, std::ptrdiff_t stride, int row) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(dst) + stride * row);
}

[[gnu::noinline, gnu::aligned(64)]] void convertRow(const std::uint8_t* src, std::uint32_t* dst, int width,
                                                    const std::uint32_t* table) {
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        // All eight lookups are done before the first store: dst and table have the same element
        // type, so a store in between could, as far as the compiler knows, change the table and
        // force it to be read again.
        std::uint32_t a = table[src[i]], b = table[src[i + 1]], c = table[src[i + 2]], d = table[src[i + 3]];
        std::uint32_t e = table[src[i + 4]], f = table[src[i + 5]], g = table[src[i + 6]],
                      h = table[src[i + 7]];
        dst[i] = a, dst[i + 1] = b, dst[i + 2] = c, dst[i + 3] = d;
        dst[i + 4] = e, dst[i + 5] = f, dst[i + 6] = g, dst[i + 7] = h;
    }
    // Takes the up to seven pixels left over: a width of 21 runs two blocks and finishes 16 to 20
    // here.
    for (; i < width; ++i) dst[i] = table[src[i]];
}

// Both target rows of a doubled source row in one pass: each looked-up colour is stored four
// times while it is in a register.
[[gnu::noinline, gnu::aligned(64)]] void convertRowDoubled(const std::uint8_t* src, std::uint32_t* top,
                                                           std::uint32_t* bottom, int width,
                                                           const std::uint32_t* table) {
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        std::uint32_t a = table[src[i]], b = table[src[i + 1]], c = table[src[i + 2]], d = table[src[i + 3]];
        // Source pixel i lands at target pixels 2 * i and 2 * i + 1, so four source pixels fill
        // eight in each row.
        std::uint32_t* t = top + 2 * i;
        std::uint32_t* u = bottom + 2 * i;
        t[0] = a, t[1] = a, t[2] = b, t[3] = b, t[4] = c, t[5] = c, t[6] = d, t[7] = d;
        u[0] = a, u[1] = a, u[2] = b, u[3] = b, u[4] = c, u[5] = c, u[6] = d, u[7] = d;
    }
    // For a width of 6 the loop above writes target pixels 0 to 7 of both rows, and this one 8 to
    // 11.
    for (; i < width; ++i) {
        std::uint32_t a = table[src[i]];
        top[2 * i] = top[2 * i + 1] = bottom[2 * i] = bottom[2 * i + 1] = a;
    }
}

// Fills one target row of width * scale pixels; convertFrame copies it to the other rows of the
// same source row.
[[gnu::noinline, gnu::aligned(64)]] void convertRowWidened(const std::uint8_t* src, std::uint32_t* dst,
                                                           int width, int scale, const std::uint32_t* table) {
    for (int i = 0; i < width; ++i) {
        std::uint32_t a = table[src[i]];
        for (int k = 0; k < scale; ++k) *dst++ = a;
    }
}

}  // namespace

// The table needs 256 entries, as a source byte of any value indexes it. Each target row must have
// room for width * scale pixels, and there must be height * scale rows.
void convertFrame(const std::uint8_t* src, std::ptrdiff_t srcPitch, int width, int height, std::uint32_t* dst,
                  std::ptrdiff_t dstStride, int scale, const std::uint32_t* table) {
    // Bad arguments leave the target untouched.
    if (!src || !dst || width <= 0 || height <= 0 || scale < 1 || scale > 8) return;
    for (int row = 0; row < height; ++row, src += srcPitch) {
        if (scale == 1) {
            convertRow(src, rowAt(dst, dstStride, row), width, table);
        } else if (scale == 2) {
            convertRowDoubled(src, rowAt(dst, dstStride, 2 * row), rowAt(dst, dstStride, 2 * row + 1), width,
                              table);
        } else {
            // At scale 3, source row 2 is converted into target row 6 and then copied to rows 7
            // and 8.
            std::uint32_t* first = rowAt(dst, dstStride, scale * row);
            convertRowWidened(src, first, width, scale, table);
            // Copying spares a second round of lookups. Only the pixels written are copied, four
            // bytes each (640 wide at scale 3 is 7680 bytes), so whatever lies between the row's
            // end and the stride is left alone.
            for (int k = 1; k < scale; ++k)
                std::memcpy(rowAt(dst, dstStride, scale * row + k), first,
                            static_cast<std::size_t>(width) * static_cast<std::size_t>(scale) * 4);
        }
    }
}

}  // namespace platform::qt
