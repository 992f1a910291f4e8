// Fiddler, a boy facing right who pokes a fork into the socket at the right edge of his picture.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace resgen {

namespace {

// Paints one 31 x 43 frame of the boy: 0 and 1 are calm, with the body a pixel lower in 1, and 2
// and 3 are the shock, with the bones showing in 3. The parts go on from back to front, so the
// order of the statements decides what covers what. The ink outline is added once the figure is
// complete; bones and sparks follow it and so get no outline of their own. fiddlerFrames calls
// this for the four frames and collects them in order.
Canvas fiddlerFrame(const Palette& p, int frame) {
    Canvas fig(31, 43);
    const bool shock = frame >= 2;
    const std::uint8_t ink = p("ink", 0);
    // The shock swaps the colours of skin and clothes for yellows here, so that the drawing below
    // can be shared by both states.
    const std::uint8_t skin = shock ? p("yellow", 8) : p("skin", 6);
    const std::uint8_t skinDark = shock ? p("yellow", 6) : p("skin", 4);
    const std::uint8_t shirt = shock ? p("yellow", 9) : p("green", 5);
    const std::uint8_t shirtDark = shock ? p("yellow", 7) : p("green", 3);
    const std::uint8_t stripe = shock ? p("yellow", 6) : p("yellow", 6);
    const std::uint8_t shorts = shock ? p("yellow", 7) : p("blue", 3);
    const std::uint8_t hair = shock ? p("yellow", 5) : p("orange", 3);
    // Added to the rows of head, trunk and hips but not to the feet, so in frame 1 he sinks by a
    // pixel while his shoes stay in place.
    const float bob = frame == 1 ? 1.0f : 0.0f;
    const float headCx = 11.5f, headCy = 14.5f + bob;

    // Legs: kneeling on one knee, the other foot forward.
    stroke(fig, 10, 30 + bob, 8, 39, 3.2f, skinDark);
    // The far leg is drawn first and in the darker skin, so that the near one lies over it.
    stroke(fig, 8, 39, 5, 40, 3.0f, skinDark);
    stroke(fig, 13, 30 + bob, 17, 35, 3.4f, skin);
    stroke(fig, 17, 35, 17, 40, 3.0f, skin);
    fig.rect(15, 40, 6, 2, p("red", 4));
    fig.rect(3, 40, 4, 2, p("red", 3));
    // Shorts and shirt.
    fig.polygon({{7, 27 + bob}, {16, 27 + bob}, {17, 32 + bob}, {7, 32 + bob}}, shorts);
    // Reaches one row below the top of the shorts and is painted after them, which leaves no gap
    // at the waist.
    fig.polygon({{7, 19 + bob}, {15, 19 + bob}, {16, 28 + bob}, {7, 28 + bob}}, shirt);
    fig.hline(7, 15, static_cast<int>(22 + bob), stripe);
    fig.hline(7, 15, static_cast<int>(25 + bob), stripe);
    fig.vline(7, static_cast<int>(20 + bob), static_cast<int>(27 + bob), shirtDark);
    // Far arm holding the plug's cable.
    stroke(fig, 9, 21 + bob, 6, 27 + bob, 2.2f, shirtDark);
    fig.disc(6, 28 + bob, 1.3f, 1.3f, skinDark);
    // Head with a cowlick (or hair on end when he gets the shock).
    fig.disc(headCx, headCy, 5.0f, 5.2f, skin);
    // The head's disc touches column 16 only on row 14; this adds the pixel below it to the
    // profile.
    fig.set(static_cast<int>(headCx + 5), static_cast<int>(headCy + 1), skin);
    if (shock) {
        for (int i = 0; i < 6; ++i) {
            // Six strands start two pixels apart and fan out: their tips lean from 2 pixels left
            // to 2 pixels right. Every second one is two pixels longer, for a ragged edge.
            float x = headCx - 5 + static_cast<float>(i) * 2.0f;
            stroke(fig, x, headCy - 4, x + (static_cast<float>(i) - 2.5f) * 0.8f,
                   headCy - 10 - static_cast<float>((i % 2) * 2), 1.2f, hair);
        }
    } else {
        fig.disc(headCx - 1.0f, headCy - 3.2f, 5.2f, 2.8f, hair);
        fig.rect(static_cast<int>(headCx - 6), static_cast<int>(headCy - 3), 3, 5, hair);
        // Two single pixels above the hair, the second one further right and higher, make the
        // cowlick.
        fig.set(static_cast<int>(headCx), static_cast<int>(headCy - 7), hair);
        fig.set(static_cast<int>(headCx + 1), static_cast<int>(headCy - 8), hair);
    }
    // Face: a mischievous grin, or round eyes and an open mouth.
    if (shock) {
        // The eyes differ in width because disc tests pixel centres: the one centred on x 13
        // covers columns 12 and 13, the one on 15.5 covers 14 to 16.
        fig.disc(headCx + 1.5f, headCy - 0.5f, 1.3f, 1.3f, p("grey", 13));
        fig.disc(headCx + 4.0f, headCy - 0.5f, 1.3f, 1.3f, p("grey", 13));
        fig.set(static_cast<int>(headCx + 1.5f), static_cast<int>(headCy - 0.5f), ink);
        fig.set(static_cast<int>(headCx + 4.0f), static_cast<int>(headCy - 0.5f), ink);
        fig.disc(headCx + 3.0f, headCy + 3.0f, 1.2f, 1.5f, ink);
    } else {
        fig.set(static_cast<int>(headCx + 2), static_cast<int>(headCy - 1), ink);
        fig.set(static_cast<int>(headCx + 4), static_cast<int>(headCy - 1), ink);
        fig.hline(static_cast<int>(headCx + 1), static_cast<int>(headCx + 4), static_cast<int>(headCy + 2),
                  ink);
        // One pixel above the right end of the mouth turns the corner up into the grin.
        fig.set(static_cast<int>(headCx + 4), static_cast<int>(headCy + 1), ink);
        fig.disc(headCx - 0.5f, headCy + 1.0f, 1.0f, 0.8f, p("orange", 4));
    }
    // Near arm stretched to the socket with a fork.
    float handY = 22.0f + bob + (frame == 1 ? -1.0f : 0.0f);
    stroke(fig, 12, 21 + bob, 21, handY, 2.4f, shirt);
    fig.disc(22, handY, 1.5f, 1.5f, skin);
    fig.hline(23, 28, static_cast<int>(handY), p("grey", 11));
    // The prongs lie on the rows above and below the handle and end in column 30, the last of the
    // picture.
    fig.set(29, static_cast<int>(handY) - 1, p("grey", 11));
    fig.set(29, static_cast<int>(handY) + 1, p("grey", 11));
    fig.set(30, static_cast<int>(handY) - 1, p("grey", 12));
    fig.set(30, static_cast<int>(handY) + 1, p("grey", 12));
    // Must come after the last part of the figure and before the x-ray, which tells the outline
    // from the flesh by its ink colour.
    fig.outline(ink);

    if (frame == 3) {
        // The cartoon x-ray: for a blink the shock shows his bones.
        for (int j = 0; j < fig.height(); ++j)
            for (int i = 0; i < fig.width(); ++i)
                if (fig.get(i, j) != transparentIndex && fig.get(i, j) != ink) fig.set(i, j, p("grey", 3));
        // Bones go on after the flesh has been darkened, or they would be darkened with it. Many
        // of their rows are plain numbers without bob, which is 0 in this frame.
        const std::uint8_t bone = p("grey", 13);
        fig.disc(headCx, headCy - 0.5f, 3.6f, 3.6f, bone);
        fig.rect(static_cast<int>(headCx) - 1, static_cast<int>(headCy) + 2, 4, 2, bone);
        // The skull has covered the face, so the eye sockets are set anew in ink.
        fig.set(static_cast<int>(headCx) + 1, static_cast<int>(headCy) - 1, ink);
        fig.set(static_cast<int>(headCx) + 3, static_cast<int>(headCy) - 1, ink);
        fig.vline(11, 20, 29, bone);
        for (int y = 21; y <= 25; y += 2) fig.hline(8, 14, y, bone);
        fig.hline(8, 14, 29, bone);
        fig.line(12, 21, 21, static_cast<int>(handY), bone);
        fig.line(9, 21, 6, 27, bone);
        fig.line(10, 30, 8, 39, bone);
        fig.line(13, 30, 17, 35, bone);
        fig.line(17, 35, 17, 39, bone);
    }
    // Comes after the x-ray, which would otherwise turn the bolts grey in frame 3.
    if (shock) {
        // Sparks: zig-zag bolts around the fork and the boy, alternating between the frames.
        std::uint8_t bolt = frame == 2 ? p("grey", 13) : p("yellow", 9);
        std::uint8_t bolt2 = frame == 2 ? p("teal", 5) : p("orange", 4);
        // Joins neighbouring points, so four points give three strokes. Writing the test as i + 1
        // < size also keeps an empty list from wrapping round.
        auto zig = [&](std::vector<Point> pts, std::uint8_t c) {
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                fig.line(static_cast<int>(pts[i].x), static_cast<int>(pts[i].y),
                         static_cast<int>(pts[i + 1].x), static_cast<int>(pts[i + 1].y), c);
        };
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
        // The flash is painted last and covers the tips of the fork, on columns 27 to 30 and rows
        // 20 to 23.
        fig.disc(29, 22, 2.0f, 2.0f, p("grey", 13));
    }
    return fig;
}

}  // namespace

// The pixels are indices from the play palette, so the frames must be shown or stored with that
// one.
std::vector<Canvas> fiddlerFrames(const ArtContext& a) {
    std::vector<Canvas> out;
    for (int f = 0; f < 4; ++f) out.push_back(fiddlerFrame(a.play, f));
    return out;
}

}  // namespace resgen
