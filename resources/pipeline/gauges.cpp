// The meters, the energy bar, the answer markers, the digits and the font strip.
#include <sstream>

#include "art.h"

namespace resgen {

// Returns the frame first and the filling second. Both canvases have the same size and the filling
// occupies exactly the frame's opening, so they line up when drawn at the same position.
std::vector<Canvas> meterFrames(const ArtContext& a) {
    const Palette& p = a.play;
    Canvas frame(12, 48), filling(12, 48);
    // The frame: a glass tube with a cap and a foot; its inside stays transparent.
    frame.roundRect(0, 0, 12, 48, 3, p("ink", 0));
    frame.roundRect(1, 1, 10, 46, 2, p("grey", 11));
    frame.rect(3, 3, 6, 42, transparentIndex);
    frame.vline(2, 3, 44, p("grey", 13));
    frame.vline(9, 3, 44, p("grey", 7));
    // Seven marks, at rows 8 to 44. They lie inside the opening, so they must follow the rectangle
    // that clears it.
    for (int y = 8; y < 45; y += 6) {
        frame.set(3, y, p("grey", 6));
        frame.set(4, y, p("grey", 6));
    }
    frame.hline(3, 8, 2, p("grey", 8));
    frame.hline(3, 8, 45, p("grey", 8));
    // The filling: green at the bottom through yellow to orange at the top, with a shine.
    std::vector<std::uint8_t> ramp = {p("orange", 3), p("yellow", 5), p("green", 5), p("green", 4)};
    filling.gradient(3, 3, 6, 42, ramp);
    filling.vline(4, 3, 44, p("grey", 13));
    return {frame, filling};
}

Canvas energyBar(const ArtContext& a) {
    const Palette& p = a.play;
    Canvas bar(97, 12);
    std::vector<std::uint8_t> ramp = {p("green", 5),  p("green", 6), p("yellow", 6), p("yellow", 5),
                                      p("orange", 3), p("red", 4),   p("red", 3)};
    bar.gradient(1, 1, 95, 10, ramp, true);
    // Shading: a bright top and a darker bottom make it a tube.
    for (int x = 1; x < 96; ++x) {
        bar.set(x, 2, p("grey", 13));
        // Row 3 keeps its colour except where the bar is at its darkest red; there it is lifted to
        // step 5. Row 4 is read because this loop never changes it.
        bar.set(x, 3, bar.get(x, 4) == p("red", 3) ? p("red", 5) : bar.get(x, 3));
        bar.set(x, 10, p("grey", 4));
    }
    // Seven dividers, at 12 to 84, leave eight cells of 11 pixels each.
    for (int x = 12; x < 96; x += 12) bar.vline(x, 1, 10, p("grey", 4));
    bar.frame(0, 0, 97, 12, p("ink", 0));
    return bar;
}

std::vector<Canvas> markerFrames(const ArtContext& a) {
    const Palette& p = a.quiz;
    static const char* shapes[3][9] = {
        {"..##..", ".###..", "####..", "..##..", "..##..", "..##..", "..##..", "..##..", "######"},
        {"##..##", "##..##", ".####.", ".####.", "..##..", ".####.", ".####.", "##..##", "##..##"},
        {".####.", "##..##", "....##", "...##.", "..##..", ".##...", "##....", "##....", "######"},
    };
    std::vector<Canvas> out;
    for (int m = 0; m < 3; ++m) {
        Canvas c(16, 19);
        c.roundRect(0, 0, 16, 19, 4, p("ink", 0));
        std::uint8_t face = m == 1 ? p("gold", 5) : p("gold", 6);
        c.roundRect(1, 1, 14, 17, 3, p("gold", 3));
        // One pixel smaller than the darker shape below it but with the same corner, so an edge of
        // shade remains on the right and at the bottom.
        c.roundRect(1, 1, 13, 16, 3, face);
        c.hline(4, 11, 2, p("gold", 7));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 6; ++x)
                if (shapes[m][y][x] == '#') {
                    // The 6 by 9 shape starts at 5, 5, which leaves five pixels free on all sides
                    // of the 16 by 19 marker.
                    c.set(5 + x, 5 + y, p("ink", 0));
                }
        out.push_back(c);
    }
    return out;
}

std::vector<Canvas> digitFrames(const ArtContext& a, const std::string& source) {
    const Palette& p = a.play;
    std::vector<Canvas> out;
    std::istringstream in(source);
    std::string line;
    Canvas cur;
    int row = 0;
    while (std::getline(in, line)) {
        // A row beginning with '#' counts as a remark, so a digit's first column cannot hold that
        // character.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '=') {
            // A digit is stored when the next one begins, and only if it has rows, so the first
            // '=' adds nothing.
            if (row) out.push_back(cur);
            cur = Canvas(7, 10, p("night", 1));
            row = 0;
            continue;
        }
        // Short rows keep the background on the right; characters past the seventh are ignored.
        for (int x = 0; x < 7 && x < static_cast<int>(line.size()); ++x) {
            char ch = line[static_cast<std::size_t>(x)];
            std::uint8_t col = ch == '#'   ? p("yellow", 8)
                               : ch == '+' ? p("yellow", 5)
                               : ch == ':' ? p("night", 3)
                                           : p("night", 1);
            cur.set(x, row, col);
        }
        ++row;
    }
    // The last digit has no '=' after it and would be lost without this.
    if (row) out.push_back(cur);
    return out;
}

Canvas fontStripImage(const ArtContext& a) { return fontStrip(a.font, a.quiz("ink", 0), transparentIndex); }

}  // namespace resgen
