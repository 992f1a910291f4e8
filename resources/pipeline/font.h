// The game's bitmap font: parsing its source, the strip resource, and text in pictures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"

namespace resgen {

inline constexpr int glyphCount = 94, glyphWidth = 8, glyphHeight = 14;

// The console's character order as Windows-1252 bytes.
const std::string& glyphOrder();
// UTF-8 text (Latin-1 range) as Windows-1252 bytes; other characters become '#'.
std::string cp1252(std::string_view utf8);

struct Font {
    // glyphs[i][row] has bit x set where column x is ink.
    std::array<std::array<std::uint8_t, glyphHeight>, glyphCount> glyphs{};
    bool ink(int glyph, int x, int y) const {
        return x >= 0 && y >= 0 && x < glyphWidth && y < glyphHeight &&
               (glyphs[static_cast<std::size_t>(glyph)][static_cast<std::size_t>(y)] >> x) & 1;
    }
    int indexOf(std::uint8_t ch) const;  // glyph of the "#" for characters outside the order

    static std::optional<Font> parse(std::string_view text, std::string& error);
};

// The 752 x 14 strip: ink pixels in `ink`, a one-pixel shadow right and below in `shadow`
// (253 for none), the rest transparent.
Canvas fontStrip(const Font& font, std::uint8_t ink, std::uint8_t shadow);

// Draws Windows-1252 text with its top-left at (x, y), each font pixel as scale x scale.
void drawText(Canvas& c, const Font& font, int x, int y, std::string_view text, std::uint8_t ink,
              int scale = 1);
int textWidth(std::string_view text, int scale = 1);

// Display lettering for titles: the font at `scale`, filled with a vertical ramp, with an outline
// of `border` pixels and a drop shadow.
void drawDisplayText(Canvas& c, const Font& font, int x, int y, std::string_view text, int scale,
                     const std::vector<std::uint8_t>& fill, std::uint8_t outline, std::uint8_t shadow,
                     int border = 1, int spacing = 0);
int displayTextWidth(std::string_view text, int scale, int spacing = 0);

}  // namespace resgen
