// The pause picture and its block letters.
#include "shell/pause_overlay.h"

#include <algorithm>

#include "scene/image.h"
#include "scene/palette.h"

namespace shell {

namespace {

// Letters of 5 x 7 dots, a row per byte (bit 4 the leftmost dot), for the pause text in both
// languages; any other character is a blank.
const std::uint8_t* blockGlyph(char ch) {
    // 0x1E is 11110 in binary, four dots from the left edge; 0x11 is 10001, the two outer dots.
    static constexpr std::uint8_t letterP[7] = {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
    static constexpr std::uint8_t letterA[7] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    static constexpr std::uint8_t letterU[7] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    static constexpr std::uint8_t letterS[7] = {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
    static constexpr std::uint8_t letterE[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    static constexpr std::uint8_t blankLetter[7] = {};
    switch (ch) {
    case 'P': return letterP;
    case 'A': return letterA;
    case 'U': return letterU;
    case 'S': return letterS;
    case 'E': return letterE;
    default: return blankLetter;
    }
}

std::uint8_t* rowOf(const FrameView& frame, int y) {
    return frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.pitch;
}

}  // namespace

std::uint8_t extremeIndex(const scene::Palette* palette, bool lightest) {
    if (!palette) return lightest ? 255 : 0;
    // The starting value -1 or 1 << 30 lets the first eligible colour win.
    int best = 0, bestLight = lightest ? -1 : 1 << 30;
    const auto& colours = palette->colours();
    for (int i = 0; i < 256; ++i) {
        const auto& c = colours[static_cast<std::size_t>(i)];
        // Green weighs most and blue least: 200 of green alone gives 1200, 200 of red 600, 200 of
        // blue 200.
        const int light = 3 * c.r + 6 * c.g + c.b;
        // The comparison is strict, so among equally light colours the lowest index is kept.
        if (i != scene::transparentIndex && (lightest ? light > bestLight : light < bestLight)) {
            bestLight = light;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

void drawBlockWord(const FrameView& frame, const std::string& word, std::uint8_t dark, std::uint8_t light,
                   int dotSize) {
    constexpr int gap = 1;
    // The last letter has no gap after it: PAUSE with dots of 5 is 5 * 6 * 5 - 5 = 145 pixels
    // wide.
    const int wordWidth = static_cast<int>(word.size()) * (5 + gap) * dotSize - gap * dotSize;
    const int bandHeight = 7 * dotSize + 24;
    const int bandTop = (frame.height - bandHeight) / 2;
    // In a frame lower than the band bandTop is negative, so the rows are clamped to the frame.
    for (int y = std::max(0, bandTop); y < std::min(frame.height, bandTop + bandHeight); ++y)
        std::fill_n(rowOf(frame, y), frame.width, dark);
    int left = (frame.width - wordWidth) / 2;
    const int top = bandTop + 12;
    for (char ch : word) {
        const std::uint8_t* glyph = blockGlyph(ch);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // Column 0 tests bit 4 and column 4 bit 0, matching the glyph rows.
                if (!(glyph[row] & (0x10 >> col))) continue;
                for (int dy = 0; dy < dotSize; ++dy) {
                    const int fy = top + row * dotSize + dy, fx = left + col * dotSize;
                    // Above and below, a dot is cut row by row; at the sides a dot that crosses
                    // the edge is left out whole.
                    if (fy < 0 || fy >= frame.height || fx < 0 || fx + dotSize > frame.width) continue;
                    std::fill_n(rowOf(frame, fy) + fx, dotSize, light);
                }
            }
        left += (5 + gap) * dotSize;
    }
}

bool PauseOverlay::fits(const FrameView& frame) const {
    // Compares only the byte count, pitch times height. After restore() the buffer is empty, so no
    // frame with pixels fits until the next capture.
    return kept_.size() == static_cast<std::size_t>(frame.pitch) * static_cast<std::size_t>(frame.height);
}

void PauseOverlay::capture(const FrameView& frame) {
    // Copies whole rows, including any bytes between width and pitch, so the frame must have pitch
    // * height readable bytes.
    kept_.assign(frame.pixels, frame.pixels + static_cast<std::ptrdiff_t>(frame.pitch) * frame.height);
    shown_.reset();
}

void PauseOverlay::restore(const FrameView& frame) {
    // A frame whose byte count changed since the capture is left as it is, and the kept picture is
    // dropped all the same.
    if (fits(frame)) std::copy(kept_.begin(), kept_.end(), frame.pixels);
    kept_.clear();
}

void PauseOverlay::show(const FrameView& frame, const std::string& word, const scene::Palette* palette) {
    if (!fits(frame)) return;
    if (shown_ && *shown_ == word) return;
    shown_ = word;
    // Starting from the kept frame removes the band and letters of an earlier word. It comes
    // before the test for an empty word, so that the bare frame is drawn and counts as shown too.
    std::copy(kept_.begin(), kept_.end(), frame.pixels);
    if (word.empty()) return;
    drawBlockWord(frame, word, extremeIndex(palette, false), extremeIndex(palette, true));
}

}  // namespace shell
