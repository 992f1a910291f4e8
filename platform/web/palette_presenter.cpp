// Builds the lookup from the palette's colours and runs every pixel through it.
#include "platform/web/palette_presenter.h"

namespace platform::web {

void PalettePresenter::present(const scene::Image& frame, const scene::Palette* palette) {
    const scene::Palette* wanted = palette ? palette : &ramp_;
    if (!haveTable_ || wanted != current_ || wanted->version() != currentVersion_) {
        current_ = wanted;
        currentVersion_ = wanted->version();
        haveTable_ = true;
        // Little-endian memory: the bytes of 0xAABBGGRR lie as R, G, B, A, as ImageData wants them.
        const auto& colours = wanted->colours();
        for (std::size_t i = 0; i < table_.size(); ++i)
            table_[i] = 0xFF000000u | std::uint32_t{colours[i].b} << 16 | std::uint32_t{colours[i].g} << 8 |
                        colours[i].r;
    }
    width_ = frame.width();
    height_ = frame.height();
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    std::uint32_t* out = pixels_.data();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = frame.row(y);
        for (int x = 0; x < width_; ++x) *out++ = table_[in[x]];
    }
}

}  // namespace platform::web
