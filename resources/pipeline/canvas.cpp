// Drawing primitives of the art pipeline; everything clips to the canvas.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace resgen {

// Paints shapes into a row-by-row grid of palette indices. Most shapes go through set, which drops
// points outside the canvas, while rect clamps its corners first and then writes px_ directly, so
// a shape may lie partly or wholly outside. The disc, ring, polygon and roundRect corners test
// pixel centres, at i + 0.5, so their coordinates may be fractions. The index 253 means unpainted:
// blit and outline read it that way, and crop leaves it where the source has nothing to give.
Canvas::Canvas(int width, int height, std::uint8_t fill)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Canvas::fill(std::uint8_t c) { std::fill(px_.begin(), px_.end(), c); }

// Clamping makes the inner loop need no test. A negative or zero width or height leaves x1 at or
// below x0 (or y1 at or below y0) and paints nothing, which roundRect relies on when r is more
// than half a side.
void Canvas::rect(int x, int y, int w, int h, std::uint8_t c) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, w_), y1 = std::min(y + h, h_);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) px_[at(i, j)] = c;
}

void Canvas::frame(int x, int y, int w, int h, std::uint8_t c) {
    hline(x, x + w - 1, y, c);
    hline(x, x + w - 1, y + h - 1, c);
    vline(x, y, y + h - 1, c);
    vline(x + w - 1, y, y + h - 1, c);
}

// Both ends are painted, and they may come in either order.
void Canvas::hline(int x0, int x1, int y, std::uint8_t c) {
    if (x1 < x0) std::swap(x0, x1);
    for (int i = x0; i <= x1; ++i) set(i, y, c);
}

void Canvas::vline(int x, int y0, int y1, std::uint8_t c) {
    if (y1 < y0) std::swap(y0, y1);
    for (int j = y0; j <= y1; ++j) set(x, j, c);
}

// Bresenham's line in whole numbers, both ends included. dy is kept negative so that err can hold
// the balance of both axes. From (0, 0) to (3, 1), err starts at 2 and the pixels are (0, 0), (1,
// 0), (2, 1) and (3, 1).
void Canvas::line(int x0, int y0, int x1, int y1, std::uint8_t c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before either step, so that both tests judge the same error; a diagonal move
        // is both steps in one round.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// With its centre on whole coordinates a radius of 1.3 gives a block of 2 x 2 pixels, since the
// centres 0.5 away are inside and those 1.5 away are not.
void Canvas::disc(float cx, float cy, float rx, float ry, std::uint8_t c) {
    if (rx <= 0 || ry <= 0) return;
    int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) {
            float dx = (static_cast<float>(i) + 0.5f - cx) / rx,
                  dy = (static_cast<float>(j) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) set(i, j, c);
        }
}

// A pixel belongs to the ring when it is inside the ellipse and one of its four neighbours is not.
// The ring therefore lies within the disc of the same measures and can be drawn over it as an
// edge.
void Canvas::ring(float cx, float cy, float rx, float ry, std::uint8_t c) {
    if (rx <= 0 || ry <= 0) return;
    int y0 = static_cast<int>(std::floor(cy - ry)) - 1, y1 = static_cast<int>(std::ceil(cy + ry)) + 1;
    int x0 = static_cast<int>(std::floor(cx - rx)) - 1, x1 = static_cast<int>(std::ceil(cx + rx)) + 1;
    auto in = [&](int i, int j) {
        float dx = (static_cast<float>(i) + 0.5f - cx) / rx, dy = (static_cast<float>(j) + 0.5f - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i)
            if (in(i, j) && (!in(i - 1, j) || !in(i + 1, j) || !in(i, j - 1) || !in(i, j + 1))) set(i, j, c);
}

// Scanline fill: the edges crossing the middle of a row are sorted by x and filled in pairs, so
// overlapping parts of one outline alternate between filled and empty. The last point joins the
// first by itself.
void Canvas::polygon(const std::vector<Point>& pts, std::uint8_t c) {
    if (pts.size() < 3) return;
    float minY = pts[0].y, maxY = pts[0].y;
    for (const auto& p : pts) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    for (int j = static_cast<int>(std::floor(minY)); j <= static_cast<int>(std::ceil(maxY)); ++j) {
        float yc = static_cast<float>(j) + 0.5f;
        std::vector<float> xs;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            Point a = pts[k], b = pts[(k + 1) % pts.size()];
            // One end counts as on the line and the other does not, so a corner exactly on yc is
            // not counted twice. Level edges never pass the test, which also keeps the division
            // below from dividing by zero.
            if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc))
                xs.push_back(a.x + (yc - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        // Takes the pixels whose centres lie between the two crossings: from 2.0 to 5.0 these are
        // columns 2, 3 and 4.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int i = static_cast<int>(std::ceil(xs[k] - 0.5f));
                 i <= static_cast<int>(std::floor(xs[k + 1] - 0.5f)); ++i)
                set(i, j, c);
    }
}

// Two overlapping bars make a cross, and the loop fills the four corners by mirroring one quarter
// circle. With r = 2 only the outermost pixel of a corner stays free: 1.5 * 1.5 * 2 = 4.5 is more
// than 4.
void Canvas::roundRect(int x, int y, int w, int h, int r, std::uint8_t c) {
    rect(x + r, y, w - 2 * r, h, c);
    rect(x, y + r, w, h - 2 * r, c);
    for (int j = 0; j < r; ++j)
        for (int i = 0; i < r; ++i) {
            float dx = static_cast<float>(r - i) - 0.5f, dy = static_cast<float>(r - j) - 0.5f;
            if (dx * dx + dy * dy <= static_cast<float>(r * r)) {
                set(x + i, y + j, c);
                set(x + w - 1 - i, y + j, c);
                set(x + i, y + h - 1 - j, c);
                set(x + w - 1 - i, y + h - 1 - j, c);
            }
        }
}

void Canvas::gradient(int x, int y, int w, int h, const std::vector<std::uint8_t>& ramp, bool horizontal) {
    if (ramp.empty()) return;
    // A single colour has no neighbour to blend with; k below would become -1.
    if (ramp.size() == 1) {
        rect(x, y, w, h, ramp[0]);
        return;
    }
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    int len = horizontal ? w : h;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            float t = len > 1 ? static_cast<float>(horizontal ? i : j) / static_cast<float>(len - 1) : 0.0f;
            // pos is the place in the ramp: its whole part k picks the pair of colours and its
            // fraction f the share of the second. With three colours over a height of 5, row 1 has
            // pos 0.5, so half the pixels take ramp[1].
            float pos = t * static_cast<float>(ramp.size() - 1);
            // The last row or column has pos = size - 1; holding k one lower keeps k + 1 inside
            // the ramp, and f = 1 then beats every threshold.
            int k = std::min(static_cast<int>(pos), static_cast<int>(ramp.size()) - 2);
            float f = pos - static_cast<float>(k);
            // The pattern is looked up by canvas position, not by position in the rectangle, so
            // that neighbouring gradients join without a break in the dither.
            int xx = x + i, yy = y + j;
            set(xx, yy,
                f * 16.0f > static_cast<float>(bayer[yy & 3][xx & 3]) + 0.5f
                    ? ramp[static_cast<std::size_t>(k + 1)]
                    : ramp[static_cast<std::size_t>(k)]);
        }
}

void Canvas::blit(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) {
            std::uint8_t c = src.px_[src.at(i, j)];
            if (c != transparentIndex) set(x + i, y + j, c);
        }
}

void Canvas::copyRect(const Canvas& src, int sx, int sy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (src.inside(sx + i, sy + j)) set(x + i, y + j, src.get(sx + i, sy + j));
}

void Canvas::recolour(int x, int y, int w, int h, std::uint8_t from, std::uint8_t to) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (inside(i, j) && get(i, j) == from) set(i, j, to);
}

void Canvas::outline(std::uint8_t c) {
    // The tests read a copy, otherwise freshly painted pixels would count as opaque and the colour
    // would run on across the canvas. One call thus grows the shape by one pixel, and repeated
    // calls by one more each.
    Canvas src = *this;
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) {
            if (src.get(i, j) != transparentIndex) continue;
            bool touch = (src.inside(i - 1, j) && src.get(i - 1, j) != transparentIndex) ||
                         (src.inside(i + 1, j) && src.get(i + 1, j) != transparentIndex) ||
                         (src.inside(i, j - 1) && src.get(i, j - 1) != transparentIndex) ||
                         (src.inside(i, j + 1) && src.get(i, j + 1) != transparentIndex);
            if (touch) set(i, j, c);
        }
}

Canvas Canvas::mirrored() const {
    // Same size as this canvas, so at() of this one also gives the right index in out.
    Canvas out(w_, h_);
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) out.px_[at(i, j)] = px_[at(w_ - 1 - i, j)];
    return out;
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
    // Starts out transparent, and stays so where the rectangle reaches past this canvas.
    Canvas out(w, h);
    out.copyRect(*this, x, y, w, h, 0, 0);
    return out;
}

}  // namespace resgen
