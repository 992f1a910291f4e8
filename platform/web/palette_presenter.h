// The 8-bit frame shown through its palette: one RGBA picture for the page's canvas, made through
// a 256-entry lookup that is rebuilt only when the palette (or its colours) change.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scene/image.h"
#include "scene/palette.h"

namespace platform::web {

class PalettePresenter {
public:
    // Converts `frame` through `palette` (null: the default ramp, as the desktop window keeps
    // its own palette until the game asks for one) into rgba(). Main thread.
    void present(const scene::Image& frame, const scene::Palette* palette);

    // width() x height() pixels, 4 bytes each in canvas order (R, G, B, A); valid until the next
    // present.
    const std::uint8_t* rgba() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    scene::Palette ramp_;
    const scene::Palette* current_ = nullptr;
    std::uint32_t currentVersion_ = 0;
    bool haveTable_ = false;
    std::array<std::uint32_t, 256> table_{};
    std::vector<std::uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

}  // namespace platform::web
