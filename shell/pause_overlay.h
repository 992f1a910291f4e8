// The picture that stands while the game is paused: the frame as it was, and the pause word over
// it in block letters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scene {
class Palette;
}

namespace shell {

// An 8-bit frame the overlay draws into: `height` rows of `width` indices, `pitch` bytes apart.
struct FrameView {
    std::uint8_t* pixels;
    int width;
    int height;
    int pitch;
};

// Main thread only. Nothing else draws while the game is paused, so the overlay keeps the frame
// it stands over and makes the picture again only when what it shows changes.
class PauseOverlay {
public:
    // At the start of a pause: keeps the frame as it is.
    void capture(const FrameView& frame);
    // At its end: puts the kept frame back (states that draw nothing keep what it showed).
    void restore(const FrameView& frame);

    // Shows the kept frame with `word` over it, or bare when `word` is empty; the colours are
    // the palette's darkest and lightest. Does nothing when nothing was captured for a frame of
    // this size, or when the same is already shown.
    void show(const FrameView& frame, const std::string& word, const scene::Palette* palette);
    // Whether show() has drawn its picture since the capture.
    bool shown() const { return shown_.has_value(); }

private:
    bool fits(const FrameView& frame) const;

    std::vector<std::uint8_t> kept_;
    std::optional<std::string> shown_;  // the word drawn ("" none); unset: not drawn
};

// Draws `word` in block letters of 5 x 7 dots `dotSize` pixels wide, centred on a band of `dark`
// across the middle of the frame; letters beyond P, A, U, S and E are blanks.
void drawBlockWord(const FrameView& frame, const std::string& word, std::uint8_t dark, std::uint8_t light,
                   int dotSize = 5);

// The palette's darkest (or lightest) colour but the transparent index; 0 (255) without one.
std::uint8_t extremeIndex(const scene::Palette* palette, bool lightest);

}  // namespace shell
