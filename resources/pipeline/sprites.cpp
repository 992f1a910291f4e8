// The game's figures and small pictures, drawn procedurally at their final pixel size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "art.h"

namespace resgen {

// Draws figures and small pictures from geometric parts, with colours picked from a palette by
// ramp name and shade number. Parts go down from back to front because a later one covers an
// earlier one, and a character's ink outline waits until the body is complete so that it surrounds
// the whole shape. stroke, which makes the limbs, lays overlapping discs about a third of a pixel
// apart. The functions that take an ArtContext choose the palette and return canvases; where they
// return several, the position in the vector tells which frame it is.
void stroke(Canvas& c, float x0, float y0, float x1, float y1, float width, std::uint8_t colour) {
    float len = std::hypot(x1 - x0, y1 - y0);
    // At least one step, or a stroke of zero length would divide by zero below; it then puts two
    // discs on the same spot. A length of 10 gives 30 steps and 31 discs.
    int steps = std::max(1, static_cast<int>(len * 3));
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        c.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, colour);
    }
}

// ---------------------------------------------------------------------------------------------
// Lumo

void drawLumo(Canvas& c, const Palette& p, float cx, float baseY, float size, LumoPose pose) {
    // All measures follow from size, the diameter of the glass, so one routine serves small
    // sprites and large pictures. Lower limits such as the 2 pixels for the feet keep thin parts
    // visible when the size is small.
    const float d = size, r = d / 2;
    const float dir = pose.facingRight ? 1.0f : -1.0f;
    const float feetH = pose.bare ? 0.0f : std::max(2.0f, d * 0.12f);
    const float baseH = d * 0.36f, baseW = d * 0.46f;
    const float baseTop = baseY - feetH - baseH;
    // The figure is stacked upwards from baseY: feet, screw base, glass. As 0.10 d equals 0.20 r,
    // the lowest point of the ball lands exactly on baseTop. For size 17 and baseY 29.5, baseTop
    // is 21.34, the glass centre 12.84 and its top 4.34.
    const float glassCy = baseTop - d * 0.10f - r * 0.80f;
    // A canvas of his own, so that the outline at the end is worked out from the figure alone and
    // not from what c already holds.
    Canvas fig(c.width(), c.height());
    const std::uint8_t ink = p("ink", 0);

    // Arms and legs are thin strokes behind the body.
    float armW = std::max(1.0f, d * 0.07f);
    float shoulderY = glassCy + r * 0.35f;
    auto hand = [&](float hx, float hy) {
        fig.disc(hx, hy, std::max(1.3f, d * 0.09f), std::max(1.3f, d * 0.09f), p("grey", 13));
    };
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
            // The clamp keeps the outstretched hand inside the picture. With size 17 at x 10.5 on
            // a 24 pixel canvas the hand would land at 26.2 and is pulled back to 21.5. std::clamp
            // needs its limits in order, so the canvas must be at least 4.5 pixels wide.
            float hx = std::clamp(fx + dir * d * 0.5f, 2.0f, c.width() - 2.5f), hy = shoulderY - d * 0.12f;
            stroke(fig, fx, shoulderY, hx, hy, armW, ink);
            hand(hx, hy);
        } else {
            stroke(fig, fx, shoulderY, fx + dir * d * 0.16f, shoulderY + d * 0.30f, armW, ink);
            hand(fx + dir * d * 0.16f, shoulderY + d * 0.30f);
        }
        // Legs and shoes.
        for (int s = -1; s <= 1; s += 2) {
            float lx = cx + s * baseW * 0.25f;
            // The leg starts one pixel above the lower edge of the base, which is drawn later and
            // covers the joint, so no gap shows.
            stroke(fig, lx, baseY - feetH - 1, lx, baseY - feetH * 0.5f, armW, ink);
            fig.disc(lx + dir * d * 0.1f, baseY - feetH * 0.45f, d * 0.15f, feetH * 0.55f, p("red", 4));
        }
    }

    // The screw base: grey bands under a neck.
    for (float y = baseTop; y < baseY - feetH; y += 1.0f) {
        float t = (y - baseTop) / baseH;
        // The width shrinks with the square of the depth, slowly at first, down to 75 percent at
        // the bottom: from 7.8 to about 5.9 pixels for size 17.
        float w = baseW * (1.0f - 0.25f * t * t);
        // Each band is 0.09 d high but at least one pixel. For size 17 that is 1.53, so the seven
        // rows fall into bands 0, 0, 1, 1, 2, 3, 3.
        int band = static_cast<int>((y - baseTop) / std::max(1.0f, d * 0.09f));
        std::uint8_t col = band % 2 ? p("grey", 6) : p("grey", 10);
        for (float x = cx - w / 2; x < cx + w / 2; x += 1.0f) {
            float u = (x - (cx - w / 2)) / w;
            // The left 30 percent is lighter and the right quarter darker, which makes the base
            // look round and agrees with the light on the glass.
            std::uint8_t sh = u < 0.3f ? p("grey", band % 2 ? 8 : 12) : (u > 0.75f ? p("grey", band % 2 ? 4 : 7) : col);
            fig.set(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), sh);
        }
    }
    fig.disc(cx, baseY - feetH - 0.5f, baseW * 0.22f, std::max(1.0f, d * 0.06f), p("grey", 3));

    // The glass: a ball on a neck.
    std::uint8_t g0 = pose.lit ? p("yellow", 4) : p("grey", 7);
    std::uint8_t g1 = pose.lit ? p("yellow", 6) : p("grey", 9);
    std::uint8_t g2 = pose.lit ? p("yellow", 8) : p("grey", 11);
    std::uint8_t g3 = pose.lit ? p("yellow", 9) : p("grey", 13);
    // The neck goes down before the ball, whose pixels then cover its upper part. Its lower edge
    // is slightly wider than the base, 1.04 times baseW.
    fig.polygon({{cx - r * 0.62f, glassCy + r * 0.5f}, {cx + r * 0.62f, glassCy + r * 0.5f},
                 {cx + baseW * 0.52f, baseTop + 0.5f}, {cx - baseW * 0.52f, baseTop + 0.5f}},
                g0);
    for (int j = static_cast<int>(glassCy - r) - 1; j <= static_cast<int>(glassCy + r) + 1; ++j)
        for (int i = static_cast<int>(cx - r) - 1; i <= static_cast<int>(cx + r) + 1; ++i) {
            // Positions are taken at pixel centres and scaled so that the rim of the ball lies at
            // distance 1; the loops reach a little past the ball and the q test trims them.
            float dx = (i + 0.5f - cx) / r, dy = (j + 0.5f - glassCy) / r;
            float q = dx * dx + dy * dy;
            if (q > 1.0f) continue;
            // Light from the upper left: shade by the distance from that point.
            float lx = dx + 0.35f, ly = dy + 0.4f;
            // Squared distance from the light point at (-0.35, -0.4). The centre of the ball gives
            // 0.28 and gets g2; the right edge at (1, 0) gives 1.98 and gets g0. The facing
            // direction plays no part, so the light stays on the left whichever way he looks.
            float l = lx * lx + ly * ly;
            if (d >= 30) {
                // Large glass: dither across the shade borders instead of hard bands.
                static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
                // The table value becomes an offset from -0.47 to about +0.47, and its strength
                // grows with l because the outer bands are wider. Near the border at 0.55 the
                // shift is about 0.12 either way, so pixels between roughly 0.43 and 0.67 mix both
                // shades.
                l += (bayer[j & 3][i & 3] / 16.0f - 0.47f) * (0.12f + 0.25f * l);
            }
            std::uint8_t col = l < 0.12f ? g3 : l < 0.55f ? g2 : l < 1.4f ? g1 : g0;
            fig.set(i, j, col);
        }
    // A highlight glint.
    fig.disc(cx - r * 0.45f, glassCy - r * 0.45f, std::max(1.0f, r * 0.16f), std::max(1.0f, r * 0.22f), p("grey", 13));

    // The face looks the way he faces: features shifted to that side, pupils at the front of
    // the eyes.
    float fxc = cx + dir * r * 0.34f;
    float eyeY = glassCy - r * 0.08f;
    // This is the full distance between the eyes; each sits half of it from the face centre. The
    // minimum of 3 leaves a one-pixel gap between the two-pixel eyes of a small figure: for size
    // 17 facing right they take columns 11-12 and 14-15.
    float eyeDx = std::max(3.0f, r * 0.36f);
    const std::uint8_t white = p("grey", 13);
    // Below 24 pixels discs would blur into blots, so eyes and mouth are set pixel by pixel.
    if (d < 24) {
        for (int s = -1; s <= 1; s += 2) {
            int ex = static_cast<int>(std::floor(fxc + s * eyeDx * 0.5f));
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
            float ex = fxc + s * eyeDx * 0.5f;
            // Each eye is layered: dark rim, white, pupil, glint. The order matters, as each disc
            // lies on the one before.
            fig.disc(ex, eyeY, eyeRx * 1.35f + 0.6f, eyeRy + 0.6f, ink);
            fig.disc(ex, eyeY, eyeRx * 1.35f, eyeRy, white);
            // The shift of 0.55 plus the pupil's radius of 0.8 makes 1.35 eyeRx, the radius of the
            // white, so the pupil just touches the front edge of the eye.
            fig.disc(ex + dir * eyeRx * 0.55f, eyeY + eyeRy * 0.1f, eyeRx * 0.8f, eyeRy * 0.7f, ink);
            fig.disc(ex + dir * eyeRx * 0.3f, eyeY - eyeRy * 0.3f, eyeRx * 0.3f, eyeRx * 0.3f, white);
        }
        // Only the large face has room for the tear; a small sad figure shows its mood by the
        // mouth alone.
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
        // Rows count downwards, so a smile has its corners one row above the middle and a sad
        // mouth has them one row below.
        int corner = pose.sad ? myi + 1 : myi, middle = pose.sad ? myi : myi + 1;
        fig.set(mx, corner, ink);
        fig.set(mx + 1, middle, ink);
        fig.set(mx + 2, middle, ink);
        fig.set(mx + 3, middle, ink);
        fig.set(mx + 4, corner, ink);
        // Zero tells the code below that the mouth is done: steps becomes -1 and the curve loop
        // doesn't run.
        mw = 0;
    }
    int steps = mw > 0 ? static_cast<int>(mw * 6) + 4 : -1;
    for (int i = 0; i <= steps; ++i) {
        float t = -1.0f + 2.0f * i / steps;
        // A parabola that is 0 at both corners and greatest in the middle. The smile sinks by 0.18
        // r there; the sad mouth starts 0.14 r lower and rises by about 0.16 r instead.
        float curve = (1.0f - t * t) * r * 0.18f;
        float x = fxc + t * mw, y = pose.sad ? my + r * 0.14f - curve * 0.9f : my + curve;
        fig.disc(x, y, std::max(0.5f, d * 0.035f), std::max(0.5f, d * 0.035f), ink);
    }
    if (d >= 18) {
        std::uint8_t cheek = pose.lit ? p("orange", 4) : p("grey", 8);
        fig.disc(fxc - eyeDx * 0.95f, my - r * 0.05f, std::max(0.8f, r * 0.12f), std::max(0.6f, r * 0.08f), cheek);
        fig.disc(fxc + eyeDx * 0.95f, my - r * 0.05f, std::max(0.8f, r * 0.12f), std::max(0.6f, r * 0.08f), cheek);
    }
    fig.outline(ink);
    // A second pass thickens the line to suit a large picture.
    if (d >= 40) fig.outline(ink);
    c.blit(fig, 0, 0);
}

// Four frames in a fixed order: standing right, standing left, reaching right, reaching left. The
// index is therefore 2 for reaching plus 1 for left, and callers depend on it.
std::vector<Canvas> heroFrames(const ArtContext& a) {
    std::vector<Canvas> out;
    for (int reaching = 0; reaching < 2; ++reaching) {
        Canvas right(24, 30);
        // The centre at 10.5 lies left of the middle of the 24 columns, which leaves more room for
        // the arm that reaches to the right.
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
    // The ball has radius 5.6, so its left edge is at 1.4 and its top at 1.0, leaving a pixel for
    // the outline.
    float cx = 7.0f, r = 5.6f, cy = 6.6f;
    fig.polygon({{cx - 3.2f, cy + 3}, {cx + 3.2f, cy + 3}, {cx + 2.6f, 13.5f}, {cx - 2.6f, 13.5f}}, p("yellow", 5));
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 14; ++i) {
            float dx = (i + 0.5f - cx) / r, dy = (j + 0.5f - cy) / r;
            float q = dx * dx + dy * dy;
            if (q > 1.0f) continue;
            float lx = dx + 0.35f, ly = dy + 0.4f, l = lx * lx + ly * ly;
            // The same light point as on Lumo's glass, with limits of its own: the centre, at
            // 0.28, gets yellow 8.
            fig.set(i, j, l < 0.25f ? p("yellow", 9) : l < 0.75f ? p("yellow", 8) : l < 1.5f ? p("yellow", 6) : p("yellow", 4));
        }
    fig.set(4, 4, p("grey", 13));
    fig.set(4, 5, p("grey", 13));
    fig.set(5, 3, p("grey", 13));
    // filament
    fig.set(6, 8, p("orange", 3));
    fig.set(7, 7, p("orange", 3));
    fig.set(8, 8, p("orange", 3));
    for (int j = 14; j < 19; ++j) {
        std::uint8_t col = j % 2 ? p("grey", 6) : p("grey", 11);
        // The thread is six pixels wide on rows 14 to 16 and four on rows 17 and 18, always
        // centred between columns 6 and 7.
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

// ---------------------------------------------------------------------------------------------
// Tenants: four people walking left, three frames each.

namespace {

// One tenant's build and colours, each colour a ramp name with a shade number. tenantFrame also
// asks for neighbouring shades, two below skinShade and two either side of topShade, so these
// numbers need that much room on their ramps. The leg shade is the one that gets clamped at 0.
struct Look {
    const char* skin;
    int skinShade;
    const char* hair;
    int hairShade;
    // It decides more than the hair: the tie, buttons or chest stripes, the belt colour and the
    // thing carried also hang on it. A new style has to be considered at each of those places.
    int hairStyle;  // 0 short, 1 long, 2 bald with fringe, 3 cap
    const char* top;
    int topShade;
    const char* legs;
    int legsShade;
    bool dress;
    // Head and shoulders move down by the full number and the hips by 0.4 of it, while the feet
    // stay on the same ground row. With 4, the shoulders go from 13.5 to 17.5 and the hips from 26
    // to 27.6.
    int height;     // rows shorter than the tallest
    bool glasses;
    const char* shoes;
    int shoesShade;
    const char* accent;  // cap, tie or collar
    int accentShade;
};

// The position in this table is the number that tenantFrames takes as who.
const Look kLooks[4] = {
    // Dad: blue shirt, red tie, dark trousers.
    {"skin", 5, "hair", 2, 0, "blue", 5, "grey", 2, false, 0, false, "wood", 1, "red", 4},
    // Mum: long auburn hair, red dress, black shoes.
    {"skin", 6, "orange", 2, 1, "red", 5, "skin", 5, true, 2, false, "ink", 0, "grey", 12},
    // Grandpa: grey hair, glasses, green cardigan, brown trousers.
    {"skin", 6, "grey", 11, 2, "green", 3, "wood", 4, false, 3, true, "wood", 1, "grey", 12},
    // Teen: yellow cap and sweater, jeans, trainers.
    {"skin", 3, "hair", 0, 3, "purple", 4, "blue", 3, false, 4, false, "grey", 13, "yellow", 6},
};

Canvas tenantFrame(const Palette& p, const Look& k, int frame) {
    Canvas fig(22, 43);
    const std::uint8_t skin = p(k.skin, k.skinShade), skinDark = p(k.skin, k.skinShade - 2);
    const std::uint8_t top = p(k.top, k.topShade), topDark = p(k.top, k.topShade - 2), topLight = p(k.top, k.topShade + 2);
    const std::uint8_t legs = p(k.legs, k.legsShade), legsDark = p(k.legs, std::max(0, k.legsShade - 2));
    const std::uint8_t hair = p(k.hair, k.hairShade);
    const std::uint8_t shoes = p(k.shoes, k.shoesShade);
    const int h = k.height;
    const float headCx = 10.5f, headCy = 6.5f + h, headR = 4.2f;
    const float hipY = 26.0f + h * 0.4f, footY = 41.0f;
    const float shoulderY = 13.5f + h;
    // Stride: frame 0 near leg forward, 1 passing, 2 far leg forward.
    float stride = frame == 1 ? 0.0f : 4.2f;
    float nearFoot = frame == 0 ? -stride : frame == 2 ? stride : -0.8f;
    float farFoot = -nearFoot;
    // The arms swing against the legs: in frame 0 the near leg is 4.2 pixels forward while the
    // near arm is 3.5 back and the far arm 2.8 forward.
    float armSwing = frame == 1 ? 0.0f : (frame == 0 ? 3.5f : -3.5f);

    // Far arm and leg first, in darker shades.
    stroke(fig, 12.0f, shoulderY + 1, 12.0f - armSwing * 0.8f, shoulderY + 10, 2.4f, topDark);
    fig.disc(12.0f - armSwing * 0.8f, shoulderY + 11, 1.3f, 1.3f, skinDark);
    if (!k.dress) {
        stroke(fig, 11.5f, hipY, 11.0f + farFoot, footY - 1.5f, 3.0f, legsDark);
    } else {
        // Under a dress the legs start lower, hidden by the skirt that reaches hipY + 6, are
        // thinner and bare, and take a step only 0.7 as long.
        stroke(fig, 11.5f, hipY + 4, 11.0f + farFoot * 0.7f, footY - 1.5f, 1.8f, skinDark);
    }
    fig.rect(static_cast<int>(9.0f + farFoot), 40, 4, 2, shoes);

    // Near leg.
    if (!k.dress) {
        stroke(fig, 10.0f, hipY, 10.0f + nearFoot, footY - 1.5f, 3.2f, legs);
    } else {
        stroke(fig, 10.0f, hipY + 4, 10.0f + nearFoot * 0.7f, footY - 1.5f, 1.8f, skin);
    }
    // The shoe begins about two pixels in front of the leg so the toe points left. In frame 0 that
    // is 3.8, rounded to column 4; with a dress 5.06, so column 5.
    int nx = static_cast<int>(std::lround(8.0f + nearFoot * (k.dress ? 0.7f : 1.0f)));
    fig.rect(nx, 40, 5, 2, shoes);

    // Body.
    if (k.dress) {
        fig.polygon({{7.5f, shoulderY}, {14.0f, shoulderY}, {16.5f, hipY + 6}, {5.0f, hipY + 6}}, top);
        fig.hline(5, 16, static_cast<int>(hipY + 6), topDark);
        // The fold follows the flare of the skirt, moving one column right every five rows. With
        // shoulders at 15.5 it runs from column 13 on row 17 to column 16 on row 30.
        for (int y = static_cast<int>(shoulderY) + 2; y < static_cast<int>(hipY + 6); ++y) fig.set(13 + (y - static_cast<int>(shoulderY)) / 5, y, topDark);
    } else {
        fig.polygon({{7.5f, shoulderY}, {14.0f, shoulderY}, {14.0f, hipY + 1}, {8.0f, hipY + 1}}, top);
        fig.vline(13, static_cast<int>(shoulderY) + 1, static_cast<int>(hipY), topDark);
        fig.rect(8, static_cast<int>(hipY), 6, 1, k.hairStyle == 3 ? p("grey", 3) : p("wood", 2));  // belt
    }
    fig.hline(8, 10, static_cast<int>(shoulderY) + 1, topLight);
    // Neck and collar or tie.
    fig.rect(9, static_cast<int>(headCy + headR) - 1, 3, 3, skinDark);
    if (k.hairStyle == 0) {
        fig.vline(9, static_cast<int>(shoulderY) + 1, static_cast<int>(shoulderY) + 6, p(k.accent, k.accentShade));
        fig.vline(10, static_cast<int>(shoulderY) + 1, static_cast<int>(shoulderY) + 5, p(k.accent, k.accentShade));
    } else if (k.hairStyle == 2) {
        fig.set(9, static_cast<int>(shoulderY) + 3, p("grey", 13));
        fig.set(9, static_cast<int>(shoulderY) + 6, p("grey", 13));
        fig.set(9, static_cast<int>(shoulderY) + 9, p("grey", 13));
    } else if (k.hairStyle == 3) {
        fig.hline(8, 13, static_cast<int>(shoulderY) + 5, p("yellow", 6));
        fig.hline(8, 13, static_cast<int>(shoulderY) + 6, p("yellow", 6));
    }

    // Head: facing left, so the nose sticks out on the left.
    fig.disc(headCx, headCy, headR, headR + 0.6f, skin);
    fig.set(static_cast<int>(headCx - headR) - 1, static_cast<int>(headCy) + 1, skin);
    fig.set(static_cast<int>(headCx - headR), static_cast<int>(headCy) + 2, skin);
    // Drawn before the hair on purpose: the ear stays visible with short hair, while the other
    // three styles cover it.
    fig.set(static_cast<int>(headCx + 2), static_cast<int>(headCy) + 1, skinDark);  // ear
    switch (k.hairStyle) {
    case 0:  // short
        fig.disc(headCx + 0.8f, headCy - 2.2f, headR, 2.6f, hair);
        fig.rect(static_cast<int>(headCx + 1), static_cast<int>(headCy - 2), 4, 3, hair);
        break;
    case 1:  // long, down the back
        // The body is already there, so the hair falls over the back of the dress.
        fig.disc(headCx + 0.8f, headCy - 2.0f, headR + 0.5f, 3.0f, hair);
        fig.rect(static_cast<int>(headCx + 1), static_cast<int>(headCy - 2), 4, 10, hair);
        fig.rect(static_cast<int>(headCx + 3), static_cast<int>(headCy + 2), 2, 8, p(k.hair, k.hairShade - 1));
        break;
    case 2:  // grey fringe round a bald crown
        fig.rect(static_cast<int>(headCx + 1), static_cast<int>(headCy - 1), 4, 3, hair);
        fig.set(static_cast<int>(headCx - 2), static_cast<int>(headCy - 4), p(k.skin, k.skinShade + 1));
        break;
    case 3:  // cap with its peak to the front
        fig.disc(headCx + 0.5f, headCy - 2.6f, headR, 2.4f, p(k.accent, k.accentShade));
        // The peak spans five columns from 4 to 8 and so ends one column in front of the nose at
        // column 5.
        fig.rect(static_cast<int>(headCx - headR) - 2, static_cast<int>(headCy - 2), 5, 1, p(k.accent, k.accentShade - 2));
        fig.rect(static_cast<int>(headCx + 2), static_cast<int>(headCy - 1), 3, 4, hair);
        break;
    }
    // Eye, mouth.
    fig.set(static_cast<int>(headCx - 2), static_cast<int>(headCy), p("ink", 0));
    if (k.glasses) {
        fig.set(static_cast<int>(headCx - 3), static_cast<int>(headCy - 1), p("grey", 2));
        fig.set(static_cast<int>(headCx - 1), static_cast<int>(headCy - 1), p("grey", 2));
        // The upper rim continues back to column 11 as the side piece of the frame, while the eye
        // stays visible in the row between the two rims.
        fig.hline(static_cast<int>(headCx - 3), static_cast<int>(headCx + 1), static_cast<int>(headCy - 1), p("grey", 2));
        fig.set(static_cast<int>(headCx - 3), static_cast<int>(headCy + 1), p("grey", 2));
        fig.set(static_cast<int>(headCx - 1), static_cast<int>(headCy + 1), p("grey", 2));
    }
    fig.set(static_cast<int>(headCx - 3), static_cast<int>(headCy + 3), p("red", 2));

    // Something to carry tells the four apart at a glance: a backpack goes on first, behind the arm.
    if (k.hairStyle == 3) {
        fig.rect(14, static_cast<int>(shoulderY) + 1, 3, 9, p("orange", 3));
        fig.vline(14, static_cast<int>(shoulderY) + 1, static_cast<int>(shoulderY) + 9, p("orange", 2));
        fig.set(15, static_cast<int>(shoulderY) + 4, p("yellow", 6));
    }
    // Near arm over the body.
    const float hx = 10.0f + armSwing, hy = shoulderY + 11;
    stroke(fig, 10.0f, shoulderY + 1, hx, shoulderY + 10, 2.6f, top);
    fig.disc(hx, hy, 1.4f, 1.4f, skin);
    switch (k.hairStyle) {
    case 0:  // a mug of coffee
        fig.rect(static_cast<int>(hx) - 3, static_cast<int>(hy) - 2, 3, 4, p("grey", 13));
        fig.set(static_cast<int>(hx) - 3, static_cast<int>(hy) - 2, p("wood", 2));
        break;
    case 1:  // a handbag
        fig.vline(static_cast<int>(hx), static_cast<int>(hy) + 1, static_cast<int>(hy) + 2, p("ink", 0));
        fig.rect(static_cast<int>(hx) - 2, static_cast<int>(hy) + 3, 5, 4, p("purple", 3));
        fig.hline(static_cast<int>(hx) - 1, static_cast<int>(hx) + 1, static_cast<int>(hy) + 4, p("purple", 5));
        break;
    case 2:  // a walking stick
        // The lower end rests on row 41, the last row of the shoes. With the arm forward in frame
        // 2 it reaches column 0, so there is no room to lean the stick further out.
        fig.line(static_cast<int>(hx) - 1, static_cast<int>(hy), static_cast<int>(hx) - 6, 41, p("grey", 1));
        fig.set(static_cast<int>(hx), static_cast<int>(hy) - 1, p("grey", 1));
        break;
    default: break;
    }

    // Comes last so that bag, mug, stick and backpack are outlined together with the body.
    fig.outline(p("ink", 0));
    return fig;
}

}  // namespace

// who must be 0 to 3, as it indexes kLooks without a check. The result holds the three walking
// frames in order: near leg forward, passing, far leg forward.
std::vector<Canvas> tenantFrames(const ArtContext& a, int who) {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f) out.push_back(tenantFrame(a.play, kLooks[who], f));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Fiddler: a boy facing right, poking a fork into the socket at the right edge of his picture.

namespace {

Canvas fiddlerFrame(const Palette& p, int frame) {
    Canvas fig(31, 43);
    // Frames 0 and 1 show him poking, 2 and 3 the shock. In a shock nearly every body colour moves
    // to the yellow ramp, so he seems to glow while the drawing code stays the same.
    const bool shock = frame >= 2;
    const std::uint8_t ink = p("ink", 0);
    const std::uint8_t skin = shock ? p("yellow", 8) : p("skin", 6);
    const std::uint8_t skinDark = shock ? p("yellow", 6) : p("skin", 4);
    const std::uint8_t shirt = shock ? p("yellow", 9) : p("green", 5);
    const std::uint8_t shirtDark = shock ? p("yellow", 7) : p("green", 3);
    const std::uint8_t stripe = shock ? p("yellow", 6) : p("yellow", 6);
    const std::uint8_t shorts = shock ? p("yellow", 7) : p("blue", 3);
    const std::uint8_t hair = shock ? p("yellow", 5) : p("orange", 3);
    // In frame 1 head and trunk sink by a pixel. The knees and feet have fixed rows, so he stays
    // planted on the floor.
    const float bob = frame == 1 ? 1.0f : 0.0f;
    const float headCx = 11.5f, headCy = 14.5f + bob;

    // Legs: kneeling on one knee, the other foot forward.
    stroke(fig, 10, 30 + bob, 8, 39, 3.2f, skinDark);
    stroke(fig, 8, 39, 5, 40, 3.0f, skinDark);
    stroke(fig, 13, 30 + bob, 17, 35, 3.4f, skin);
    stroke(fig, 17, 35, 17, 40, 3.0f, skin);
    fig.rect(15, 40, 6, 2, p("red", 4));
    fig.rect(3, 40, 4, 2, p("red", 3));
    // Shorts and shirt.
    fig.polygon({{7, 27 + bob}, {16, 27 + bob}, {17, 32 + bob}, {7, 32 + bob}}, shorts);
    fig.polygon({{7, 19 + bob}, {15, 19 + bob}, {16, 28 + bob}, {7, 28 + bob}}, shirt);
    fig.hline(7, 15, static_cast<int>(22 + bob), stripe);
    fig.hline(7, 15, static_cast<int>(25 + bob), stripe);
    fig.vline(7, static_cast<int>(20 + bob), static_cast<int>(27 + bob), shirtDark);
    // Far arm holding the plug's cable.
    stroke(fig, 9, 21 + bob, 6, 27 + bob, 2.2f, shirtDark);
    fig.disc(6, 28 + bob, 1.3f, 1.3f, skinDark);
    // Head with a cowlick (or hair on end when he gets the shock).
    fig.disc(headCx, headCy, 5.0f, 5.2f, skin);
    fig.set(static_cast<int>(headCx + 5), static_cast<int>(headCy + 1), skin);
    if (shock) {
        for (int i = 0; i < 6; ++i) {
            float x = headCx - 5 + i * 2.0f;
            // Six strands fan out: the first leans 2 pixels left, the last 2 right. Their tips
            // alternate between 10 and 12 pixels above the head's centre, which makes them look
            // ragged.
            stroke(fig, x, headCy - 4, x + (i - 2.5f) * 0.8f, headCy - 10 - (i % 2) * 2, 1.2f, hair);
        }
    } else {
        fig.disc(headCx - 1.0f, headCy - 3.2f, 5.2f, 2.8f, hair);
        fig.rect(static_cast<int>(headCx - 6), static_cast<int>(headCy - 3), 3, 5, hair);
        fig.set(static_cast<int>(headCx), static_cast<int>(headCy - 7), hair);
        fig.set(static_cast<int>(headCx + 1), static_cast<int>(headCy - 8), hair);
    }
    // Face: a mischievous grin, or round eyes and an open mouth.
    if (shock) {
        fig.disc(headCx + 1.5f, headCy - 0.5f, 1.3f, 1.3f, p("grey", 13));
        fig.disc(headCx + 4.0f, headCy - 0.5f, 1.3f, 1.3f, p("grey", 13));
        fig.set(static_cast<int>(headCx + 1.5f), static_cast<int>(headCy - 0.5f), ink);
        fig.set(static_cast<int>(headCx + 4.0f), static_cast<int>(headCy - 0.5f), ink);
        fig.disc(headCx + 3.0f, headCy + 3.0f, 1.2f, 1.5f, ink);
    } else {
        fig.set(static_cast<int>(headCx + 2), static_cast<int>(headCy - 1), ink);
        fig.set(static_cast<int>(headCx + 4), static_cast<int>(headCy - 1), ink);
        fig.hline(static_cast<int>(headCx + 1), static_cast<int>(headCx + 4), static_cast<int>(headCy + 2), ink);
        fig.set(static_cast<int>(headCx + 4), static_cast<int>(headCy + 1), ink);
        fig.disc(headCx - 0.5f, headCy + 1.0f, 1.0f, 0.8f, p("orange", 4));
    }
    // Near arm stretched to the socket with a fork.
    float handY = 22.0f + bob + (frame == 1 ? -1.0f : 0.0f);
    stroke(fig, 12, 21 + bob, 21, handY, 2.4f, shirt);
    fig.disc(22, handY, 1.5f, 1.5f, skin);
    fig.hline(23, 28, static_cast<int>(handY), p("grey", 11));
    fig.set(29, static_cast<int>(handY) - 1, p("grey", 11));
    fig.set(29, static_cast<int>(handY) + 1, p("grey", 11));
    // The prongs end in column 30, the last of the picture, so the caller has to put the picture's
    // right edge at the socket.
    fig.set(30, static_cast<int>(handY) - 1, p("grey", 12));
    fig.set(30, static_cast<int>(handY) + 1, p("grey", 12));
    // Before the sparks, so that the bolts stay bright lines without an ink border.
    fig.outline(ink);

    if (shock) {
        // Sparks: zig-zag bolts around the fork and the boy, alternating between the frames.
        std::uint8_t bolt = frame == 2 ? p("grey", 13) : p("yellow", 9);
        std::uint8_t bolt2 = frame == 2 ? p("teal", 5) : p("orange", 4);
        // Joins neighbouring points, so four points give three segments; fewer than two draw
        // nothing.
        auto zig = [&](std::vector<Point> pts, std::uint8_t c) {
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                fig.line(static_cast<int>(pts[i].x), static_cast<int>(pts[i].y), static_cast<int>(pts[i + 1].x),
                         static_cast<int>(pts[i + 1].y), c);
        };
        // The two shock frames use different paths as well as different colours, which makes the
        // bolts flicker when they alternate.
        if (frame == 2) {
            zig({{27, 20}, {25, 15}, {28, 12}, {26, 7}}, bolt);
            zig({{28, 24}, {26, 29}, {29, 31}, {27, 36}}, bolt2);
            zig({{4, 8}, {1, 12}, {4, 15}, {1, 19}}, bolt);
            zig({{18, 2}, {21, 5}, {19, 8}}, bolt2);
        } else {
            zig({{29, 19}, {30, 14}, {27, 11}, {29, 5}}, bolt);
            zig({{26, 25}, {29, 28}, {26, 32}, {29, 36}}, bolt2);
            zig({{3, 22}, {0, 26}, {3, 29}}, bolt);
            zig({{6, 1}, {3, 4}, {6, 7}}, bolt2);
        }
        // The flash sits at the prongs, over the ends of the bolts.
        fig.disc(29, 22, 2.0f, 2.0f, p("grey", 13));
    }
    return fig;
}

}  // namespace

std::vector<Canvas> fiddlerFrames(const ArtContext& a) {
    std::vector<Canvas> out;
    for (int f = 0; f < 4; ++f) out.push_back(fiddlerFrame(a.play, f));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Meter, energy bar, markers, digits.

std::vector<Canvas> meterFrames(const ArtContext& a) {
    const Palette& p = a.play;
    // Two pictures of equal size, so both can be drawn at the same position: the glass, and the
    // full column of colour seen through it.
    Canvas frame(12, 48), filling(12, 48);
    // The frame: a glass tube with a cap and a foot; its inside stays transparent.
    frame.roundRect(0, 0, 12, 48, 3, p("ink", 0));
    frame.roundRect(1, 1, 10, 46, 2, p("grey", 11));
    // Cuts the opening, columns 3 to 8 and rows 3 to 44. The gradient of the filling below covers
    // the same rectangle; change both together.
    frame.rect(3, 3, 6, 42, kTransparent);
    frame.vline(2, 3, 44, p("grey", 13));
    frame.vline(9, 3, 44, p("grey", 7));
    // Seven scale marks from row 8 to row 44, at the left side of the opening.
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
    std::vector<std::uint8_t> ramp = {p("green", 5), p("green", 6), p("yellow", 6), p("yellow", 5),
                                      p("orange", 3), p("red", 4), p("red", 3)};
    // The last argument turns the gradient sideways: green at the left end, red at the right.
    bar.gradient(1, 1, 95, 10, ramp, true);
    // Shading: a bright top and a darker bottom make it a tube.
    for (int x = 1; x < 96; ++x) {
        bar.set(x, 2, p("grey", 13));
        // Where the row below is the darkest red, this row takes a brighter red as a soft
        // reflection; elsewhere it keeps its colour.
        bar.set(x, 3, bar.get(x, 4) == p("red", 3) ? p("red", 5) : bar.get(x, 3));
        bar.set(x, 10, p("grey", 4));
    }
    // Seven dividers from x 12 to 84 split the bar into eight cells. The border is drawn after
    // them and closes the ends.
    for (int x = 12; x < 96; x += 12) bar.vline(x, 1, 10, p("grey", 4));
    bar.frame(0, 0, 97, 12, p("ink", 0));
    return bar;
}

// The markers 1, X and 2, in this order. They take their colours from the quiz palette, unlike the
// figures above.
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
        // One pixel smaller each way than the dark gold beneath it, which remains visible along
        // the right and lower edges as a shadow.
        c.roundRect(1, 1, 13, 16, 3, face);
        c.hline(4, 11, 2, p("gold", 7));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 6; ++x)
                if (shapes[m][y][x] == '#') {
                    // An offset of 5 centres the 6 by 9 sign on the 16 by 19 plate, with five
                    // pixels left on every side.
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
        // A line that begins with '#' is a comment, so a row of pixels has to begin with some
        // other character.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '=') {
            // The test on row avoids an empty picture at the first '=' or when two follow each
            // other. The last digit has no '=' after it and is added after the loop.
            if (row) out.push_back(cur);
            // This gives cur its 7 by 10 size, so an '=' line has to come before the first row of
            // pixels.
            cur = Canvas(7, 10, p("night", 1));
            row = 0;
            continue;
        }
        // Longer lines are cut at seven characters; shorter ones leave the night background in the
        // remaining columns.
        for (int x = 0; x < 7 && x < static_cast<int>(line.size()); ++x) {
            char ch = line[x];
            // '#' is the bright core, '+' a dimmer yellow and ':' a faint night shade; other
            // characters count as background.
            std::uint8_t col = ch == '#' ? p("yellow", 8) : ch == '+' ? p("yellow", 5) : ch == ':' ? p("night", 3) : p("night", 1);
            cur.set(x, row, col);
        }
        ++row;
    }
    if (row) out.push_back(cur);
    return out;
}

Canvas fontStripImage(const ArtContext& a) { return fontStrip(a.font, a.quiz("ink", 0), kTransparent); }

}  // namespace resgen
