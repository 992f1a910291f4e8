// The palette's colours packed for the window and the screenshot files alike.
#include "shell/argb_table.h"

#include "scene/palette.h"

namespace shell {

ArgbTable argbTable(const scene::Palette* palette) {
    ArgbTable table{};
    if (!palette) return table;
    const auto& colours = palette->colours();
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = 0xFF000000u | static_cast<std::uint32_t>(colours[i].r) << 16 |
                   static_cast<std::uint32_t>(colours[i].g) << 8 | colours[i].b;
    return table;
}

}  // namespace shell
