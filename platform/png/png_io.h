// Reading and writing 8-bit indexed and grey PNGs: kes-tool's picture commands and the game's screenshots.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::png {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

enum class Kind { Indexed, Grey };

// One picture as palette indices (Indexed) or grey levels (Grey), one byte per pixel, row-major.
struct Picture {
    int width = 0;
    int height = 0;
    Kind kind = Kind::Indexed;
    std::vector<std::uint8_t> pixels;
    std::vector<Rgb> palette;  // Indexed only: the PNG's PLTE entries (at most 256)
};

// Reads an indexed PNG (bit depth 1 to 8, unpacked to one index per byte) or an 8-bit grey PNG
// without alpha. Anything else, or a damaged file, gives nullopt and the reason in `error`.
std::optional<Picture> read(const std::string& path, std::string& error);

// Writes width x height bytes as an indexed PNG with this palette (1 to 256 entries), or as an
// 8-bit grey PNG. The file appears whole or not at all: it is written beside the target and
// renamed. False, with the reason in `error`, on failure.
bool writeIndexed(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
                  std::span<const Rgb> palette, std::string& error);
bool writeGrey(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
               std::string& error);

}  // namespace platform::png
