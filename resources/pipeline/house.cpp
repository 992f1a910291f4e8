// The house: a cut-away of seven floors, drawn once lit and once dark from the same geometry.
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "art.h"

namespace resgen {
namespace {

constexpr int kW = 332, kH = 440;
enum Mask : std::uint8_t { Darken = 0, Keep = 1 };

struct Room {
    int x, w;
};
Room roomRect(int floor, int side) {
    bool even = floor % 2 == 0;
    if (side == 0) return even ? Room{71, 76} : Room{71, 138};
    return even ? Room{151, 180} : Room{211, 117};
}
int top(int floor) { return 60 * floor; }

struct Painter {
    const Palette& p;
    Canvas& c;
    Canvas& mask;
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
        c.vline(x + w - 2, y + 1, y + h - 2, p.shift(fill, -1));
        c.frame(x, y, w, h, ink());
    }
    void glass(int x, int y, int w, int h) {
        // The night outside: a dark sky with a few stars; kept as it is in the dark house.
        c.gradient(x, y, w, h, p.ramp("sky", 1, 4));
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
        c.vline(x + w / 2, y, y + h - 1, p("grey", 12));
        c.hline(x, x + w - 1, y + h / 2, p("grey", 12));
        c.frame(x - 1, y - 1, w + 2, h + 2, p("grey", 8));
        c.rect(x - 4, y + h + 2, w + 8, 2, p("grey", 10));  // sill
        c.frame(x - 4, y + h + 2, w + 8, 3, ink());
        if (!curtain.empty()) {
            for (int s = 0; s < 2; ++s) {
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
        c.disc(x + w * 0.65f, y + h * 0.35f, 1.5f, 1.5f, p("yellow", 8));
    }
    void plant(int x, int baseY) {
        box(x, baseY - 8, 9, 8, p("brick", 5));
        for (int i = 0; i < 7; ++i) {
            float a = -1.4f + i * 0.45f;
            stroke(c, x + 4.5f, baseY - 8, x + 4.5f + std::sin(a) * 7, baseY - 8 - std::cos(a) * 10, 2.2f, p("green", 3 + i % 3));
        }
    }
    void lamp(int cx, int y0, int drop) {
        c.vline(cx, y0, y0 + drop, p("grey", 3));
        c.polygon({{cx - 3.0f, y0 + drop + 0.0f}, {cx + 4.0f, y0 + drop + 0.0f}, {cx + 7.0f, y0 + drop + 6.0f}, {cx - 6.0f, y0 + drop + 6.0f}},
                  p("peach", 6));
        c.hline(cx - 6, cx + 6, y0 + drop + 6, p("peach", 3));
        c.line(cx - 3, y0 + drop, cx - 6, y0 + drop + 5, ink());
        c.line(cx + 3, y0 + drop, cx + 6, y0 + drop + 5, ink());
        c.hline(cx - 3, cx + 3, y0 + drop, ink());
        c.disc(cx + 0.5f, y0 + drop + 7.5f, 2.0f, 1.6f, lit ? p("glow", 5) : p("grey", 8));
    }
    void glowAround(int cx, int cy, int x0, int y0, int w, int h, float radius) {
        // Lamplight: the wall near the lamp one or two shades lighter, dithered at the edge.
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int j = y0; j < y0 + h; ++j)
            for (int i = x0; i < x0 + w; ++i) {
                if (mask.get(i, j) == Keep) continue;
                float dx = (i - cx) / radius, dy = (j - cy) / (radius * 0.8f);
                float q = 1.0f - std::sqrt(dx * dx + dy * dy);
                if (q <= 0) continue;
                int k = static_cast<int>(q * 2.2f * 16.0f + bayer[j & 3][i & 3]) / 16;
                if (k > 0) c.set(i, j, p.shift(c.get(i, j), std::min(k, 2)));
            }
    }
    void switchPlate(int x, int y) {
        c.rect(x, y, 4, 6, p("grey", 12));
        c.frame(x, y, 4, 6, p("grey", 5));
        c.set(x + 1, y + (lit ? 2 : 3), p("grey", 4));
        c.set(x + 2, y + (lit ? 2 : 3), p("grey", 4));
    }
    void socket(int x, int y) {
        c.rect(x, y, 7, 7, p("grey", 12));
        c.frame(x, y, 7, 7, p("grey", 4));
        c.disc(x + 3.5f, y + 3.5f, 2.2f, 2.2f, p("grey", 9));
        c.set(x + 2, y + 3, ink());
        c.set(x + 4, y + 3, ink());
    }
};

// Wallpaper: a base colour with a pattern, by room.
void wallpaper(Painter& P, int x, int y, int w, int h, const std::string& hue, int pattern) {
    const Palette& p = P.p;
    P.c.rect(x, y, w, h, p(hue, 6));
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            bool mark = false;
            switch (pattern) {
            case 1: mark = (i % 8) == 0; break;                                 // stripes
            case 2: mark = (i % 8 == 3 && j % 8 == 3) || (i % 8 == 7 && j % 8 == 7); break;  // dots
            case 3: mark = ((i + j) % 10 == 0) || ((i - j + 1000) % 10 == 0); break;  // diamonds
            case 4: mark = j % 6 == 0 && i % 2 == 0; break;                      // tiles (bath, kitchen)
            default: break;
            }
            if (pattern == 4 && (i % 7 == 0 || j % 6 == 0)) P.c.set(i, j, p(hue, 4));
            else if (mark) P.c.set(i, j, p(hue, 5));
        }
    // The ceiling's shadow.
    P.c.hline(x, x + w - 1, y, p(hue, 3));
    P.c.hline(x, x + w - 1, y + 1, p(hue, 4));
}

void floorStrip(Painter& P, int x, int y, int w, int kind) {
    const Palette& p = P.p;
    // y .. y+9: the floor seen from a little above; figures stand on it.
    for (int j = 0; j < 10; ++j)
        for (int i = x; i < x + w; ++i) {
            std::uint8_t col;
            if (kind == 1) {  // chequered tiles
                bool odd = (((i - x) / 8 + (j < 5 ? 0 : 1)) % 2) == 1;
                col = odd ? p("grey", 6) : p("grey", 12);
            } else if (kind == 2) {  // carpet
                col = ((i + j) % 3 == 0) ? p("rose", 4) : p("rose", 5);
            } else {  // boards
                int board = j / 3;
                bool seam = (j % 3 == 2) || ((i + board * 23) % 29 == 0);
                col = seam ? p("wood", 4) : p("wood", 6 + (board % 2));
            }
            P.c.set(i, y + j, col);
        }
    P.c.hline(x, x + w - 1, y, p("wood", 3));
}

void skirting(Painter& P, int x, int y, int w) {
    P.c.rect(x, y, w, 3, P.p("grey", 12));
    P.c.hline(x, x + w - 1, y + 2, P.p("grey", 8));
}

// ---------------------------------------------------------------------------------------------
// Furniture. Coordinates: x from the left, fy the floor line (where things stand).

void bed(Painter& P, int x, int fy, int w, const std::string& hue) {
    const Palette& p = P.p;
    P.box(x, fy - 22, 5, 22, p("wood", 5));            // headboard
    P.box(x + w - 4, fy - 14, 4, 14, p("wood", 5));    // footboard
    P.box(x + 3, fy - 12, w - 6, 8, p(hue, 6));        // mattress and cover
    P.box(x + 5, fy - 15, 11, 5, p("grey", 13));       // pillow
    P.c.rect(x + 16, fy - 13, w - 22, 2, p(hue, 7));
    for (int i = x + 18; i < x + w - 6; i += 6) P.c.vline(i, fy - 11, fy - 6, p(hue, 4));
    P.c.rect(x + 3, fy - 4, 3, 4, p("wood", 3));
}
void wardrobe(Painter& P, int x, int fy, int w, int h) {
    const Palette& p = P.p;
    P.box(x, fy - h, w, h, p("wood", 6));
    P.c.vline(x + w / 2, fy - h + 2, fy - 3, P.ink());
    P.c.rect(x + w / 2 - 3, fy - h / 2 - 2, 2, 4, p("yellow", 6));
    P.c.rect(x + w / 2 + 2, fy - h / 2 - 2, 2, 4, p("yellow", 6));
}
void nightTable(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 12, 10, 12, p("wood", 5));
    P.c.hline(x + 2, x + 7, fy - 7, P.ink());
    P.box(x + 3, fy - 19, 5, 4, p("peach", 7));  // table lamp shade
    P.c.vline(x + 5, fy - 15, fy - 12, p("grey", 4));
}
void sofa(Painter& P, int x, int fy, int w, const std::string& hue) {
    const Palette& p = P.p;
    P.box(x, fy - 19, w, 11, p(hue, 5));               // back
    P.box(x + 3, fy - 11, w - 6, 7, p(hue, 6));        // seat
    P.box(x - 2, fy - 14, 6, 10, p(hue, 4));           // arm rests
    P.box(x + w - 4, fy - 14, 6, 10, p(hue, 4));
    P.c.vline(x + w / 2, fy - 11, fy - 5, p(hue, 3));
    P.c.rect(x + 1, fy - 4, 2, 4, p("wood", 2));
    P.c.rect(x + w - 3, fy - 4, 2, 4, p("wood", 2));
    P.box(x + 6, fy - 17, 7, 6, p("yellow", 6));       // cushion
}
void tv(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 10, 22, 10, p("wood", 4));           // stand
    P.box(x + 1, fy - 26, 20, 16, p("grey", 4));       // set
    P.c.rect(x + 3, fy - 24, 14, 12, P.lit ? p("teal", 3) : p("grey", 2));
    P.c.set(x + 5, fy - 22, p("grey", 13));
    P.c.vline(x + 18, fy - 23, fy - 14, p("grey", 8));
    P.c.line(x + 7, fy - 26, x + 4, fy - 32, p("grey", 7));  // aerial
    P.c.line(x + 13, fy - 26, x + 16, fy - 32, p("grey", 7));
}
void fridge(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 40, 16, 40, p("grey", 12));
    P.c.hline(x + 1, x + 14, fy - 27, P.ink());
    P.c.vline(x + 13, fy - 37, fy - 31, p("grey", 6));
    P.c.vline(x + 13, fy - 23, fy - 14, p("grey", 6));
    P.c.rect(x + 4, fy - 36, 3, 3, p("red", 5));  // a magnet
    P.c.rect(x + 6, fy - 20, 4, 5, p("grey", 13));  // a note
}
void counter(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.box(x, fy - 16, w, 16, p("aqua", 6));
    P.c.rect(x - 1, fy - 18, w + 2, 3, p("grey", 10));
    P.c.frame(x - 1, fy - 18, w + 2, 3, P.ink());
    for (int i = x + 11; i < x + w - 2; i += 12) P.c.vline(i, fy - 15, fy - 2, P.ink());
    for (int i = x + 5; i < x + w - 2; i += 12) P.c.rect(i, fy - 12, 3, 1, p("grey", 12));
}
void stove(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 17, 16, 17, p("grey", 11));
    P.c.rect(x + 2, fy - 12, 12, 8, p("grey", 3));
    P.c.rect(x + 4, fy - 10, 8, 4, P.lit ? p("orange", 2) : p("grey", 2));
    P.c.hline(x + 2, x + 13, fy - 14, p("grey", 6));
    P.box(x + 3, fy - 23, 10, 6, p("red", 5));  // a pot
    P.c.hline(x + 1, x + 3, fy - 21, P.ink());
}
void table(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 14, w, 3, p("wood", 7));
    P.c.frame(x, fy - 14, w, 3, P.ink());
    P.c.rect(x + 2, fy - 11, 2, 11, p("wood", 4));
    P.c.rect(x + w - 4, fy - 11, 2, 11, p("wood", 4));
    P.c.rect(x + w / 2 - 4, fy - 19, 8, 5, p("grey", 13));  // a jug
    P.c.frame(x + w / 2 - 4, fy - 19, 8, 5, p("aqua", 4));
}
void chair(Painter& P, int x, int fy, bool facingRight) {
    const Palette& p = P.p;
    int bx = facingRight ? x : x + 8;
    P.c.rect(bx, fy - 22, 2, 22, p("wood", 4));
    P.c.rect(x, fy - 10, 10, 2, p("wood", 6));
    P.c.rect(facingRight ? x + 8 : x, fy - 8, 2, 8, p("wood", 4));
}
void bookshelf(Painter& P, int x, int fy, int w, int h) {
    const Palette& p = P.p;
    P.box(x, fy - h, w, h, p("wood", 4));
    static const char* hues[] = {"red", "blue", "green", "yellow", "purple", "teal", "orange"};
    for (int s = fy - h + 3; s < fy - 4; s += 9) {
        P.c.rect(x + 2, s, w - 4, 7, p("wood", 2));
        for (int i = x + 2, k = (s * 3 + x) % 7; i < x + w - 3; i += 3, ++k) {
            int bh = 5 + (k % 3 == 0 ? 1 : 0);
            P.c.rect(i, s + 7 - bh, 2, bh, p(hues[k % 7], 4 + k % 3));
        }
        P.c.hline(x + 1, x + w - 2, s + 7, p("wood", 6));
    }
}
void desk(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 15, w, 3, p("wood", 7));
    P.c.frame(x, fy - 15, w, 3, P.ink());
    P.box(x + w - 12, fy - 12, 11, 12, p("wood", 5));
    P.c.hline(x + w - 10, x + w - 4, fy - 7, P.ink());
    P.c.rect(x + 2, fy - 12, 2, 12, p("wood", 4));
    // A computer of its time: a beige box with a monitor.
    P.box(x + 4, fy - 31, 17, 14, p("peach", 8));
    P.c.rect(x + 6, fy - 29, 13, 10, P.lit ? p("blue", 4) : p("grey", 2));
    P.c.hline(x + 7, x + 13, fy - 27, p("grey", 12));
    P.c.hline(x + 7, x + 11, fy - 25, p("grey", 12));
    P.box(x + 8, fy - 18, 9, 3, p("peach", 7));
}
void bathtub(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.roundRect(x, fy - 14, w, 12, 4, P.ink());
    P.c.roundRect(x + 1, fy - 13, w - 2, 10, 3, p("grey", 13));
    P.c.hline(x + 2, x + w - 3, fy - 12, p("aqua", 7));
    P.c.rect(x + 3, fy - 2, 3, 2, p("yellow", 5));
    P.c.rect(x + w - 6, fy - 2, 3, 2, p("yellow", 5));
    P.c.vline(x + w - 4, fy - 24, fy - 14, p("grey", 8));
    P.c.hline(x + w - 8, x + w - 4, fy - 24, p("grey", 8));
    P.c.rect(x + 6, fy - 17, 6, 3, p("yellow", 7));  // a duck
    P.c.set(x + 11, fy - 18, p("yellow", 7));
    P.c.set(x + 12, fy - 18, p("orange", 4));
}
void toilet(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 24, 10, 9, p("grey", 13));
    P.c.roundRect(x - 1, fy - 14, 14, 6, 2, P.ink());
    P.c.roundRect(x, fy - 13, 12, 4, 2, p("grey", 13));
    P.box(x + 2, fy - 9, 7, 9, p("grey", 12));
}
void basin(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x + 4, fy - 14, 4, 14, p("grey", 12));
    P.c.roundRect(x, fy - 19, 13, 6, 2, P.ink());
    P.c.roundRect(x + 1, fy - 18, 11, 4, 2, p("grey", 13));
    P.c.rect(x + 5, fy - 21, 2, 3, p("grey", 8));
    P.box(x + 1, fy - 37, 11, 13, p("aqua", 9));  // mirror
    P.c.line(x + 3, fy - 34, x + 6, fy - 31, p("grey", 13));
}
void washer(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 22, 18, 22, p("grey", 12));
    P.c.hline(x + 1, x + 16, fy - 18, p("grey", 8));
    P.c.rect(x + 11, fy - 21, 2, 2, P.lit ? p("green", 6) : p("grey", 6));
    P.c.disc(x + 9, fy - 9, 6, 6, P.ink());
    P.c.disc(x + 9, fy - 9, 5, 5, p("aqua", 5));
    P.c.disc(x + 7.5f, fy - 11, 1.5f, 1.5f, p("grey", 13));
}
void basket(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 10, 14, 10, p("wood", 7));
    for (int i = x + 2; i < x + 13; i += 3) P.c.vline(i, fy - 9, fy - 2, p("wood", 5));
    P.c.disc(x + 4, fy - 11, 3, 2, p("blue", 5));
    P.c.disc(x + 9, fy - 12, 3, 2, p("red", 6));
}
void workbench(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 16, w, 4, p("wood", 6));
    P.c.frame(x, fy - 16, w, 4, P.ink());
    P.c.rect(x + 2, fy - 12, 3, 12, p("wood", 3));
    P.c.rect(x + w - 5, fy - 12, 3, 12, p("wood", 3));
    P.c.rect(x + 2, fy - 5, w - 4, 2, p("wood", 4));
    P.box(x, fy - 42, w, 22, p("wood", 8));  // tool board
    for (int i = x + 4; i < x + w - 4; i += 3) P.c.set(i, fy - 39, p("wood", 5));
    P.c.rect(x + 4, fy - 36, 2, 10, p("grey", 8));      // screwdriver
    P.c.rect(x + 4, fy - 27, 2, 3, p("red", 5));
    P.c.rect(x + 10, fy - 36, 8, 3, p("grey", 6));      // hammer
    P.c.rect(x + 13, fy - 33, 2, 8, p("wood", 4));
    P.c.ring(x + 26, fy - 31, 4, 4, p("grey", 7));      // tape
    P.box(x + 6, fy - 21, 12, 5, p("red", 5));          // toolbox
}
void crib(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 20, 2, 20, p("wood", 6));
    P.c.rect(x + w - 2, fy - 20, 2, 20, p("wood", 6));
    P.c.rect(x, fy - 20, w, 2, p("wood", 7));
    P.c.rect(x + 2, fy - 8, w - 4, 3, p("aqua", 8));
    for (int i = x + 4; i < x + w - 2; i += 3) P.c.vline(i, fy - 18, fy - 5, p("wood", 6));
    P.c.rect(x, fy - 5, w, 2, p("wood", 5));
    // A mobile above it.
    P.c.vline(x + w / 2, fy - 40, fy - 33, p("grey", 6));
    P.c.hline(x + w / 2 - 6, x + w / 2 + 6, fy - 33, p("grey", 6));
    P.c.disc(x + w / 2 - 6, fy - 30, 1.5f, 1.5f, p("yellow", 7));
    P.c.disc(x + w / 2, fy - 29, 1.5f, 1.5f, p("red", 6));
    P.c.disc(x + w / 2 + 6, fy - 30, 1.5f, 1.5f, p("blue", 6));
}
void bunkBed(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 44, 3, 44, p("wood", 5));
    P.c.rect(x + w - 3, fy - 44, 3, 44, p("wood", 5));
    P.box(x + 2, fy - 12, w - 4, 7, p("blue", 5));
    P.box(x + 2, fy - 34, w - 4, 7, p("red", 5));
    P.box(x + 4, fy - 15, 8, 4, p("grey", 13));
    P.box(x + 4, fy - 37, 8, 4, p("grey", 13));
    for (int j = fy - 26; j < fy - 12; j += 4) P.c.hline(x + w - 9, x + w - 4, j, p("wood", 4));  // ladder
    P.c.vline(x + w - 9, fy - 27, fy - 12, p("wood", 4));
}
void toys(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 10, 16, 10, p("yellow", 6));      // toy box
    P.c.rect(x + 3, fy - 6, 10, 2, p("red", 5));
    P.c.disc(x + 21, fy - 4, 4, 4, p("red", 5));     // ball
    P.c.hline(x + 18, x + 24, fy - 4, p("grey", 13));
    P.box(x + 28, fy - 6, 6, 6, p("blue", 6));       // blocks
    P.box(x + 31, fy - 12, 6, 6, p("green", 6));
}
void piano(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.box(x, fy - 30, w, 30, p("grey", 2));
    P.c.rect(x + 2, fy - 18, w - 4, 4, p("grey", 13));
    for (int i = x + 3; i < x + w - 3; i += 3) P.c.vline(i, fy - 18, fy - 15, p("grey", 1));
    P.c.rect(x + 2, fy - 29, w - 4, 3, p("grey", 4));
    P.box(x + w / 2 - 5, fy - 36, 10, 7, p("grey", 13));  // sheet music
    P.c.hline(x + w / 2 - 3, x + w / 2 + 3, fy - 33, p("grey", 5));
    P.c.rect(x + 2, fy - 14, 2, 14, p("grey", 3));
    P.c.rect(x + w - 4, fy - 14, 2, 14, p("grey", 3));
}
void guitar(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.c.disc(x + 5, fy - 6, 5, 5, p("orange", 3));
    P.c.disc(x + 5, fy - 13, 4, 4, p("orange", 3));
    P.c.disc(x + 5, fy - 8, 1.6f, 1.6f, P.ink());
    P.c.rect(x + 4, fy - 30, 2, 16, p("wood", 2));
    P.c.rect(x + 3, fy - 33, 4, 4, p("wood", 2));
}
void freezer(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 20, 26, 20, p("grey", 12));
    P.c.hline(x + 2, x + 23, fy - 16, p("grey", 7));
    P.c.rect(x + 10, fy - 18, 6, 1, p("grey", 6));
    // Shelves with jars above.
    P.c.rect(x, fy - 34, 26, 2, p("wood", 6));
    P.c.rect(x, fy - 46, 26, 2, p("wood", 6));
    static const char* hues[] = {"red", "orange", "green", "yellow"};
    for (int i = 0; i < 4; ++i) {
        P.box(x + 1 + i * 6, fy - 41, 5, 7, p(hues[i], 5));
        P.c.rect(x + 1 + i * 6, fy - 42, 5, 1, p("grey", 10));
    }
}
void frontDoor(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 42, 22, 42, p("red", 3));
    P.c.frame(x + 3, fy - 38, 16, 15, p("red", 1));
    P.c.frame(x + 3, fy - 20, 16, 16, p("red", 1));
    P.glass(x + 6, fy - 36, 10, 10);
    P.c.disc(x + 18, fy - 20, 1.5f, 1.5f, p("yellow", 7));
    P.box(x + 5, fy - 2, 13, 2, p("brick", 4));  // mat
}
void coatRack(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.c.rect(x + 4, fy - 40, 2, 40, p("wood", 3));
    P.c.rect(x, fy - 2, 10, 2, p("wood", 3));
    P.c.polygon({{x + 5.0f, fy - 38.0f}, {x + 11.0f, fy - 34.0f}, {x + 12.0f, fy - 18.0f}, {x + 3.0f, fy - 18.0f}}, p("blue", 4));
    P.c.disc(x + 3, fy - 38, 3, 2, p("red", 5));  // hat
    P.box(x + 14, fy - 6, 10, 6, p("wood", 2));   // boots
}
void armchair(Painter& P, int x, int fy, const std::string& hue) {
    const Palette& p = P.p;
    P.box(x + 2, fy - 22, 16, 14, p(hue, 5));
    P.box(x, fy - 12, 22, 8, p(hue, 6));
    P.box(x - 2, fy - 15, 5, 11, p(hue, 4));
    P.box(x + 19, fy - 15, 5, 11, p(hue, 4));
    P.c.rect(x + 1, fy - 4, 2, 4, p("wood", 2));
    P.c.rect(x + 19, fy - 4, 2, 4, p("wood", 2));
}
void aquarium(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 12, 24, 12, p("wood", 4));
    P.box(x, fy - 28, 24, 16, p("aqua", 6));
    P.c.rect(x + 2, fy - 25, 20, 12, p("aqua", 5));
    P.c.rect(x + 2, fy - 15, 20, 2, p("yellow", 5));
    P.c.disc(x + 8, fy - 21, 2.5f, 1.5f, p("orange", 4));
    P.c.set(x + 11, fy - 21, p("orange", 4));
    P.c.disc(x + 16, fy - 18, 2, 1.2f, p("yellow", 7));
    P.c.vline(x + 4, fy - 20, fy - 15, p("green", 5));
    P.c.vline(x + 5, fy - 22, fy - 15, p("green", 4));
}
void floorLamp(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.c.rect(x + 4, fy - 34, 2, 34, p("grey", 4));
    P.c.rect(x + 1, fy - 2, 8, 2, p("grey", 4));
    P.c.polygon({{x + 2.0f, fy - 42.0f}, {x + 8.0f, fy - 42.0f}, {x + 10.0f, fy - 33.0f}, {x + 0.0f, fy - 33.0f}}, p("yellow", 6));
    P.c.hline(x, x + 10, fy - 33, p("yellow", 4));
}
void clockOnWall(Painter& P, int cx, int cy) {
    const Palette& p = P.p;
    P.c.disc(cx, cy, 5, 5, P.ink());
    P.c.disc(cx, cy, 4, 4, p("grey", 13));
    P.c.vline(static_cast<int>(cx), static_cast<int>(cy) - 3, static_cast<int>(cy), P.ink());
    P.c.hline(static_cast<int>(cx), static_cast<int>(cx) + 2, static_cast<int>(cy), P.ink());
}
void rug(Painter& P, int x, int fy, int w, const std::string& hue) {
    const Palette& p = P.p;
    for (int j = 0; j < 6; ++j) {
        int inset = (6 - j) / 2;
        P.c.hline(x + inset, x + w - inset, fy - 7 + j, (j == 1 || j == 4) ? p(hue, 7) : p(hue, 4));
    }
}
void poster(Painter& P, int x, int y, const std::string& hue) {
    const Palette& p = P.p;
    P.box(x, y, 14, 18, p(hue, 7));
    P.c.disc(x + 7, y + 7, 4, 4, p("yellow", 7));
    P.c.polygon({{x + 2.0f, y + 16.0f}, {x + 7.0f, y + 10.0f}, {x + 12.0f, y + 16.0f}}, p("green", 4));
}

// ---------------------------------------------------------------------------------------------

struct RoomStyle {
    const char* hue;
    int pattern;
    int floor;  // 0 boards, 1 tiles, 2 carpet
    int window; // x offset of the window from the room's left edge, -1 for none
    int windowW;
    const char* curtain;
    int lampDx;  // the ceiling lamp's x from the room's left edge
    std::function<void(Painter&, int x0, int fy)> furnish;
};

void drawRoom(Painter& P, int floor, int side, const RoomStyle& s) {
    Room r = roomRect(floor, side);
    int y0 = top(floor);
    int fy = y0 + 47;  // the line where furniture stands
    wallpaper(P, r.x, y0, r.w, 44, s.hue, s.pattern);
    skirting(P, r.x, y0 + 44, r.w);
    floorStrip(P, r.x, y0 + 47, r.w, s.floor);
    if (s.window >= 0) P.window(r.x + s.window, y0 + 10, s.windowW, 20, s.curtain);
    // The switch by the door the hero reaches for.
    // On the odd floors the right room's far end is Fiddler's place: its switch stays out of it.
    int sx = side == 0 ? r.x + 53 : floor % 2 ? r.x + 44 : r.x + r.w - 62;
    if (s.window >= 0 && sx + 10 > r.x + s.window && sx < r.x + s.window + s.windowW + 8) sx = r.x + s.window - 13;
    P.switchPlate(sx, y0 + 23);
    s.furnish(P, r.x, fy + 2);
    int lampX = r.x + s.lampDx;
    P.lamp(lampX, y0, 4);
    if (P.lit) P.glowAround(lampX, y0 + 12, r.x, y0, r.w, 57, r.w * 0.55f + 14);
}

void drawStairwell(Painter& P, int floor) {
    const Palette& p = P.p;
    int y0 = top(floor);
    P.c.rect(3, y0, 64, 57, p("stone", 5));
    for (int j = y0 + 2; j < y0 + 47; j += 6)
        for (int i = 3 + ((j / 6) % 2) * 6; i < 67; i += 12) P.c.hline(i, i + 10, j, p("stone", 4));  // blocks
    P.c.hline(3, 66, y0, p("stone", 2));
    // A flight of stairs rising to the right, to the floor above.
    for (int s = 0; s < 8; ++s) {
        int sx = 8 + s * 7, sy = y0 + 47 - s * 6;
        P.c.rect(sx, sy, 59 - s * 7 + 0, 6, p("wood", 5));
        P.c.hline(sx, 66, sy, p("wood", 8));
        P.c.vline(sx, sy, sy + 5, p("wood", 3));
    }
    // Handrail.
    P.c.line(8, y0 + 36, 64, y0 - 6, p("wood", 2));
    P.c.line(8, y0 + 37, 64, y0 - 5, p("wood", 3));
    for (int s = 0; s < 8; s += 2) P.c.vline(10 + s * 7, y0 + 47 - s * 6 - 10 + 0, y0 + 47 - s * 6, p("wood", 3));
    // The landing where the hero waits, and the floor number.
    floorStrip(P, 3, y0 + 47, 64, 0);
    P.c.rect(44, y0 + 6, 13, 13, p("grey", 13));
    P.c.frame(44, y0 + 6, 13, 13, P.ink());
    // A small stairwell light that is always on.
    P.c.disc(9, y0 + 8, 3, 2, p("glow", 4));
    P.c.hline(6, 12, y0 + 6, p("grey", 5));
}

}  // namespace

Canvas drawHouse(const ArtContext& a, bool lit) {
    const Palette& p = a.play;
    Canvas c(kW, kH, p("stone", 3));
    Canvas mask(kW, kH, Darken);
    Painter P{p, c, mask, lit, {}};

    static const RoomStyle styles[7][2] = {
        {{"aqua", 4, 1, 46, 16, "", 34, [](Painter& P, int x, int fy) {
              basin(P, x + 16, fy);
              toilet(P, x + 31, fy);
              bathtub(P, x + 45, fy, 30);
          }},
         {"lilac", 2, 2, 40, 30, "rose", 90, [](Painter& P, int x, int fy) {
              wardrobe(P, x + 8, fy, 26, 38);
              nightTable(P, x + 102, fy);
              bed(P, x + 114, fy, 52, "lilac");
          }}},
        {{"cream", 4, 1, 92, 26, "red", 50, [](Painter& P, int x, int fy) {
              fridge(P, x + 20, fy);
              counter(P, x + 38, fy, 40);
              stove(P, x + 80, fy);
              counter(P, x + 97, fy, 26);
              clockOnWall(P, x + 70, fy - 36);
          }},
         {"mint", 1, 1, 6, 20, "", 36, [](Painter& P, int x, int fy) {
              washer(P, x + 4, fy);
              basket(P, x + 26, fy);
              P.c.rect(x + 4, fy - 36, 38, 1, P.p("grey", 5));  // washing line
              P.c.rect(x + 8, fy - 35, 6, 8, P.p("blue", 6));
              P.c.rect(x + 20, fy - 35, 8, 6, P.p("red", 6));
              P.c.rect(x + 32, fy - 35, 5, 9, P.p("yellow", 7));
              P.socket(x + 79, fy - 21);
          }}},
        {{"peach", 1, 0, -1, 0, "", 50, [](Painter& P, int x, int fy) {
              bookshelf(P, x + 18, fy, 16, 40);
              desk(P, x + 40, fy, 32);
              chair(P, x + 50, fy, false);
          }},
         {"cream", 3, 0, 96, 30, "green", 40, [](Painter& P, int x, int fy) {
              P.picture(x + 50, fy - 42, 20, 14, "aqua");
              rug(P, x + 30, fy + 6, 80, "red");
              sofa(P, x + 20, fy, 58, "green");
              P.plant(x + 100, fy);
              tv(P, x + 140, fy);
          }}},
        {{"rose", 2, 0, 20, 30, "lilac", 69, [](Painter& P, int x, int fy) {
              bookshelf(P, x + 104, fy, 28, 30);
              table(P, x + 40, fy, 40);
              chair(P, x + 30, fy, true);
              chair(P, x + 82, fy, false);
          }},
         {"stone", 0, 0, -1, 0, "", 36, [](Painter& P, int x, int fy) {
              workbench(P, x + 4, fy, 40);
              P.socket(x + 79, fy - 21);
          }}},
        {{"aqua", 2, 2, -1, 0, "", 24, [](Painter& P, int x, int fy) {
              crib(P, x + 40, fy, 26);
              P.c.disc(x + 30, fy - 30, 5, 5, P.p("yellow", 8));  // a moon lamp
          }},
         {"mint", 2, 2, 96, 26, "yellow", 70, [](Painter& P, int x, int fy) {
              bunkBed(P, x + 10, fy, 34);
              poster(P, x + 150, fy - 42, "aqua");
              toys(P, x + 112, fy);
              rug(P, x + 48, fy + 6, 50, "blue");
          }}},
        {{"lilac", 1, 0, 94, 26, "purple", 69, [](Painter& P, int x, int fy) {
              piano(P, x + 22, fy, 40);
              guitar(P, x + 70, fy);
              bookshelf(P, x + 126, fy, 10, 40);
              P.c.rect(x + 37, fy - 11, 10, 3, P.p("wood", 3));  // stool
          }},
         {"peach", 0, 1, -1, 0, "", 36, [](Painter& P, int x, int fy) {
              freezer(P, x + 6, fy);
              P.socket(x + 79, fy - 21);
          }}},
        {{"cream", 1, 0, -1, 0, "", 62, [](Painter& P, int x, int fy) {
              frontDoor(P, x + 18, fy);
              coatRack(P, x + 42, fy);
          }},
         {"rose", 3, 0, 30, 30, "blue", 90, [](Painter& P, int x, int fy) {
              floorLamp(P, x + 6, fy);
              armchair(P, x + 68, fy, "blue");
              aquarium(P, x + 104, fy);
              tv(P, x + 140, fy);
          }}},
    };

    for (int f = 0; f < 7; ++f) {
        drawStairwell(P, f);
        for (int s = 0; s < 2; ++s) drawRoom(P, f, s, styles[f][s]);
        // Walls between the rooms, and the slab below the floor.
        bool even = f % 2 == 0;
        int y0 = top(f);
        auto wall = [&](int x, int w) {
            c.rect(x, y0, w, 57, p("stone", 6));
            c.vline(x, y0, y0 + 56, p("stone", 3));
            c.vline(x + w - 1, y0, y0 + 56, p("stone", 3));
        };
        wall(67, 4);
        if (even) {
            wall(147, 4);
            wall(331, 1);
        } else {
            wall(209, 2);
            wall(328, 4);
        }
        wall(0, 3);
        if (f < 6) {
            c.rect(0, y0 + 57, kW, 3, p("stone", 4));
            c.hline(0, kW - 1, y0 + 57, p("stone", 6));
            c.hline(0, kW - 1, y0 + 59, p("stone", 1));
        }
        // Floor number on the stairwell's plaque.
        std::string n(1, static_cast<char>('7' - f));
        drawText(c, a.font, 47, y0 + 5, n, p("blue", 3));
    }

    // The status bar: a panel with recesses for the seconds, the lives, the score and the bar.
    c.gradient(0, 417, kW, 23, {p("wood", 6), p("wood", 5), p("wood", 4), p("wood", 3)});
    c.hline(0, kW - 1, 417, p("wood", 8));
    c.hline(0, kW - 1, 418, p("wood", 7));
    c.hline(0, kW - 1, 439, p("wood", 1));
    auto recess = [&](int x, int y, int w, int h) {
        c.rect(x, y, w, h, p("night", 1));
        c.hline(x, x + w - 1, y, p("wood", 1));
        c.vline(x, y, y + h - 1, p("wood", 1));
        c.hline(x, x + w - 1, y + h - 1, p("wood", 9));
        c.vline(x + w - 1, y, y + h - 1, p("wood", 9));
    };
    recess(56, 421, 22, 14);   // seconds: digits at 59-74, 423-432
    recess(90, 418, 48, 21);   // lives: bulbs from 93, 419-438
    recess(150, 421, 58, 14);  // score: digits end at 205
    recess(221, 420, 101, 16); // energy bar at 223-319, 422-433
    // Icons: a clock for the seconds, a star for the score, a bolt for the energy.
    c.disc(44.5f, 428, 6, 6, p("ink", 0));
    c.disc(44.5f, 428, 5, 5, p("grey", 13));
    c.vline(44, 424, 428, p("ink", 0));
    c.hline(44, 47, 428, p("ink", 0));
    c.polygon({{144, 421}, {146, 426}, {150, 426}, {147, 429}, {148, 434}, {144, 431}, {140, 434}, {141, 429}, {138, 426}, {142, 426}},
              p("yellow", 7));
    c.polygon({{216, 420}, {211, 429}, {215, 429}, {212, 436}, {219, 426}, {215, 426}, {218, 420}}, p("yellow", 7));
    c.line(216, 420, 211, 429, p("orange", 2));

    // The stairwell is lit only by a small night light on each landing, the same in both pictures.
    {
        std::array<std::uint8_t, 256> dim{};
        for (int i = 0; i < 256; ++i) {
            Rgb col = p.colours()[i];
            dim[i] = p.nearest({static_cast<std::uint8_t>(col.r * 0.5f), static_cast<std::uint8_t>(col.g * 0.52f),
                                static_cast<std::uint8_t>(std::min(255.0f, col.b * 0.62f + 8))});
        }
        for (int f = 0; f < 7; ++f)
            for (int j = top(f); j < top(f) + 57; ++j)
                for (int i = 3; i < 67; ++i) {
                    float dx = (i - 9.0f) / 30.0f, dy = (j - top(f) - 8.0f) / 40.0f;
                    float q = dx * dx + dy * dy;
                    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
                    if (q * 16.0f > bayer[j & 3][i & 3] + 2.0f) c.set(i, j, dim[c.get(i, j)]);
                }
    }

    if (!lit) {
        // Lights off: every room's pixels sink into the night, the view through the windows stays.
        std::array<std::uint8_t, 256> dark{};
        for (int i = 0; i < 256; ++i) {
            Rgb col = p.colours()[i];
            Rgb d{static_cast<std::uint8_t>(col.r * 0.26f), static_cast<std::uint8_t>(col.g * 0.29f),
                  static_cast<std::uint8_t>(std::min(255.0f, col.b * 0.42f + 16))};
            dark[i] = p.nearest(d);
        }
        // Only the sky itself stays: whatever was painted over a window (a washing line) sinks too.
        std::array<bool, 256> sky{};
        for (auto i : p.ramp("sky")) sky[i] = true;
        for (auto i : p.ramp("star")) sky[i] = true;
        for (int f = 0; f < 7; ++f)
            for (int s = 0; s < 2; ++s) {
                Room r = roomRect(f, s);
                for (int j = top(f); j < top(f) + 57; ++j)
                    for (int i = r.x; i < r.x + r.w; ++i)
                        if (mask.get(i, j) != Keep || !sky[c.get(i, j)]) c.set(i, j, dark[c.get(i, j)]);
            }
        auto inRoom = [](int x, int y) {
            int f = y / 60;
            if (f > 6 || y - 60 * f > 56) return false;
            for (int side = 0; side < 2; ++side) {
                Room r = roomRect(f, side);
                if (x >= r.x && x < r.x + r.w) return true;
            }
            return false;
        };
        // Moonlight falls through each window onto the wall below it and the floor, a shade lighter.
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (const auto& w : P.windows) {
            int floorBottom = (w.y / 60) * 60 + 56;
            Canvas beam(kW, kH);
            float x0 = w.x, x1 = w.x + w.w, y0 = w.y + w.h + 4.0f, y1 = floorBottom + 1.0f;
            beam.polygon({{x0, y0}, {x1, y0}, {x1 - 10, y1}, {x0 - 16, y1}}, 1);
            for (int j = static_cast<int>(y0); j <= floorBottom; ++j)
                for (int i = static_cast<int>(x0) - 17; i <= static_cast<int>(x1); ++i) {
                    if (beam.get(i, j) != 1 || mask.get(i, j) == Keep || !inRoom(i, j)) continue;
                    float fade = (j - y0) / (y1 - y0);
                    if (bayer[j & 3][i & 3] < 12 - fade * 6) c.set(i, j, p.shift(c.get(i, j), 1));
                }
        }
    }
    return c;
}

Canvas houseDark(const ArtContext& a) { return drawHouse(a, false); }
Canvas houseLit(const ArtContext& a) { return drawHouse(a, true); }

}  // namespace resgen
