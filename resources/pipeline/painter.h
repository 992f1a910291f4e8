// The house painter: the canvas, the mask of what stays as it is in the dark, and shared shapes.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "art.h"

namespace resgen::house {

// Draws the shared shapes of the house onto canvas c and marks in a second canvas, mask, at the
// same coordinates, which pixels keep their colour in the dark. glass sets Keep, window also
// records its pane in windows, and glowAround skips what is marked, so walls and windows have to
// be drawn before the light is laid over them. Colours come from named palette ramps, with shade 0
// the darkest.
enum Mask : std::uint8_t { Darken = 0, Keep = 1 };

// Holds references, so the palette and both canvases must outlive it.
struct Painter {
    const Palette& p;
    Canvas& c;
    Canvas& mask;
    // Changes the bulb in lamp and the rocker in switchPlate; the other shapes here look the same
    // either way.
    bool lit;
    std::uint8_t ink() const { return p("ink", 0); }
    struct Rect {
        int x, y, w, h;
    };
    std::vector<Rect> windows;  // where moonlight falls in from, in the dark house

    // A filled box with an ink outline, a light top edge and a dark bottom edge.
    void box(int x, int y, int w, int h, std::uint8_t fill) {
        c.rect(x, y, w, h, fill);
        c.hline(x + 1, x + w - 2, y + 1, p.shift(fill, 2));
        c.hline(x + 1, x + w - 2, y + h - 2, p.shift(fill, -2));
        // Drawn after the two horizontal edges, so it takes over their last pixel; the outline
        // comes last and closes the rim. shift stays inside the fill's ramp, so a fill near its
        // end shows less relief.
        c.vline(x + w - 2, y + 1, y + h - 2, p.shift(fill, -1));
        c.frame(x, y, w, h, ink());
    }
    void glass(int x, int y, int w, int h) {
        // The night outside: a dark sky with a few stars; kept as it is in the dark house.
        c.gradient(x, y, w, h, p.ramp("sky", 1, 4));
        // One star per 40 pixels in the upper two thirds: 20 x 24 gives 12 stars in 16 rows. The
        // places follow from the pane's position and size alone, so the lit and the dark house get
        // the same sky. max avoids a remainder by zero in a tiny pane.
        for (int i = 0; i < w * h / 40; ++i) {
            int sx = x + (i * 37 + y * 7) % std::max(1, w), sy = y + (i * 53 + x) % std::max(1, h * 2 / 3);
            c.set(sx, sy, p("star", i % 3 == 0 ? 1 : 0));
        }
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) mask.set(i, j, Keep);
    }
    void window(int x, int y, int w, int h, const std::string& curtain) {
        windows.push_back({x, y, w, h});
        c.rect(x - 2, y - 2, w + 4, h + 4, p("grey", 12));
        c.frame(x - 2, y - 2, w + 4, h + 4, ink());
        glass(x, y, w, h);
        // The bars lie inside the area glass has marked, so they count as Keep too.
        c.vline(x + w / 2, y, y + h - 1, p("grey", 12));
        c.hline(x, x + w - 1, y + h / 2, p("grey", 12));
        c.frame(x - 1, y - 1, w + 2, h + 2, p("grey", 8));
        c.rect(x - 4, y + h + 2, w + 8, 2, p("grey", 10));  // sill
        c.frame(x - 4, y + h + 2, w + 8, 3, ink());
        if (!curtain.empty()) {
            for (int s = 0; s < 2; ++s) {
                // Each curtain is 7 wide and covers two columns of glass: the left one spans x - 5
                // to x + 1, the right one x + w - 2 to x + w + 4.
                int cx = s == 0 ? x - 5 : x + w - 2;
                c.rect(cx, y - 3, 7, h + 5, p(curtain, 5));
                for (int j = y - 3; j < y + h + 2; ++j) {
                    c.set(cx + 2, j, p(curtain, 3));
                    c.set(cx + 5, j, p(curtain, 7));
                }
                c.frame(cx, y - 3, 7, h + 5, ink());
            }
            c.rect(x - 7, y - 5, w + 14, 2, p("wood", 3));
        }
    }
    void picture(int x, int y, int w, int h, const std::string& hue) {
        box(x, y, w, h, p("wood", 5));
        c.gradient(x + 2, y + 2, w - 4, h - 4, {p("aqua", 7), p(hue, 6), p("green", 4)});
        c.disc(static_cast<float>(x) + static_cast<float>(w) * 0.65f,
               static_cast<float>(y) + static_cast<float>(h) * 0.35f, 1.5f, 1.5f, p("yellow", 8));
    }
    void plant(int x, int baseY) {
        // baseY is the first row below the pot, which fills baseY - 8 to baseY - 1.
        box(x, baseY - 8, 9, 8, p("brick", 5));
        for (int i = 0; i < 7; ++i) {
            // Angles from the vertical, -1.4 to 1.3 radians, fan the leaves out from the middle of
            // the rim.
            float a = -1.4f + static_cast<float>(i) * 0.45f;
            const float px = static_cast<float>(x) + 4.5f, py = static_cast<float>(baseY - 8);
            stroke(c, px, py, px + std::sin(a) * 7, py - std::cos(a) * 10, 2.2f, p("green", 3 + i % 3));
        }
    }
    void lamp(int cx, int y0, int drop) {
        c.vline(cx, y0, y0 + drop, p("grey", 3));
        const float sx = static_cast<float>(cx), sy = static_cast<float>(y0 + drop);  // the shade's top
        // Offsets -3 and +4, then -6 and +7, centre the shade on sx + 0.5, the same axis as the
        // bulb.
        c.polygon(
            {{sx - 3.0f, sy + 0.0f}, {sx + 4.0f, sy + 0.0f}, {sx + 7.0f, sy + 6.0f}, {sx - 6.0f, sy + 6.0f}},
            p("peach", 6));
        c.hline(cx - 6, cx + 6, y0 + drop + 6, p("peach", 3));
        c.line(cx - 3, y0 + drop, cx - 6, y0 + drop + 5, ink());
        c.line(cx + 3, y0 + drop, cx + 6, y0 + drop + 5, ink());
        c.hline(cx - 3, cx + 3, y0 + drop, ink());
        c.disc(sx + 0.5f, sy + 7.5f, 2.0f, 1.6f, lit ? p("glow", 5) : p("grey", 8));
    }
    void glowAround(int cx, int cy, int x0, int y0, int w, int h, float radius) {
        // Lamplight: the wall near the lamp one or two shades lighter, dithered at the edge.
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int j = y0; j < y0 + h; ++j)
            for (int i = x0; i < x0 + w; ++i) {
                if (mask.get(i, j) == Keep) continue;
                float dx = static_cast<float>(i - cx) / radius,
                      dy = static_cast<float>(j - cy) / (radius * 0.8f);
                float q = 1.0f - std::sqrt(dx * dx + dy * dy);
                if (q <= 0) continue;
                // q falls from 1 at the lamp to 0 at the rim of the ellipse. At q = 0.2 the sum is
                // 7 plus the matrix value, so only the 7 of 16 pixels with 9 or more reach 16 and
                // gain a shade; near the lamp k can be 3 and is capped at 2. A second call would
                // brighten the same pixels again.
                int k = static_cast<int>(q * 2.2f * 16.0f + static_cast<float>(bayer[j & 3][i & 3])) / 16;
                if (k > 0) c.set(i, j, p.shift(c.get(i, j), std::min(k, 2)));
            }
    }
    void switchPlate(int x, int y) {
        c.rect(x, y, 4, 6, p("grey", 12));
        c.frame(x, y, 4, 6, p("grey", 5));
        // The rocker sits one row higher when the light is on.
        c.set(x + 1, y + (lit ? 2 : 3), p("grey", 4));
        c.set(x + 2, y + (lit ? 2 : 3), p("grey", 4));
    }
    void socket(int x, int y) {
        c.rect(x, y, 7, 7, p("grey", 12));
        c.frame(x, y, 7, 7, p("grey", 4));
        c.disc(static_cast<float>(x) + 3.5f, static_cast<float>(y) + 3.5f, 2.2f, 2.2f, p("grey", 9));
        c.set(x + 2, y + 3, ink());
        c.set(x + 4, y + 3, ink());
    }
};

}  // namespace resgen::house
