// The title and game-over pictures: an evening town, the game's name and Lumo, with text overlays.
#include <cmath>

#include "art.h"

namespace resgen {
namespace {

// A speech panel: rounded box with an ink border and a soft shadow.
void panel(Canvas& c, const Palette& p, int x, int y, int w, int h, const std::string& ramp, int shade) {
    c.roundRect(x + 3, y + 3, w, h, 6, p("dusk", 0));
    c.roundRect(x, y, w, h, 6, p("ink", 0));
    c.roundRect(x + 2, y + 2, w - 4, h - 4, 5, p(ramp, shade));
    c.hline(x + 6, x + w - 7, y + 3, p(ramp, shade + 2));
}

// t is Windows-1252, as ArtContext::text gives it.
void centredText(Canvas& c, const Font& f, int y, const std::string& t, std::uint8_t ink,
                 int cx = screenWidth / 2) {
    drawText(c, f, cx - textWidth(t) / 2, y, t, ink);
}

}  // namespace

std::vector<Canvas> titlePictures(const ArtContext& a) {
    const Palette& p = a.title;
    Canvas bg(screenWidth, screenHeight);
    // Sky from night blue at the top to a warm glow over the hills.
    bg.gradient(0, 0, screenWidth, 330, p.ramp("dusk"));
    for (int i = 0; i < 70; ++i) {
        int x = (i * 131 + 17) % screenWidth, y = (i * 71 + 5) % 170;
        bg.set(x, y, p("star", i % 4));
        if (i % 9 == 0) {
            bg.set(x + 1, y, p("star", 1));
            bg.set(x - 1, y, p("star", 1));
            bg.set(x, y + 1, p("star", 1));
            bg.set(x, y - 1, p("star", 1));
        }
    }
    bg.disc(272, 150, 16, 16, p("star", 3));
    bg.disc(279, 146, 14, 14, p("dusk", 3));  // a crescent moon
    // Clouds.
    for (int k = 0; k < 3; k += 2) {
        int cx = 40 + k * 110, cy = 200 + (k % 2) * 25;
        for (int i = 0; i < 5; ++i)
            bg.disc(static_cast<float>(cx + i * 9 - 18), static_cast<float>(cy - (i % 2) * 4), 10, 5,
                    p("cloud", 3 + k % 2));
    }
    // Far hills and the town.
    for (int x = 0; x < screenWidth; ++x) {
        int hy = 300 + static_cast<int>(10 * std::sin(static_cast<float>(x) * 0.03f) +
                                        6 * std::sin(static_cast<float>(x) * 0.071f + 1));
        bg.vline(x, hy, screenHeight - 1, p("hill", 2));
    }
    struct House {
        int x, w, h, roof;
    };
    const House houses[] = {{4, 40, 52, 16},   {48, 30, 38, 12},  {84, 44, 64, 18},
                            {206, 36, 46, 14}, {246, 46, 70, 18}, {296, 34, 40, 14}};
    for (const auto& h : houses) {
        int by = 372;
        bg.rect(h.x, by - h.h, h.w, h.h, p("roof", 1));
        bg.polygon({{static_cast<float>(h.x) - 3.0f, static_cast<float>(by - h.h) + 0.5f},
                    {static_cast<float>(h.x) + static_cast<float>(h.w) / 2.0f,
                     static_cast<float>(by - h.h - h.roof) + 0.0f},
                    {static_cast<float>(h.x + h.w) + 3.0f, static_cast<float>(by - h.h) + 0.5f}},
                   p("roof", 3));
        for (int wy = by - h.h + 8; wy < by - 10; wy += 14)
            for (int wx = h.x + 5; wx < h.x + h.w - 8; wx += 12)
                bg.rect(wx, wy, 6, 7, ((wx * 7 + wy * 3) % 5 < 3) ? p("window", 3) : p("roof", 0));
    }
    bg.gradient(0, 372, screenWidth, 68, p.ramp("hill", 2, 5));
    // The path Lumo stands on, with a street lamp on either side.
    bg.polygon({{130, 440}, {200, 440}, {178, 372}, {154, 372}}, p("gold", 4));
    bg.polygon({{131, 440}, {136, 440}, {158, 372}, {155, 372}}, p("gold", 6));
    for (int side = 0; side < 2; ++side) {
        float lx = side ? 230.0f : 102.0f;
        bg.rect(static_cast<int>(lx), 350, 2, 48, p("dusk", 0));
        bg.rect(static_cast<int>(lx) - 3, 396, 8, 3, p("dusk", 0));
        bg.disc(lx + 1, 348, 4, 4, p("window", 4));
        bg.disc(lx + 1, 348, 2, 2, p("window", 5));
        // Its light on the ground.
        for (int j = 398; j < 406; ++j)
            for (int i = static_cast<int>(lx) - 10; i < static_cast<int>(lx) + 12; ++i)
                if ((i + j) % 2 == 0) bg.set(i, j, p.shift(bg.get(i, j), 2));
    }

    // Name of the game.
    std::string kelvara = a.text("title.name");
    int w1 = displayTextWidth(kelvara, 4, 2);
    drawDisplayText(bg, a.font, (screenWidth - w1) / 2 + 6, 6, kelvara, 4, p.ramp("brand", 4, 9), p("ink", 0),
                    p("dusk", 0), 2, 2);
    std::string saver = a.text("title.subtitle");
    int w2 = displayTextWidth(saver, 3, 0);
    drawDisplayText(bg, a.font, (screenWidth - w2) / 2 + 6, 62, saver, 3, p.ramp("gold", 5, 9), p("ink", 0),
                    p("dusk", 0), 2, 0);
    centredText(bg, a.font, 110, a.text("title.swedish"), p("gold", 8));

    // Lumo, big and waving, with a glow round him.
    for (int r = 70; r > 30; r -= 8) {
        Canvas halo(screenWidth, screenHeight);
        halo.disc(166, 250, static_cast<float>(r), static_cast<float>(r), 1);
        for (int j = 0; j < screenHeight; ++j)
            for (int i = 0; i < screenWidth; ++i)
                if (halo.get(i, j) == 1 && ((i + j) % (r > 54 ? 3 : r > 40 ? 2 : 1) == 0))
                    bg.set(i, j, p.shift(bg.get(i, j), 1));
    }
    drawLumo(bg, p, 166, 366, 92, LumoPose{true, false, true, true});

    // Overlay 1: the introduction.
    Canvas intro(screenWidth, screenHeight);
    panel(intro, p, 16, 378, 300, 56, "panel", 6);
    centredText(intro, a.font, 384, a.text("intro.1"), p("ink", 0));
    centredText(intro, a.font, 398, a.text("intro.2"), p("ink", 0));
    centredText(intro, a.font, 414, a.text("intro.3"), p("blue", 2));

    // Overlay 2: the invitation to play.
    Canvas press(screenWidth, screenHeight);
    // The two lines stand alone on the plate: nothing under them that could read as a field.
    panel(press, p, 36, 380, 260, 52, "gold", 7);
    centredText(press, a.font, 390, a.text("press.1"), p("ink", 0));
    centredText(press, a.font, 408, a.text("press.2"), p("roof", 1));

    // Overlay 3: game over. It covers the waving Lumo with a sad one whose light went out.
    Canvas over(screenWidth, screenHeight);
    panel(over, p, 16, 146, 300, 228, "panel", 3);
    std::string go = a.text("over.heading");
    drawDisplayText(over, a.font, (screenWidth - displayTextWidth(go, 3, 0)) / 2 + 6, 160, go, 3,
                    p.ramp("roof", 4, 7), p("ink", 0), p("dusk", 0), 2, 0);
    centredText(over, a.font, 212, a.text("over.swedish"), p("gold", 8));
    over.hline(40, 292, 234, p("panel", 5));
    drawLumo(over, p, 62, 362, 48, LumoPose{true, false, false, false, true});
    centredText(over, a.font, 252, a.text("over.1"), p("grey", 13), 196);
    centredText(over, a.font, 268, a.text("over.2"), p("grey", 13), 196);
    centredText(over, a.font, 294, a.text("over.3"), p("star", 3), 196);
    centredText(over, a.font, 310, a.text("over.4"), p("star", 3), 196);
    centredText(over, a.font, 344, a.text("over.keys"), p("brand", 7), 196);
    return {bg, intro, press, over};
}

}  // namespace resgen
