// The four tenants, walking left in three frames each.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "tenant_looks.h"

namespace resgen {

namespace {

// Paints one walking figure back to front, so that each later part hides the joins of the earlier
// ones: far limbs, near leg, body, head, then the carried item and the near arm. The figure faces
// left, so smaller x is forward. Positions derive from a few anchors: height moves head and
// shoulders down by its full value and the hip by 0.4 of it, while the feet stay put. The frame
// number changes only the foot and arm offsets, and tenantFrames calls this once for each of the
// three frames.
Canvas tenantFrame(const Palette& p, const TenantLook& k, int frame) {
    Canvas fig(22, 43);
    const std::uint8_t skin = p(k.skin.ramp, k.skin.shade), skinDark = p(k.skin.ramp, k.skin.shade - 2);
    const std::uint8_t top = p(k.top.ramp, k.top.shade), topDark = p(k.top.ramp, k.top.shade - 2),
                       topLight = p(k.top.ramp, k.top.shade + 2);
    // The darker leg shade stops at 0, so a leg shade of 1 gives 0 and not -1.
    const std::uint8_t legs = p(k.legs.ramp, k.legs.shade),
                       legsDark = p(k.legs.ramp, std::max(0, k.legs.shade - 2));
    const std::uint8_t hair = p(k.hair.ramp, k.hair.shade);
    const std::uint8_t shoes = p(k.shoes.ramp, k.shoes.shade);
    const int h = k.height;
    const float headCx = 10.5f, headCy = 6.5f + static_cast<float>(h), headR = 4.2f;
    const float hipY = 26.0f + static_cast<float>(h) * 0.4f, footY = 41.0f;
    const float shoulderY = 13.5f + static_cast<float>(h);
    // Stride: frame 0 near leg forward, 1 passing, 2 far leg forward.
    float stride = frame == 1 ? 0.0f : 4.2f;
    // Negative is forward: frame 0 puts the near foot at -4.2 and the far one at 4.2, and frame 2
    // swaps them. In the passing frame the feet stay 1.6 apart, so both legs remain visible.
    float nearFoot = frame == 0 ? -stride : frame == 2 ? stride : -0.8f;
    float farFoot = -nearFoot;
    // Arms swing against the legs: in frame 0 the near foot is forward and the near hand is 3.5
    // back. The far arm takes the opposite sign, at 0.8 of the swing.
    float armSwing = frame == 1 ? 0.0f : (frame == 0 ? 3.5f : -3.5f);

    // Far arm and leg first, in darker shades.
    stroke(fig, 12.0f, shoulderY + 1, 12.0f - armSwing * 0.8f, shoulderY + 10, 2.4f, topDark);
    fig.disc(12.0f - armSwing * 0.8f, shoulderY + 11, 1.3f, 1.3f, skinDark);
    if (!k.dress) {
        stroke(fig, 11.5f, hipY, 11.0f + farFoot, footY - 1.5f, 3.0f, legsDark);
    } else {
        stroke(fig, 11.5f, hipY + 4, 11.0f + farFoot * 0.7f, footY - 1.5f, 1.8f, skinDark);
    }
    fig.rect(static_cast<int>(9.0f + farFoot), 40, 4, 2, shoes);

    // Near leg.
    if (!k.dress) {
        stroke(fig, 10.0f, hipY, 10.0f + nearFoot, footY - 1.5f, 3.2f, legs);
    } else {
        stroke(fig, 10.0f, hipY + 4, 10.0f + nearFoot * 0.7f, footY - 1.5f, 1.8f, skin);
    }
    // Under a dress the shoe offset shrinks by the same 0.7 as the leg, or the shoe would part
    // from it. In frame 0 the shoe starts at column 4 with trousers and at column 5 with a dress.
    int nx = static_cast<int>(std::lround(8.0f + nearFoot * (k.dress ? 0.7f : 1.0f)));
    fig.rect(nx, 40, 5, 2, shoes);

    // Body.
    if (k.dress) {
        // The hem lies two rows below the point where the bare legs start, so it covers their
        // tops.
        fig.polygon({{7.5f, shoulderY}, {14.0f, shoulderY}, {16.5f, hipY + 6}, {5.0f, hipY + 6}}, top);
        fig.hline(5, 16, static_cast<int>(hipY + 6), topDark);
        // A shadow along the flared back edge: it moves one column right every five rows, from
        // column 13 near the shoulder to 16 by the hem for a tenant of height 0.
        for (int y = static_cast<int>(shoulderY) + 2; y < static_cast<int>(hipY + 6); ++y)
            fig.set(13 + (y - static_cast<int>(shoulderY)) / 5, y, topDark);
    } else {
        fig.polygon({{7.5f, shoulderY}, {14.0f, shoulderY}, {14.0f, hipY + 1}, {8.0f, hipY + 1}}, top);
        fig.vline(13, static_cast<int>(shoulderY) + 1, static_cast<int>(hipY), topDark);
        fig.rect(8, static_cast<int>(hipY), 6, 1, p(k.belt.ramp, k.belt.shade));  // belt
    }
    fig.hline(8, 10, static_cast<int>(shoulderY) + 1, topLight);
    // Neck and collar or tie.
    fig.rect(9, static_cast<int>(headCy + headR) - 1, 3, 3, skinDark);
    // The colour is looked up only when there is a chest detail to draw; for Chest::None no branch
    // below uses the value.
    const std::uint8_t chest =
        k.chest == Chest::None ? transparentIndex : p(k.chestColour.ramp, k.chestColour.shade);
    if (k.chest == Chest::Tie) {
        // The left column runs one row longer than the right, which gives the tie its tip. Chest
        // details other than the stripes sit left of the middle because that is the figure's
        // front.
        fig.vline(9, static_cast<int>(shoulderY) + 1, static_cast<int>(shoulderY) + 6, chest);
        fig.vline(10, static_cast<int>(shoulderY) + 1, static_cast<int>(shoulderY) + 5, chest);
    } else if (k.chest == Chest::Buttons) {
        fig.set(9, static_cast<int>(shoulderY) + 3, chest);
        fig.set(9, static_cast<int>(shoulderY) + 6, chest);
        fig.set(9, static_cast<int>(shoulderY) + 9, chest);
    } else if (k.chest == Chest::Stripes) {
        fig.hline(8, 13, static_cast<int>(shoulderY) + 5, chest);
        fig.hline(8, 13, static_cast<int>(shoulderY) + 6, chest);
    }

    // Head: facing left, so the nose sticks out on the left.
    fig.disc(headCx, headCy, headR, headR + 0.6f, skin);
    fig.set(static_cast<int>(headCx - headR) - 1, static_cast<int>(headCy) + 1, skin);
    fig.set(static_cast<int>(headCx - headR), static_cast<int>(headCy) + 2, skin);
    fig.set(static_cast<int>(headCx + 2), static_cast<int>(headCy) + 1, skinDark);  // ear
    // Hair goes over the finished skin, shifted right towards the back of the head. Only the short
    // style leaves the ear showing: its block ends one row above, while the blocks of the other
    // three cover it.
    switch (k.hairStyle) {
    case HairStyle::Short:
        fig.disc(headCx + 0.8f, headCy - 2.2f, headR, 2.6f, hair);
        fig.rect(static_cast<int>(headCx + 1), static_cast<int>(headCy - 2), 4, 3, hair);
        break;
    case HairStyle::Long:  // down the back
        fig.disc(headCx + 0.8f, headCy - 2.0f, headR + 0.5f, 3.0f, hair);
        fig.rect(static_cast<int>(headCx + 1), static_cast<int>(headCy - 2), 4, 10, hair);
        // The darker strip reaches two rows below the main block, so the hair ends in a shaded tip
        // over the back.
        fig.rect(static_cast<int>(headCx + 3), static_cast<int>(headCy + 2), 2, 8,
                 p(k.hair.ramp, k.hair.shade - 1));
        break;
    case HairStyle::Fringe:  // round a bald crown
        // No disc is drawn here, so the crown keeps the skin colour; the single lighter pixel is
        // its shine.
        fig.rect(static_cast<int>(headCx + 1), static_cast<int>(headCy - 1), 4, 3, hair);
        fig.set(static_cast<int>(headCx - 2), static_cast<int>(headCy - 4), p(k.skin.ramp, k.skin.shade + 1));
        break;
    case HairStyle::Cap:  // its peak to the front
        fig.disc(headCx + 0.5f, headCy - 2.6f, headR, 2.4f, p(k.cap.ramp, k.cap.shade));
        fig.rect(static_cast<int>(headCx - headR) - 2, static_cast<int>(headCy - 2), 5, 1,
                 p(k.cap.ramp, k.cap.shade - 2));
        fig.rect(static_cast<int>(headCx + 2), static_cast<int>(headCy - 1), 3, 4, hair);
        break;
    }
    // Eye, mouth.
    fig.set(static_cast<int>(headCx - 2), static_cast<int>(headCy), p("ink", 0));
    // The rims surround the eye pixel without covering it, so the eye must keep its place between
    // them. The top line runs on towards the ear as the side piece.
    if (k.glasses) {
        fig.set(static_cast<int>(headCx - 3), static_cast<int>(headCy - 1), p("grey", 2));
        fig.set(static_cast<int>(headCx - 1), static_cast<int>(headCy - 1), p("grey", 2));
        fig.hline(static_cast<int>(headCx - 3), static_cast<int>(headCx + 1), static_cast<int>(headCy - 1),
                  p("grey", 2));
        fig.set(static_cast<int>(headCx - 3), static_cast<int>(headCy + 1), p("grey", 2));
        fig.set(static_cast<int>(headCx - 1), static_cast<int>(headCy + 1), p("grey", 2));
    }
    fig.set(static_cast<int>(headCx - 3), static_cast<int>(headCy + 3), p("red", 2));

    // Something to carry tells the four apart at a glance: a backpack goes on first, behind the arm.
    if (k.carries == Carry::Backpack) {
        fig.rect(14, static_cast<int>(shoulderY) + 1, 3, 9, p("orange", 3));
        fig.vline(14, static_cast<int>(shoulderY) + 1, static_cast<int>(shoulderY) + 9, p("orange", 2));
        fig.set(15, static_cast<int>(shoulderY) + 4, p("yellow", 6));
    }
    // Near arm over the body.
    const float hx = 10.0f + armSwing, hy = shoulderY + 11;
    stroke(fig, 10.0f, shoulderY + 1, hx, shoulderY + 10, 2.6f, top);
    fig.disc(hx, hy, 1.4f, 1.4f, skin);
    switch (k.carries) {
    case Carry::Mug:  // of coffee
        fig.rect(static_cast<int>(hx) - 3, static_cast<int>(hy) - 2, 3, 4, p("grey", 13));
        fig.set(static_cast<int>(hx) - 3, static_cast<int>(hy) - 2, p("wood", 2));
        break;
    case Carry::Handbag:
        fig.vline(static_cast<int>(hx), static_cast<int>(hy) + 1, static_cast<int>(hy) + 2, p("ink", 0));
        fig.rect(static_cast<int>(hx) - 2, static_cast<int>(hy) + 3, 5, 4, p("purple", 3));
        fig.hline(static_cast<int>(hx) - 1, static_cast<int>(hx) + 1, static_cast<int>(hy) + 4,
                  p("purple", 5));
        break;
    case Carry::Stick:
        // The stick ends on row 41, the lower row of the shoes, so it meets the ground at any
        // height. In frame 2 hx truncates to 6 and the tip lands on column 0, so a longer reach
        // would leave the canvas.
        fig.line(static_cast<int>(hx) - 1, static_cast<int>(hy), static_cast<int>(hx) - 6, 41, p("grey", 1));
        fig.set(static_cast<int>(hx), static_cast<int>(hy) - 1, p("grey", 1));
        break;
    // Covers empty hands and also the backpack, which is already painted.
    default: break;
    }

    // Comes last so that the carried item and the near arm are part of the figure being outlined.
    fig.outline(p("ink", 0));
    return fig;
}

}  // namespace

// Returns the frames in stride order, 0 to 2, which is the numbering tenantFrame bases its poses
// on. Each is painted on a fresh canvas with the play palette, so no frame depends on another.
std::vector<Canvas> tenantFrames(const ArtContext& a, const TenantLook& look) {
    std::vector<Canvas> out;
    for (int f = 0; f < 3; ++f) out.push_back(tenantFrame(a.play, look, f));
    return out;
}

}  // namespace resgen
