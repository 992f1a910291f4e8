// The house: a cut-away of seven floors, drawn once lit and once dark from the same geometry.
#include <array>
#include <cmath>
#include <vector>

#include "art.h"
#include "furniture.h"
#include "house_plan.h"
#include "painter.h"

namespace resgen {
namespace {

using namespace house;

struct Room {
    int x, w;
};
Room roomRect(int floor, int side) {
    bool even = floor % 2 == 0;
    if (side == 0) return even ? Room{71, 76} : Room{71, 138};
    return even ? Room{151, 180} : Room{211, 117};
}
int top(int floor) { return 60 * floor; }

// ---------------------------------------------------------------------------------------------

void drawRoom(Painter& P, int floor, int side, const RoomPlan& s) {
    Room r = roomRect(floor, side);
    int y0 = top(floor);
    int fy = y0 + 49;  // the line where furniture stands
    wallpaper(P, r.x, y0, r.w, 44, s.wall, static_cast<int>(s.pattern));
    skirting(P, r.x, y0 + 44, r.w);
    floorStrip(P, r.x, y0 + 47, r.w, static_cast<int>(s.floor));
    if (s.windowX >= 0) P.window(r.x + s.windowX, y0 + 10, s.windowW, 20, s.curtain);
    // The switch by the door the hero reaches for.
    // On the odd floors the right room's far end is Fiddler's place: its switch stays out of it.
    int sx = side == 0 ? r.x + 49 : floor % 2 ? r.x + 44 : r.x + r.w - 62;
    if (s.windowX >= 0 && sx + 10 > r.x + s.windowX && sx < r.x + s.windowX + s.windowW + 8)
        sx = r.x + s.windowX - 13;
    P.switchPlate(sx, y0 + 23);
    for (const auto& placed : s.pieces) {
        Piece at = placed.piece;
        at.x += r.x;
        at.y += fy;
        placed.kind->draw(P, at);
    }
    int lampX = r.x + s.lampX;
    P.lamp(lampX, y0, 4);
    if (P.lit) P.glowAround(lampX, y0 + 12, r.x, y0, r.w, 57, static_cast<float>(r.w) * 0.55f + 14);
}

void drawStairwell(Painter& P, int floor) {
    const Palette& p = P.p;
    int y0 = top(floor);
    P.c.rect(3, y0, 64, 57, p("stone", 5));
    for (int j = y0 + 2; j < y0 + 47; j += 6)
        for (int i = 3 + ((j / 6) % 2) * 6; i < 67; i += 12)
            P.c.hline(i, i + 10, j, p("stone", 4));  // blocks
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
    for (int s = 0; s < 8; s += 2)
        P.c.vline(10 + s * 7, y0 + 47 - s * 6 - 10 + 0, y0 + 47 - s * 6, p("wood", 3));
    // The landing where the hero waits, and the floor number.
    floorStrip(P, 3, y0 + 47, 64, 0);
    P.c.rect(44, y0 + 6, 13, 13, p("grey", 13));
    P.c.frame(44, y0 + 6, 13, 13, P.ink());
    // A small stairwell light that is always on.
    P.c.disc(9, static_cast<float>(y0 + 8), 3, 2, p("glow", 4));
    P.c.hline(6, 12, y0 + 6, p("grey", 5));
}

}  // namespace

Canvas drawHouse(const ArtContext& a, bool lit) {
    const Palette& p = a.play;
    Canvas c(screenWidth, screenHeight, p("stone", 3));
    Canvas mask(screenWidth, screenHeight, Darken);
    Painter P{p, c, mask, lit, {}};

    for (int f = 0; f < 7; ++f) {
        drawStairwell(P, f);
        for (int s = 0; s < 2; ++s)
            drawRoom(P, f, s, a.housePlan->rooms[static_cast<std::size_t>(f)][static_cast<std::size_t>(s)]);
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
            c.rect(0, y0 + 57, screenWidth, 3, p("stone", 4));
            c.hline(0, screenWidth - 1, y0 + 57, p("stone", 6));
            c.hline(0, screenWidth - 1, y0 + 59, p("stone", 1));
        }
        // Floor number on the stairwell's plaque.
        std::string n(1, static_cast<char>('7' - f));
        drawText(c, a.font, 47, y0 + 5, n, p("blue", 3));
    }

    // The status bar: a panel with recesses for the seconds, the lives, the score and the bar.
    c.gradient(0, 417, screenWidth, 23, {p("wood", 6), p("wood", 5), p("wood", 4), p("wood", 3)});
    c.hline(0, screenWidth - 1, 417, p("wood", 8));
    c.hline(0, screenWidth - 1, 418, p("wood", 7));
    c.hline(0, screenWidth - 1, 439, p("wood", 1));
    auto recess = [&](int x, int y, int w, int h) {
        c.rect(x, y, w, h, p("night", 1));
        c.hline(x, x + w - 1, y, p("wood", 1));
        c.vline(x, y, y + h - 1, p("wood", 1));
        c.hline(x, x + w - 1, y + h - 1, p("wood", 9));
        c.vline(x + w - 1, y, y + h - 1, p("wood", 9));
    };
    recess(56, 421, 22, 14);    // seconds: digits at 59-74, 423-432
    recess(90, 418, 48, 21);    // lives: bulbs from 93, 419-438
    recess(150, 421, 58, 14);   // score: digits end at 205
    recess(221, 420, 101, 16);  // energy bar at 223-319, 422-433
    // Icons: a clock for the seconds, a star for the score, a bolt for the energy.
    c.disc(44.5f, 428, 6, 6, p("ink", 0));
    c.disc(44.5f, 428, 5, 5, p("grey", 13));
    c.vline(44, 424, 428, p("ink", 0));
    c.hline(44, 47, 428, p("ink", 0));
    c.polygon({{144, 421},
               {146, 426},
               {150, 426},
               {147, 429},
               {148, 434},
               {144, 431},
               {140, 434},
               {141, 429},
               {138, 426},
               {142, 426}},
              p("yellow", 7));
    c.polygon({{216, 420}, {211, 429}, {215, 429}, {212, 436}, {219, 426}, {215, 426}, {218, 420}},
              p("yellow", 7));
    c.line(216, 420, 211, 429, p("orange", 2));

    // The stairwell is lit only by a small night light on each landing, the same in both pictures.
    {
        std::array<std::uint8_t, 256> dim{};
        for (std::size_t i = 0; i < dim.size(); ++i) {
            Rgb col = p.colours()[i];
            dim[i] =
                p.nearest({static_cast<std::uint8_t>(col.r * 0.5f), static_cast<std::uint8_t>(col.g * 0.52f),
                           static_cast<std::uint8_t>(std::min(255.0f, col.b * 0.62f + 8))});
        }
        for (int f = 0; f < 7; ++f)
            for (int j = top(f); j < top(f) + 57; ++j)
                for (int i = 3; i < 67; ++i) {
                    float dx = (static_cast<float>(i) - 9.0f) / 30.0f,
                          dy = (static_cast<float>(j - top(f)) - 8.0f) / 40.0f;
                    float q = dx * dx + dy * dy;
                    static const int bayer[4][4] = {
                        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
                    if (q * 16.0f > static_cast<float>(bayer[j & 3][i & 3]) + 2.0f)
                        c.set(i, j, dim[c.get(i, j)]);
                }
    }

    if (!lit) {
        // Lights off: every room's pixels sink into the night, the view through the windows stays.
        std::array<std::uint8_t, 256> dark{};
        for (std::size_t i = 0; i < dark.size(); ++i) {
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
            Canvas beam(screenWidth, screenHeight);
            float x0 = static_cast<float>(w.x), x1 = static_cast<float>(w.x + w.w),
                  y0 = static_cast<float>(w.y + w.h) + 4.0f, y1 = static_cast<float>(floorBottom) + 1.0f;
            beam.polygon({{x0, y0}, {x1, y0}, {x1 - 10, y1}, {x0 - 16, y1}}, 1);
            for (int j = static_cast<int>(y0); j <= floorBottom; ++j)
                for (int i = static_cast<int>(x0) - 17; i <= static_cast<int>(x1); ++i) {
                    if (beam.get(i, j) != 1 || mask.get(i, j) == Keep || !inRoom(i, j)) continue;
                    float fade = (static_cast<float>(j) - y0) / (y1 - y0);
                    if (static_cast<float>(bayer[j & 3][i & 3]) < 12 - fade * 6)
                        c.set(i, j, p.shift(c.get(i, j), 1));
                }
        }
    }
    return c;
}

Canvas houseDark(const ArtContext& a) { return drawHouse(a, false); }
Canvas houseLit(const ArtContext& a) { return drawHouse(a, true); }

}  // namespace resgen
