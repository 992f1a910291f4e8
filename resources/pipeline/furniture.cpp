// Furniture of the fourteen rooms, in lamplight colours: the dark house darkens them afterwards.
#include "furniture.h"

#include "house_plan.h"

#include <cmath>

namespace resgen::house {

// Wallpaper: a base colour with a pattern, by room.
void wallpaper(Painter& P, int x, int y, int w, int h, const std::string& hue, int pattern) {
    const Palette& p = P.p;
    // Lays the base coat in step 6 of the ramp, so the loop below only has to touch the pixels
    // that belong to the pattern. A pattern number without a case leaves the wall plain.
    P.c.rect(x, y, w, h, p(hue, 6));
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            // The tests use canvas coordinates, not offsets from x and y. Two neighbouring walls
            // with the same pattern therefore join without a break, and moving a wall changes
            // where its pattern starts.
            bool mark = false;
            switch (pattern) {
            case 1: mark = (i % 8) == 0; break;                                              // stripes
            case 2: mark = (i % 8 == 3 && j % 8 == 3) || (i % 8 == 7 && j % 8 == 7); break;  // dots
            // Two families of diagonals ten pixels apart cross to form the diamonds. Adding 1000,
            // a multiple of 10, does not move the hits: i = 3, j = 13 gives 990, which still
            // divides evenly.
            case 3: mark = ((i + j) % 10 == 0) || ((i - j + 1000) % 10 == 0); break;         // diamonds
            case 4: mark = j % 6 == 0 && i % 2 == 0; break;  // tiles (bath, kitchen)
            default: break;
            }
            // Tile joints make a grid with a column every 7 pixels and a row every 6. They are
            // tested before the general mark and use step 4, so they stand out more than the step
            // 5 of the other patterns.
            if (pattern == 4 && (i % 7 == 0 || j % 6 == 0))
                P.c.set(i, j, p(hue, 4));
            else if (mark)
                P.c.set(i, j, p(hue, 5));
        }
    // The ceiling's shadow.
    P.c.hline(x, x + w - 1, y, p(hue, 3));
    // Together with the row above, this fades from step 3 through 4 to the wall's own 6. Both rows
    // come after the pattern, which would otherwise show through the shadow.
    P.c.hline(x, x + w - 1, y + 1, p(hue, 4));
}

// Picks a colour for each pixel of the ten rows by kind; a kind other than 1 or 2 gives boards.
// The closing line then covers row y for all kinds, so only nine rows of the chosen floor remain
// visible.
void floorStrip(Painter& P, int x, int y, int w, int kind) {
    const Palette& p = P.p;
    // y .. y+9: the floor seen from a little above; figures stand on it.
    for (int j = 0; j < 10; ++j)
        for (int i = x; i < x + w; ++i) {
            std::uint8_t col;
            if (kind == 1) {  // chequered tiles
                // Tiles are 8 wide and 5 high, counted from the left end of the strip, and the
                // lower row is shifted by one tile. For i - x = 10 and j = 6 the sum is 1 + 1 = 2,
                // which is even, so the pixel is light.
                bool odd = (((i - x) / 8 + (j < 5 ? 0 : 1)) % 2) == 1;
                col = odd ? p("grey", 6) : p("grey", 12);
            } else if (kind == 2) {  // carpet
                // Every third diagonal is one step darker, which gives a woven look without any
                // stored texture.
                col = ((i + j) % 3 == 0) ? p("rose", 4) : p("rose", 5);
            } else {  // boards
                int board = j / 3;
                // Each board is three rows high and its last row is the seam. The end joints
                // repeat every 29 pixels, and the factor 23 moves them 6 to the right per board: i
                // = 0 for board 0, 6 for board 1, 12 for board 2. Without it the joints would line
                // up.
                bool seam = (j % 3 == 2) || ((i + board * 23) % 29 == 0);
                // Boards alternate between steps 6 and 7, so neighbours differ even where no seam
                // separates them.
                col = seam ? p("wood", 4) : p("wood", 6 + (board % 2));
            }
            P.c.set(i, y + j, col);
        }
    P.c.hline(x, x + w - 1, y, p("wood", 3));
}

// Three rows going down from y, the last one darker to set the board off from what lies below.
void skirting(Painter& P, int x, int y, int w) {
    P.c.rect(x, y, w, 3, P.p("grey", 12));
    P.c.hline(x, x + w - 1, y + 2, P.p("grey", 8));
}

// ---------------------------------------------------------------------------------------------
// Furniture. Coordinates: x from the left, fy the floor line (where things stand).

void bed(Painter& P, int x, int fy, int w, const std::string& hue) {
    const Palette& p = P.p;
    // A piece of height h starts at fy - h, so its last row is fy - 1 and fy itself is the first
    // row below it. The other floor-standing pieces follow the same rule.
    P.box(x, fy - 22, 5, 22, p("wood", 5));          // headboard
    P.box(x + w - 4, fy - 14, 4, 14, p("wood", 5));  // footboard
    P.box(x + 3, fy - 12, w - 6, 8, p(hue, 6));      // mattress and cover
    P.box(x + 5, fy - 15, 11, 5, p("grey", 13));     // pillow
    // The turned-down edge of the cover begins where the pillow ends, at x + 16. Its width is w -
    // 22, so w has to be larger than 22.
    P.c.rect(x + 16, fy - 13, w - 22, 2, p(hue, 7));
    for (int i = x + 18; i < x + w - 6; i += 6) P.c.vline(i, fy - 11, fy - 6, p(hue, 4));
    // The mattress ends four rows above the floor, and this leg fills the gap at the head end. At
    // the other end the footboard reaches the floor itself.
    P.c.rect(x + 3, fy - 4, 3, 4, p("wood", 3));
}
void wardrobe(Painter& P, int x, int fy, int w, int h) {
    const Palette& p = P.p;
    P.box(x, fy - h, w, h, p("wood", 6));
    // The dark line splits the front into two doors. The handles sit at the same distance on
    // either side of it, at half the height.
    P.c.vline(x + w / 2, fy - h + 2, fy - 3, P.ink());
    P.c.rect(x + w / 2 - 3, fy - h / 2 - 2, 2, 4, p("yellow", 6));
    P.c.rect(x + w / 2 + 2, fy - h / 2 - 2, 2, 4, p("yellow", 6));
}
void nightTable(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 12, 10, 12, p("wood", 5));
    P.c.hline(x + 2, x + 7, fy - 7, P.ink());
    P.box(x + 3, fy - 19, 5, 4, p("peach", 7));  // table lamp shade
    // The stem runs from just under the shade down to fy - 12, the top row of the table, so the
    // lamp does not float.
    P.c.vline(x + 5, fy - 15, fy - 12, p("grey", 4));
}
void sofa(Painter& P, int x, int fy, int w, const std::string& hue) {
    const Palette& p = P.p;
    P.box(x, fy - 19, w, 11, p(hue, 5));         // back
    P.box(x + 3, fy - 11, w - 6, 7, p(hue, 6));  // seat
    // The arm rests are drawn after back and seat to cover their ends. Each sticks out two pixels,
    // so the sofa takes up w + 4 pixels, from x - 2 to x + w + 1; leave room for that when placing
    // it.
    P.box(x - 2, fy - 14, 6, 10, p(hue, 4));     // arm rests
    P.box(x + w - 4, fy - 14, 6, 10, p(hue, 4));
    P.c.vline(x + w / 2, fy - 11, fy - 5, p(hue, 3));
    P.c.rect(x + 1, fy - 4, 2, 4, p("wood", 2));
    P.c.rect(x + w - 3, fy - 4, 2, 4, p("wood", 2));
    // Drawn after the back so that it lies in front of it; its last row, fy - 12, is just above
    // the seat.
    P.box(x + 6, fy - 17, 7, 6, p("yellow", 6));  // cushion
}
void tv(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 10, 22, 10, p("wood", 4));      // stand
    P.box(x + 1, fy - 26, 20, 16, p("grey", 4));  // set
    // The painter's lit flag decides whether the screen glows. The stove, the desk and the washer
    // use the same flag, so a room needs two drawings to show both states.
    P.c.rect(x + 3, fy - 24, 14, 12, P.lit ? p("teal", 3) : p("grey", 2));
    P.c.set(x + 5, fy - 22, p("grey", 13));
    P.c.vline(x + 18, fy - 23, fy - 14, p("grey", 8));
    P.c.line(x + 7, fy - 26, x + 4, fy - 32, p("grey", 7));  // aerial
    P.c.line(x + 13, fy - 26, x + 16, fy - 32, p("grey", 7));
}
void fridge(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 40, 16, 40, p("grey", 12));
    // Divides the front into a short upper door and a tall lower one; the two handles below are
    // placed to match, one per door.
    P.c.hline(x + 1, x + 14, fy - 27, P.ink());
    P.c.vline(x + 13, fy - 37, fy - 31, p("grey", 6));
    P.c.vline(x + 13, fy - 23, fy - 14, p("grey", 6));
    P.c.rect(x + 4, fy - 36, 3, 3, p("red", 5));    // a magnet
    P.c.rect(x + 6, fy - 20, 4, 5, p("grey", 13));  // a note
}
void counter(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.box(x, fy - 16, w, 16, p("aqua", 6));
    // The worktop overhangs the cupboard by one pixel on each side and covers its top row. The
    // frame takes the outer rows of the three, leaving a single row of grey visible.
    P.c.rect(x - 1, fy - 18, w + 2, 3, p("grey", 10));
    P.c.frame(x - 1, fy - 18, w + 2, 3, P.ink());
    // Seams and handles both repeat every 12 pixels, with the handles starting 6 earlier so that
    // each sits mid-door. For w = 36 the seams fall at 11 and 23 and the handles at 5, 17 and 29:
    // three doors.
    for (int i = x + 11; i < x + w - 2; i += 12) P.c.vline(i, fy - 15, fy - 2, P.ink());
    for (int i = x + 5; i < x + w - 2; i += 12) P.c.rect(i, fy - 12, 3, 1, p("grey", 12));
}
void stove(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 17, 16, 17, p("grey", 11));
    P.c.rect(x + 2, fy - 12, 12, 8, p("grey", 3));
    // The oven window glows only while the painter is lit; otherwise it is nearly as dark as the
    // door around it.
    P.c.rect(x + 4, fy - 10, 8, 4, P.lit ? p("orange", 2) : p("grey", 2));
    P.c.hline(x + 2, x + 13, fy - 14, p("grey", 6));
    P.box(x + 3, fy - 23, 10, 6, p("red", 5));  // a pot
    P.c.hline(x + 1, x + 3, fy - 21, P.ink());
}
void table(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 14, w, 3, p("wood", 7));
    // The top is three rows high, so the frame leaves one row of wood between two dark ones.
    P.c.frame(x, fy - 14, w, 3, P.ink());
    P.c.rect(x + 2, fy - 11, 2, 11, p("wood", 4));
    P.c.rect(x + w - 4, fy - 11, 2, 11, p("wood", 4));
    P.c.rect(x + w / 2 - 4, fy - 19, 8, 5, p("grey", 13));  // a jug
    P.c.frame(x + w / 2 - 4, fy - 19, 8, 5, p("aqua", 4));
}
void chair(Painter& P, int x, int fy, bool facingRight) {
    const Palette& p = P.p;
    // The backrest stands on the side away from the facing direction: at x when facing right, at x
    // + 8 otherwise. It runs down to the floor and doubles as the rear leg, which is why only a
    // front leg is added below.
    int bx = facingRight ? x : x + 8;
    P.c.rect(bx, fy - 22, 2, 22, p("wood", 4));
    P.c.rect(x, fy - 10, 10, 2, p("wood", 6));
    P.c.rect(facingRight ? x + 8 : x, fy - 8, 2, 8, p("wood", 4));
}
void bookshelf(Painter& P, int x, int fy, int w, int h) {
    const Palette& p = P.p;
    P.box(x, fy - h, w, h, p("wood", 4));
    static const char* hues[] = {"red", "blue", "green", "yellow", "purple", "teal", "orange"};
    // One shelf takes nine rows: seven of opening, one of board and one spare. With h = 40 the
    // openings start at fy - 37, -28, -19 and -10, giving four shelves.
    for (int s = fy - h + 3; s < fy - 4; s += 9) {
        P.c.rect(x + 2, s, w - 4, 7, p("wood", 2));
        // The starting book comes from the position, so the same shelf looks the same on every
        // run. The next shelf is 9 rows down, which adds 27, or 6 modulo 7, and so starts one
        // colour earlier. The sum s * 3 + x must not be negative, because k indexes hues.
        for (int i = x + 2, k = (s * 3 + x) % 7; i < x + w - 3; i += 3, ++k) {
            int bh = 5 + (k % 3 == 0 ? 1 : 0);
            // Books are two pixels wide with one between them. Subtracting bh from s + 7 makes the
            // 5 and 6 pixel books all end on row s + 6, standing on the board however tall they
            // are.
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
    // Only the screen colour depends on the lit flag; the two lines of text below are drawn in
    // both states.
    P.c.rect(x + 6, fy - 29, 13, 10, P.lit ? p("blue", 4) : p("grey", 2));
    P.c.hline(x + 7, x + 13, fy - 27, p("grey", 12));
    P.c.hline(x + 7, x + 11, fy - 25, p("grey", 12));
    P.box(x + 8, fy - 18, 9, 3, p("peach", 7));
}
void bathtub(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    // Outlines of rounded shapes are made by filling the shape in ink and then filling one a pixel
    // smaller on every side. The order matters, since the ink would cover the inside if it came
    // second. The toilet, the basin and the clock do the same.
    P.c.roundRect(x, fy - 14, w, 12, 4, P.ink());
    P.c.roundRect(x + 1, fy - 13, w - 2, 10, 3, p("grey", 13));
    P.c.hline(x + 2, x + w - 3, fy - 12, p("aqua", 7));
    P.c.rect(x + 3, fy - 2, 3, 2, p("yellow", 5));
    P.c.rect(x + w - 6, fy - 2, 3, 2, p("yellow", 5));
    P.c.vline(x + w - 4, fy - 24, fy - 14, p("grey", 8));
    P.c.hline(x + w - 8, x + w - 4, fy - 24, p("grey", 8));
    // The duck's body ends at fy - 15, right on the rim of the tub at fy - 14; the two single
    // pixels form its head and beak.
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
    // Two discs about one centre, radius 6 in ink and 5 in aqua, leave a dark ring as the door.
    // The small disc up and to the left is a reflection and has to come last.
    P.c.disc(static_cast<float>(x + 9), static_cast<float>(fy - 9), 6, 6, P.ink());
    P.c.disc(static_cast<float>(x + 9), static_cast<float>(fy - 9), 5, 5, p("aqua", 5));
    P.c.disc(static_cast<float>(x) + 7.5f, static_cast<float>(fy - 11), 1.5f, 1.5f, p("grey", 13));
}
void basket(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 10, 14, 10, p("wood", 7));
    for (int i = x + 2; i < x + 13; i += 3) P.c.vline(i, fy - 9, fy - 2, p("wood", 5));
    // The washing is drawn after the basket so that it bulges over the rim.
    P.c.disc(static_cast<float>(x + 4), static_cast<float>(fy - 11), 3, 2, p("blue", 5));
    P.c.disc(static_cast<float>(x + 9), static_cast<float>(fy - 12), 3, 2, p("red", 6));
}
void workbench(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 16, w, 4, p("wood", 6));
    P.c.frame(x, fy - 16, w, 4, P.ink());
    P.c.rect(x + 2, fy - 12, 3, 12, p("wood", 3));
    P.c.rect(x + w - 5, fy - 12, 3, 12, p("wood", 3));
    P.c.rect(x + 2, fy - 5, w - 4, 2, p("wood", 4));
    // The tools hang at fixed offsets from x, the tape reaching about x + 30, so a bench narrower
    // than that leaves them hanging beyond the board.
    P.box(x, fy - 42, w, 22, p("wood", 8));  // tool board
    for (int i = x + 4; i < x + w - 4; i += 3) P.c.set(i, fy - 39, p("wood", 5));
    P.c.rect(x + 4, fy - 36, 2, 10, p("grey", 8));  // screwdriver
    P.c.rect(x + 4, fy - 27, 2, 3, p("red", 5));
    P.c.rect(x + 10, fy - 36, 8, 3, p("grey", 6));  // hammer
    P.c.rect(x + 13, fy - 33, 2, 8, p("wood", 4));
    P.c.ring(static_cast<float>(x + 26), static_cast<float>(fy - 31), 4, 4, p("grey", 7));  // tape
    // Stands on the bench top at fy - 16 and hides the lowest row of the tool board.
    P.box(x + 6, fy - 21, 12, 5, p("red", 5));                                              // toolbox
}
void crib(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 20, 2, 20, p("wood", 6));
    P.c.rect(x + w - 2, fy - 20, 2, 20, p("wood", 6));
    P.c.rect(x, fy - 20, w, 2, p("wood", 7));
    P.c.rect(x + 2, fy - 8, w - 4, 3, p("aqua", 8));
    // The bars come after the mattress so that it is seen through them. They end at fy - 5, where
    // the bottom rail, drawn next, covers their last row.
    for (int i = x + 4; i < x + w - 2; i += 3) P.c.vline(i, fy - 18, fy - 5, p("wood", 6));
    P.c.rect(x, fy - 5, w, 2, p("wood", 5));
    // A mobile above it.
    P.c.vline(x + w / 2, fy - 40, fy - 33, p("grey", 6));
    // The crossbar reaches 6 pixels to either side of the middle, and the outer two discs hang
    // exactly from its ends.
    P.c.hline(x + w / 2 - 6, x + w / 2 + 6, fy - 33, p("grey", 6));
    P.c.disc(static_cast<float>(x + w / 2 - 6), static_cast<float>(fy - 30), 1.5f, 1.5f, p("yellow", 7));
    P.c.disc(static_cast<float>(x + w / 2), static_cast<float>(fy - 29), 1.5f, 1.5f, p("red", 6));
    P.c.disc(static_cast<float>(x + w / 2 + 6), static_cast<float>(fy - 30), 1.5f, 1.5f, p("blue", 6));
}
void bunkBed(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.c.rect(x, fy - 44, 3, 44, p("wood", 5));
    P.c.rect(x + w - 3, fy - 44, 3, 44, p("wood", 5));
    P.box(x + 2, fy - 12, w - 4, 7, p("blue", 5));
    P.box(x + 2, fy - 34, w - 4, 7, p("red", 5));
    P.box(x + 4, fy - 15, 8, 4, p("grey", 13));
    P.box(x + 4, fy - 37, 8, 4, p("grey", 13));
    // Rungs every four rows from fy - 26 give four of them, down to fy - 14. They span from the
    // rail drawn below to the right-hand post, which serves as the ladder's other rail.
    for (int j = fy - 26; j < fy - 12; j += 4) P.c.hline(x + w - 9, x + w - 4, j, p("wood", 4));  // ladder
    P.c.vline(x + w - 9, fy - 27, fy - 12, p("wood", 4));
}
// The group has a fixed size: box, ball and two stacked blocks reach from x to x + 36.
void toys(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.box(x, fy - 10, 16, 10, p("yellow", 6));  // toy box
    P.c.rect(x + 3, fy - 6, 10, 2, p("red", 5));
    P.c.disc(static_cast<float>(x + 21), static_cast<float>(fy - 4), 4, 4, p("red", 5));  // ball
    P.c.hline(x + 18, x + 24, fy - 4, p("grey", 13));
    P.box(x + 28, fy - 6, 6, 6, p("blue", 6));  // blocks
    P.box(x + 31, fy - 12, 6, 6, p("green", 6));
}
void piano(Painter& P, int x, int fy, int w) {
    const Palette& p = P.p;
    P.box(x, fy - 30, w, 30, p("grey", 2));
    P.c.rect(x + 2, fy - 18, w - 4, 4, p("grey", 13));
    // Dark lines every three pixels divide the pale strip into keys; the strip has to be there
    // first.
    for (int i = x + 3; i < x + w - 3; i += 3) P.c.vline(i, fy - 18, fy - 15, p("grey", 1));
    P.c.rect(x + 2, fy - 29, w - 4, 3, p("grey", 4));
    P.box(x + w / 2 - 5, fy - 36, 10, 7, p("grey", 13));  // sheet music
    P.c.hline(x + w / 2 - 3, x + w / 2 + 3, fy - 33, p("grey", 5));
    P.c.rect(x + 2, fy - 14, 2, 14, p("grey", 3));
    P.c.rect(x + w - 4, fy - 14, 2, 14, p("grey", 3));
}
void guitar(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.c.disc(static_cast<float>(x + 5), static_cast<float>(fy - 6), 5, 5, p("orange", 3));
    P.c.disc(static_cast<float>(x + 5), static_cast<float>(fy - 13), 4, 4, p("orange", 3));
    P.c.disc(static_cast<float>(x + 5), static_cast<float>(fy - 8), 1.6f, 1.6f, P.ink());
    // The neck overlaps the upper disc of the body by a few rows, so there is no gap between them.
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
    // Jars are 5 wide at a spacing of 6, from x + 1 to x + 23, which fits the 26 pixel shelf. They
    // end at fy - 35, directly on the lower shelf, and each gets a one-row lid above.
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
    P.c.disc(static_cast<float>(x + 18), static_cast<float>(fy - 20), 1.5f, 1.5f, p("yellow", 7));
    // The mat covers the bottom two rows of the door, so it must be drawn last to appear in front.
    P.box(x + 5, fy - 2, 13, 2, p("brick", 4));  // mat
}
void coatRack(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.c.rect(x + 4, fy - 40, 2, 40, p("wood", 3));
    P.c.rect(x, fy - 2, 10, 2, p("wood", 3));
    P.c.polygon({{static_cast<float>(x) + 5.0f, static_cast<float>(fy) - 38.0f},
                 {static_cast<float>(x) + 11.0f, static_cast<float>(fy) - 34.0f},
                 {static_cast<float>(x) + 12.0f, static_cast<float>(fy) - 18.0f},
                 {static_cast<float>(x) + 3.0f, static_cast<float>(fy) - 18.0f}},
                p("blue", 4));
    P.c.disc(static_cast<float>(x + 3), static_cast<float>(fy - 38), 3, 2, p("red", 5));  // hat
    P.box(x + 14, fy - 6, 10, 6, p("wood", 2));                                           // boots
}
// A fixed-width relative of the sofa with the same order of back, seat and arms. The arms reach
// from x - 2 to x + 23, so it occupies 26 pixels.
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
    // The water leaves the lighter colour of the tank visible above it as a surface. Gravel, fish
    // and weeds are painted over it, so it has to come before them.
    P.c.rect(x + 2, fy - 25, 20, 12, p("aqua", 5));
    P.c.rect(x + 2, fy - 15, 20, 2, p("yellow", 5));
    P.c.disc(static_cast<float>(x + 8), static_cast<float>(fy - 21), 2.5f, 1.5f, p("orange", 4));
    P.c.set(x + 11, fy - 21, p("orange", 4));
    P.c.disc(static_cast<float>(x + 16), static_cast<float>(fy - 18), 2, 1.2f, p("yellow", 7));
    P.c.vline(x + 4, fy - 20, fy - 15, p("green", 5));
    P.c.vline(x + 5, fy - 22, fy - 15, p("green", 4));
}
void floorLamp(Painter& P, int x, int fy) {
    const Palette& p = P.p;
    P.c.rect(x + 4, fy - 34, 2, 34, p("grey", 4));
    P.c.rect(x + 1, fy - 2, 8, 2, p("grey", 4));
    P.c.polygon({{static_cast<float>(x) + 2.0f, static_cast<float>(fy) - 42.0f},
                 {static_cast<float>(x) + 8.0f, static_cast<float>(fy) - 42.0f},
                 {static_cast<float>(x) + 10.0f, static_cast<float>(fy) - 33.0f},
                 {static_cast<float>(x) + 0.0f, static_cast<float>(fy) - 33.0f}},
                p("yellow", 6));
    P.c.hline(x, x + 10, fy - 33, p("yellow", 4));
}
// Unlike the floor pieces, this one takes its centre. The long hand points up and the short one
// right, so the clock reads three.
void clockOnWall(Painter& P, int cx, int cy) {
    const Palette& p = P.p;
    P.c.disc(static_cast<float>(cx), static_cast<float>(cy), 5, 5, P.ink());
    P.c.disc(static_cast<float>(cx), static_cast<float>(cy), 4, 4, p("grey", 13));
    P.c.vline(static_cast<int>(cx), static_cast<int>(cy) - 3, static_cast<int>(cy), P.ink());
    P.c.hline(static_cast<int>(cx), static_cast<int>(cx) + 2, static_cast<int>(cy), P.ink());
}
void rug(Painter& P, int x, int fy, int w, const std::string& hue) {
    const Palette& p = P.p;
    for (int j = 0; j < 6; ++j) {
        // Shrinks the far rows to suggest perspective: integer division gives insets of 3, 2, 2,
        // 1, 1, 0 from back to front. The rows lie at fy - 7 to fy - 2, and the table entry below
        // passes y + 6, which moves the rug down onto the floor strip.
        int inset = (6 - j) / 2;
        P.c.hline(x + inset, x + w - inset, fy - 7 + j, (j == 1 || j == 4) ? p(hue, 7) : p(hue, 4));
    }
}
void poster(Painter& P, int x, int y, const std::string& hue) {
    const Palette& p = P.p;
    P.box(x, y, 14, 18, p(hue, 7));
    P.c.disc(static_cast<float>(x + 7), static_cast<float>(y + 7), 4, 4, p("yellow", 7));
    P.c.polygon({{static_cast<float>(x) + 2.0f, static_cast<float>(y) + 16.0f},
                 {static_cast<float>(x) + 7.0f, static_cast<float>(y) + 10.0f},
                 {static_cast<float>(x) + 12.0f, static_cast<float>(y) + 16.0f}},
                p("green", 4));
}

namespace {

void washingLine(Painter& P, const Piece& k) {
    const Palette& p = P.p;
    // The number sets only the length of the line. The clothes have fixed places up to x + 32, so
    // a line shorter than 33 pixels would end before the last garment.
    int w = k.numbers[0];
    P.c.rect(k.x, k.y, w, 1, p("grey", 5));
    P.c.rect(k.x + 4, k.y + 1, 6, 8, p("blue", 6));
    P.c.rect(k.x + 16, k.y + 1, 8, 6, p("red", 6));
    P.c.rect(k.x + 28, k.y + 1, 5, 9, p("yellow", 7));
}

// Each entry joins a name, a string of argument letters and the function that draws the piece. The
// letters must agree with what the function reads: each n is the next entry of numbers, c an entry
// of ramps, d the direction. So "xnn" goes with numbers[0] and numbers[1]. Entries without a y
// still use k.y, as their floor line.
const FurnitureKind kinds[] = {
    {"basin", "x", [](Painter& P, const Piece& k) { basin(P, k.x, k.y); }},
    {"toilet", "x", [](Painter& P, const Piece& k) { toilet(P, k.x, k.y); }},
    {"bathtub", "xn", [](Painter& P, const Piece& k) { bathtub(P, k.x, k.y, k.numbers[0]); }},
    {"wardrobe", "xnn",
     [](Painter& P, const Piece& k) { wardrobe(P, k.x, k.y, k.numbers[0], k.numbers[1]); }},
    {"nighttable", "x", [](Painter& P, const Piece& k) { nightTable(P, k.x, k.y); }},
    {"bed", "xnc", [](Painter& P, const Piece& k) { bed(P, k.x, k.y, k.numbers[0], k.ramps[0]); }},
    {"fridge", "x", [](Painter& P, const Piece& k) { fridge(P, k.x, k.y); }},
    {"counter", "xn", [](Painter& P, const Piece& k) { counter(P, k.x, k.y, k.numbers[0]); }},
    {"stove", "x", [](Painter& P, const Piece& k) { stove(P, k.x, k.y); }},
    {"clock", "xy", [](Painter& P, const Piece& k) { clockOnWall(P, k.x, k.y); }},
    {"washer", "x", [](Painter& P, const Piece& k) { washer(P, k.x, k.y); }},
    {"basket", "x", [](Painter& P, const Piece& k) { basket(P, k.x, k.y); }},
    {"washingline", "xyn", washingLine},
    {"socket", "xy", [](Painter& P, const Piece& k) { P.socket(k.x, k.y); }},
    {"bookshelf", "xnn",
     [](Painter& P, const Piece& k) { bookshelf(P, k.x, k.y, k.numbers[0], k.numbers[1]); }},
    {"desk", "xn", [](Painter& P, const Piece& k) { desk(P, k.x, k.y, k.numbers[0]); }},
    {"chair", "xd", [](Painter& P, const Piece& k) { chair(P, k.x, k.y, !k.right); }},
    {"picture", "xynnc",
     [](Painter& P, const Piece& k) { P.picture(k.x, k.y, k.numbers[0], k.numbers[1], k.ramps[0]); }},
    {"rug", "xnc", [](Painter& P, const Piece& k) { rug(P, k.x, k.y + 6, k.numbers[0], k.ramps[0]); }},
    {"sofa", "xnc", [](Painter& P, const Piece& k) { sofa(P, k.x, k.y, k.numbers[0], k.ramps[0]); }},
    {"plant", "x", [](Painter& P, const Piece& k) { P.plant(k.x, k.y); }},
    {"tv", "x", [](Painter& P, const Piece& k) { tv(P, k.x, k.y); }},
    {"table", "xn", [](Painter& P, const Piece& k) { table(P, k.x, k.y, k.numbers[0]); }},
    {"workbench", "xn", [](Painter& P, const Piece& k) { workbench(P, k.x, k.y, k.numbers[0]); }},
    {"crib", "xn", [](Painter& P, const Piece& k) { crib(P, k.x, k.y, k.numbers[0]); }},
    {"moonlamp", "xyn",
     [](Painter& P, const Piece& k) {
         // The position is the centre, and the one number serves as both radii, which keeps the
         // lamp round.
         P.c.disc(static_cast<float>(k.x), static_cast<float>(k.y), static_cast<float>(k.numbers[0]),
                  static_cast<float>(k.numbers[0]), P.p("yellow", 8));
     }},
    {"bunkbed", "xn", [](Painter& P, const Piece& k) { bunkBed(P, k.x, k.y, k.numbers[0]); }},
    {"poster", "xyc", [](Painter& P, const Piece& k) { poster(P, k.x, k.y, k.ramps[0]); }},
    {"toys", "x", [](Painter& P, const Piece& k) { toys(P, k.x, k.y); }},
    {"piano", "xn", [](Painter& P, const Piece& k) { piano(P, k.x, k.y, k.numbers[0]); }},
    {"guitar", "x", [](Painter& P, const Piece& k) { guitar(P, k.x, k.y); }},
    {"stool", "xyn", [](Painter& P, const Piece& k) { P.c.rect(k.x, k.y, k.numbers[0], 3, P.p("wood", 3)); }},
    {"freezer", "x", [](Painter& P, const Piece& k) { freezer(P, k.x, k.y); }},
    {"door", "x", [](Painter& P, const Piece& k) { frontDoor(P, k.x, k.y); }},
    {"coatrack", "x", [](Painter& P, const Piece& k) { coatRack(P, k.x, k.y); }},
    {"floorlamp", "x", [](Painter& P, const Piece& k) { floorLamp(P, k.x, k.y); }},
    {"armchair", "xc", [](Painter& P, const Piece& k) { armchair(P, k.x, k.y, k.ramps[0]); }},
    {"aquarium", "x", [](Painter& P, const Piece& k) { aquarium(P, k.x, k.y); }},
};

}  // namespace

// Searches the table from the top for an exact, case-sensitive match. The result points into the
// static table, so it stays valid and must not be freed; an unknown name gives a null pointer,
// which the caller has to check.
const FurnitureKind* findFurniture(std::string_view name) {
    // The reference matters: with a copy, the returned address would point to a local that is gone
    // after the call.
    for (const auto& k : kinds)
        if (name == k.name) return &k;
    return nullptr;
}

}  // namespace resgen::house
