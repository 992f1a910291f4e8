// The program's icon: Lumo lit, on a round glow, at any of the desktop's sizes.
#include <cmath>

#include "art.h"

namespace resgen {

std::vector<std::uint8_t> iconRgba(const ArtContext& a, int size) {
    const Palette& p = a.play;
    // Drawn at four times the size and averaged down, so that small sizes stay smooth.
    const int k = 4, big = size * k;
    Canvas c(big, big);
    float s = static_cast<float>(big);
    c.disc(s / 2, s / 2, s * 0.48f, s * 0.48f, p("glow", 3));
    c.disc(s / 2, s / 2, s * 0.44f, s * 0.44f, p("glow", 4));
    c.disc(s / 2, s / 2, s * 0.36f, s * 0.36f, p("glow", 5));
    // Small icons show the bulb alone and larger, so that it still reads at 16 pixels.
    if (size <= 32)
        drawLumo(c, p, s * 0.5f, s * 0.97f, s * 0.66f, LumoPose{true, false, true, false, false, true});
    else
        drawLumo(c, p, s * 0.5f, s * 0.95f, s * 0.56f, LumoPose{true, false, true, false});
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    std::uint8_t v = c.get(x * k + i, y * k + j);
                    if (v == transparentIndex) continue;
                    const Rgb& col = p.colours()[v];
                    r += col.r, g += col.g, b += col.b, ++n;
                }
            std::size_t o =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
                4;
            if (n) {
                out[o] = static_cast<std::uint8_t>(r / n);
                out[o + 1] = static_cast<std::uint8_t>(g / n);
                out[o + 2] = static_cast<std::uint8_t>(b / n);
            }
            out[o + 3] = static_cast<std::uint8_t>(n * 255 / (k * k));
        }
    return out;
}

}  // namespace resgen
