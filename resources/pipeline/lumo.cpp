// Lumo the light bulb at any size, his four sprite frames and the spare bulb of the lives display.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace resgen {

// Draws the bulb figure from discs, polygons and single pixels, with its measures taken mostly as
// fractions of one size. drawLumo works on a scratch canvas from back to front: limbs, screw base,
// glass, face. Only then does it add the outline and blit the result onto the caller's canvas, so
// the outline follows the figure and not what was already there. heroFrames calls it for the
// sprite frames, while bulbIcon paints its faceless bulb with fixed coordinates of its own.
void stroke(Canvas& c, float x0, float y0, float x1, float y1, float width, std::uint8_t colour) {
    float len = std::hypot(x1 - x0, y1 - y0);
    // About three discs per pixel of length leave no gaps; the minimum of one step avoids a
    // division by zero when both ends coincide.
    int steps = std::max(1, static_cast<int>(len * 3));
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        c.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, colour);
    }
}

// size is the diameter of the glass, not the height: feet, base and glass are stacked upwards from
// baseY. With size 17 and baseY 29.5 the feet take 2.04 and the base 6.12, so the base starts at
// 21.34, the glass has its centre at 12.84 and its top at 4.34.
void drawLumo(Canvas& c, const Palette& p, float cx, float baseY, float size, LumoPose pose) {
    const float d = size, r = d / 2;
    const float dir = pose.facingRight ? 1.0f : -1.0f;
    const float feetH = pose.bare ? 0.0f : std::max(2.0f, d * 0.12f);
    const float baseH = d * 0.36f, baseW = d * 0.46f;
    const float baseTop = baseY - feetH - baseH;
    // The two offsets add up to exactly r, so the ball's lowest point touches the top of the base.
    const float glassCy = baseTop - d * 0.10f - r * 0.80f;
    Canvas fig(c.width(), c.height());
    const std::uint8_t ink = p("ink", 0);

    // Arms and legs are thin strokes behind the body.
    float armW = std::max(1.0f, d * 0.07f);
    float shoulderY = glassCy + r * 0.35f;
    auto hand = [&](float hx, float hy) {
        fig.disc(hx, hy, std::max(1.3f, d * 0.09f), std::max(1.3f, d * 0.09f), p("grey", 13));
    };
    // A bare bulb has no limbs, and its feetH is 0, so the base itself stands on baseY.
    if (!pose.bare) {
        // The arm away from the viewer's facing side.
        float bx = cx - dir * r * 0.85f;
        if (pose.waving) {
            stroke(fig, bx, shoulderY, bx - dir * d * 0.25f, shoulderY - d * 0.45f, armW, ink);
            hand(bx - dir * d * 0.25f, shoulderY - d * 0.45f);
        } else {
            stroke(fig, bx, shoulderY, bx - dir * d * 0.18f, shoulderY + d * 0.32f, armW, ink);
            hand(bx - dir * d * 0.18f, shoulderY + d * 0.32f);
        }
        float fx = cx + dir * r * 0.85f;
        if (pose.reaching) {
            // The clamp keeps the hand inside a narrow canvas: in a hero frame 17.7 + 8.5 would
            // give 26.2 on a width of 24, so the hand stops at 21.5.
            float hx = std::clamp(fx + dir * d * 0.5f, 2.0f, static_cast<float>(c.width()) - 2.5f),
                  hy = shoulderY - d * 0.12f;
            stroke(fig, fx, shoulderY, hx, hy, armW, ink);
            hand(hx, hy);
        } else {
            stroke(fig, fx, shoulderY, fx + dir * d * 0.16f, shoulderY + d * 0.30f, armW, ink);
            hand(fx + dir * d * 0.16f, shoulderY + d * 0.30f);
        }
        // Legs and shoes.
        for (int s = -1; s <= 1; s += 2) {
            float lx = cx + static_cast<float>(s) * baseW * 0.25f;
            stroke(fig, lx, baseY - feetH - 1, lx, baseY - feetH * 0.5f, armW, ink);
            fig.disc(lx + dir * d * 0.1f, baseY - feetH * 0.45f, d * 0.15f, feetH * 0.55f, p("red", 4));
        }
    }

    // The screw base: grey bands under a neck.
    for (float y = baseTop; y < baseY - feetH; y += 1.0f) {
        // t runs from 0 at the top to 1 at the bottom; its square narrows the base slowly at
        // first, down to three quarters of baseW.
        float t = (y - baseTop) / baseH;
        float w = baseW * (1.0f - 0.25f * t * t);
        int band = static_cast<int>((y - baseTop) / std::max(1.0f, d * 0.09f));
        std::uint8_t col = band % 2 ? p("grey", 6) : p("grey", 10);
        for (float x = cx - w / 2; x < cx + w / 2; x += 1.0f) {
            float u = (x - (cx - w / 2)) / w;
            std::uint8_t sh =
                u < 0.3f ? p("grey", band % 2 ? 8 : 12) : (u > 0.75f ? p("grey", band % 2 ? 4 : 7) : col);
            fig.set(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), sh);
        }
    }
    fig.disc(cx, baseY - feetH - 0.5f, baseW * 0.22f, std::max(1.0f, d * 0.06f), p("grey", 3));

    // The glass: a ball on a neck.
    std::uint8_t g0 = pose.lit ? p("yellow", 4) : p("grey", 7);
    std::uint8_t g1 = pose.lit ? p("yellow", 6) : p("grey", 9);
    std::uint8_t g2 = pose.lit ? p("yellow", 8) : p("grey", 11);
    std::uint8_t g3 = pose.lit ? p("yellow", 9) : p("grey", 13);
    fig.polygon({{cx - r * 0.62f, glassCy + r * 0.5f},
                 {cx + r * 0.62f, glassCy + r * 0.5f},
                 {cx + baseW * 0.52f, baseTop + 0.5f},
                 {cx - baseW * 0.52f, baseTop + 0.5f}},
                g0);
    for (int j = static_cast<int>(glassCy - r) - 1; j <= static_cast<int>(glassCy + r) + 1; ++j)
        for (int i = static_cast<int>(cx - r) - 1; i <= static_cast<int>(cx + r) + 1; ++i) {
            // Pixel centres are measured in units of the radius, so q > 1 is outside the ball at
            // any size.
            float dx = (static_cast<float>(i) + 0.5f - cx) / r,
                  dy = (static_cast<float>(j) + 0.5f - glassCy) / r;
            float q = dx * dx + dy * dy;
            if (q > 1.0f) continue;
            // Light from the upper left: shade by the distance from that point.
            float lx = dx + 0.35f, ly = dy + 0.4f;
            float l = lx * lx + ly * ly;
            if (d >= 30) {
                // Large glass: dither across the shade borders instead of hard bands.
                static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
                // At l = 0.5 the offset reaches about 0.115 either way, so some pixels pass the
                // 0.55 border and turn g1 while their neighbours stay g2.
                l += (static_cast<float>(bayer[j & 3][i & 3]) / 16.0f - 0.47f) * (0.12f + 0.25f * l);
            }
            std::uint8_t col = l < 0.12f ? g3 : l < 0.55f ? g2 : l < 1.4f ? g1 : g0;
            fig.set(i, j, col);
        }
    // A highlight glint.
    fig.disc(cx - r * 0.45f, glassCy - r * 0.45f, std::max(1.0f, r * 0.16f), std::max(1.0f, r * 0.22f),
             p("grey", 13));

    // The face looks the way he faces: features shifted to that side, pupils at the front of
    // the eyes.
    float fxc = cx + dir * r * 0.34f;
    float eyeY = glassCy - r * 0.08f;
    // At least 3, because the small eyes are two pixels wide and need a column between them.
    float eyeDx = std::max(3.0f, r * 0.36f);
    const std::uint8_t white = p("grey", 13);
    if (d < 24) {
        for (int s = -1; s <= 1; s += 2) {
            int ex = static_cast<int>(std::floor(fxc + static_cast<float>(s) * eyeDx * 0.5f));
            int ey = static_cast<int>(std::floor(eyeY)) - 1;
            // Small eyes are solid, with a glint at the top on the side he looks to.
            for (int j = 0; j < 3; ++j) {
                fig.set(ex, ey + j, ink);
                fig.set(ex + 1, ey + j, ink);
            }
            fig.set(pose.facingRight ? ex + 1 : ex, ey, white);
        }
    } else {
        float eyeRx = r * 0.15f, eyeRy = r * 0.24f;
        for (int s = -1; s <= 1; s += 2) {
            float ex = fxc + static_cast<float>(s) * eyeDx * 0.5f;
            // Each disc covers part of the one before: rim, white, pupil, glint.
            fig.disc(ex, eyeY, eyeRx * 1.35f + 0.6f, eyeRy + 0.6f, ink);
            fig.disc(ex, eyeY, eyeRx * 1.35f, eyeRy, white);
            fig.disc(ex + dir * eyeRx * 0.55f, eyeY + eyeRy * 0.1f, eyeRx * 0.8f, eyeRy * 0.7f, ink);
            fig.disc(ex + dir * eyeRx * 0.3f, eyeY - eyeRy * 0.3f, eyeRx * 0.3f, eyeRx * 0.3f, white);
        }
        // Only larger figures get the tear; below 24 the mouth alone shows sadness.
        if (pose.sad) {
            // A tear running from the front eye.
            float tx = fxc + dir * eyeDx * 0.5f, ty = eyeY + eyeRy + r * 0.16f;
            fig.disc(tx, ty + r * 0.06f, r * 0.07f + 0.6f, r * 0.1f + 0.6f, p("blue", 6));
            fig.disc(tx, ty + r * 0.1f, r * 0.05f + 0.4f, r * 0.06f + 0.4f, p("blue", 7));
        }
    }
    // The mouth: a smile, or turned down when sad.
    float my = eyeY + r * 0.40f, mw = r * 0.40f;
    if (d < 24) {
        int mx = static_cast<int>(std::floor(fxc)) - 2, myi = static_cast<int>(std::floor(my));
        // y grows downwards, so a smile has its corners one row above the middle, and sad swaps
        // the two rows. A hero frame gets its corners in row 15, at columns 11 and 15, and the
        // middle in row 16.
        int corner = pose.sad ? myi + 1 : myi, middle = pose.sad ? myi : myi + 1;
        fig.set(mx, corner, ink);
        fig.set(mx + 1, middle, ink);
        fig.set(mx + 2, middle, ink);
        fig.set(mx + 3, middle, ink);
        fig.set(mx + 4, corner, ink);
        // Zero width makes steps -1, so the loop for the curved mouth does not run.
        mw = 0;
    }
    int steps = mw > 0 ? static_cast<int>(mw * 6) + 4 : -1;
    for (int i = 0; i <= steps; ++i) {
        float t = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(steps);
        // A parabola, 0 at both corners and 0.18 r in the middle; adding it to y gives a smile,
        // subtracting it a frown.
        float curve = (1.0f - t * t) * r * 0.18f;
        float x = fxc + t * mw, y = pose.sad ? my + r * 0.14f - curve * 0.9f : my + curve;
        fig.disc(x, y, std::max(0.5f, d * 0.035f), std::max(0.5f, d * 0.035f), ink);
    }
    if (d >= 18) {
        std::uint8_t cheek = pose.lit ? p("orange", 4) : p("grey", 8);
        fig.disc(fxc - eyeDx * 0.95f, my - r * 0.05f, std::max(0.8f, r * 0.12f), std::max(0.6f, r * 0.08f),
                 cheek);
        fig.disc(fxc + eyeDx * 0.95f, my - r * 0.05f, std::max(0.8f, r * 0.12f), std::max(0.6f, r * 0.08f),
                 cheek);
    }
    fig.outline(ink);
    if (d >= 40) fig.outline(ink);
    c.blit(fig, 0, 0);
}

// The frames come as right, left, right reaching, left reaching, so the index is 2 * reaching,
// plus 1 for left.
std::vector<Canvas> heroFrames(const ArtContext& a) {
    std::vector<Canvas> out;
    for (int reaching = 0; reaching < 2; ++reaching) {
        Canvas right(24, 30);
        drawLumo(right, a.play, 10.5f, 29.5f, 17.0f, LumoPose{true, reaching == 1, true, false});
        out.push_back(right);
        out.push_back(right.mirrored());
    }
    return out;
}

Canvas bulbIcon(const ArtContext& a) {
    Canvas c(14, 20);
    const Palette& p = a.play;
    // A plain bulb without face: the lives are counted in spare bulbs.
    Canvas fig(14, 20);
    // The ball covers columns 1 to 12 and starts in row 1, which leaves a free pixel at the top
    // and sides for the outline.
    float cx = 7.0f, r = 5.6f, cy = 6.6f;
    fig.polygon({{cx - 3.2f, cy + 3}, {cx + 3.2f, cy + 3}, {cx + 2.6f, 13.5f}, {cx - 2.6f, 13.5f}},
                p("yellow", 5));
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 14; ++i) {
            float dx = (static_cast<float>(i) + 0.5f - cx) / r, dy = (static_cast<float>(j) + 0.5f - cy) / r;
            float q = dx * dx + dy * dy;
            if (q > 1.0f) continue;
            float lx = dx + 0.35f, ly = dy + 0.4f, l = lx * lx + ly * ly;
            fig.set(i, j,
                    l < 0.25f   ? p("yellow", 9)
                    : l < 0.75f ? p("yellow", 8)
                    : l < 1.5f  ? p("yellow", 6)
                                : p("yellow", 4));
        }
    // Glint and filament come after the ball, which would otherwise paint over them.
    fig.set(4, 4, p("grey", 13));
    fig.set(4, 5, p("grey", 13));
    fig.set(5, 3, p("grey", 13));
    // filament
    fig.set(6, 8, p("orange", 3));
    fig.set(7, 7, p("orange", 3));
    fig.set(8, 8, p("orange", 3));
    for (int j = 14; j < 19; ++j) {
        std::uint8_t col = j % 2 ? p("grey", 6) : p("grey", 11);
        // Rows 14 to 16 span columns 4 to 9, rows 17 and 18 only 5 to 8, so the base tapers
        // towards the tip.
        int w = j < 17 ? 3 : 2;
        fig.hline(7 - w, 6 + w, j, col);
        fig.set(7 - w, j, p("grey", j % 2 ? 8 : 12));
    }
    fig.set(6, 19, p("grey", 3));
    fig.set(7, 19, p("grey", 3));
    fig.outline(p("ink", 0));
    c.blit(fig, 0, 0);
    return c;
}

}  // namespace resgen
