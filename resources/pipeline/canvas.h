// An 8-bit indexed drawing surface with the few primitives the game's art is painted with.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace resgen {

inline constexpr std::uint8_t transparentIndex = 253;

struct Point {
    float x, y;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, std::uint8_t fill = transparentIndex);

    int width() const { return w_; }
    int height() const { return h_; }
    const std::vector<std::uint8_t>& pixels() const { return px_; }
    std::vector<std::uint8_t>& pixels() { return px_; }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    std::uint8_t get(int x, int y) const { return inside(x, y) ? px_[at(x, y)] : transparentIndex; }
    void set(int x, int y, std::uint8_t c) {
        if (inside(x, y)) px_[at(x, y)] = c;
    }

    void fill(std::uint8_t c);
    void rect(int x, int y, int w, int h, std::uint8_t c);
    void frame(int x, int y, int w, int h, std::uint8_t c);  // one-pixel outline of the rectangle
    void hline(int x0, int x1, int y, std::uint8_t c);
    void vline(int x, int y0, int y1, std::uint8_t c);
    void line(int x0, int y0, int x1, int y1, std::uint8_t c);
    void disc(float cx, float cy, float rx, float ry, std::uint8_t c);
    void ring(float cx, float cy, float rx, float ry, std::uint8_t c);  // outline of the ellipse
    void polygon(const std::vector<Point>& pts, std::uint8_t c);
    void roundRect(int x, int y, int w, int h, int r, std::uint8_t c);

    // Ordered-dither blend between two colours: t(x, y) in 0..1 picks b over a.
    template <class F>
    void dither(int x, int y, int w, int h, std::uint8_t a, std::uint8_t b, F t) {
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                float v = t(i, j);
                set(i, j, v * 16.0f > static_cast<float>(bayer[j & 3][i & 3]) + 0.5f ? b : a);
            }
    }
    // Vertical gradient over a list of colours (a ramp), dithered between neighbours.
    void gradient(int x, int y, int w, int h, const std::vector<std::uint8_t>& ramp, bool horizontal = false);

    // Copies src with its top-left at (x, y); 253 in src is skipped.
    void blit(const Canvas& src, int x, int y);
    // Copies the rectangle (sx, sy, w, h) of src to (x, y), transparent pixels included.
    void copyRect(const Canvas& src, int sx, int sy, int w, int h, int x, int y);
    // Replaces every pixel of colour from by to inside the rectangle.
    void recolour(int x, int y, int w, int h, std::uint8_t from, std::uint8_t to);
    // Paints c on every transparent pixel that touches (4-neighbourhood) an opaque one.
    void outline(std::uint8_t c);
    Canvas mirrored() const;
    Canvas crop(int x, int y, int w, int h) const;

private:
    // The pixel's index in px_, for a point inside the canvas (so neither coordinate is negative).
    std::size_t at(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
    }

    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t> px_;
};

}  // namespace resgen
