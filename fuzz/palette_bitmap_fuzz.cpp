// Palette bitmaps: a bitmap is taken whole or refused, and a refused one leaves the colours as
// they were.
#include "fuzz_check.h"
#include "scene/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scene::Palette palette;
    palette.setGradient(0, 256, 1, 2, 3, 200, 100, 50);
    const auto before = palette.colours();
    const auto version = palette.version();
    const bool taken = palette.loadFromBitmap(std::span<const std::uint8_t>(data, size));
    if (!taken) {
        KES_FUZZ_CHECK(palette.version() == version);
        KES_FUZZ_CHECK(palette.colours() == before);
        return 0;
    }
    KES_FUZZ_CHECK(palette.version() > version);
    // The same bytes again give the same colours.
    scene::Palette again;
    KES_FUZZ_CHECK(again.loadFromBitmap(std::span<const std::uint8_t>(data, size)));
    scene::Palette fromSame;
    fromSame.setGradient(0, 256, 1, 2, 3, 200, 100, 50);
    fromSame.loadFromBitmap(std::span<const std::uint8_t>(data, size));
    KES_FUZZ_CHECK(fromSame.colours() == palette.colours());
    return 0;
}
