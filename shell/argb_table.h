// A palette as the 0xFFRRGGBB colours that the window's surface and the screenshot files take.
#pragma once

#include <array>
#include <cstdint>

namespace scene {
class Palette;
}

namespace shell {

using ArgbTable = std::array<std::uint32_t, 256>;

// One entry per palette index, alpha opaque. A null palette gives all black, as a window
// presents before the game has set one.
ArgbTable argbTable(const scene::Palette* palette);

}  // namespace shell
