// Font source parsing and lettering.
#include "font.h"

#include <sstream>

namespace resgen {

// Turns the font's text source into glyph bitmaps and letters pictures with them. A character's
// position in this string is its glyph number: parse demands the glyphs in this order, and indexOf
// looks characters up in it, so its length must stay equal to glyphCount. Text is handled as one
// Windows-1252 byte per glyph, so UTF-8 has to pass through cp1252 before it is measured or drawn.
// fontStrip lays the glyphs out side by side, while drawText and drawDisplayText paint strings
// onto a canvas.
const std::string& glyphOrder() {
    static const std::string order = [] {
        std::string s = "0123456789:#.+-*/=, abcdefghijklmnopqrstuvwxyz";
        s += "\xE5\xE4\xF6";
        s += "!?\"'()&@~_\\<>;[]ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        s += "\xC5\xC4\xD6";
        return s;
    }();
    return order;
}

// Gives one byte per character, so that the length of the result is the number of glyphs.
std::string cp1252(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Five bits of the first byte and six of the second: C3 A4 gives 3 * 64 + 36 = 228,
            // which is E4. From A0 to FF the code point and the Windows-1252 byte are the same; 80
            // to 9F mean other characters there and become '#'.
            unsigned cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += cp >= 0xA0 && cp <= 0xFF ? static_cast<char>(cp) : '#';
            ++i;
        } else {
            // The bytes that continue a longer sequence are skipped, so a three-byte character
            // leaves one '#' and not three.
            out += '#';
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

int Font::indexOf(std::uint8_t ch) const {
    auto pos = glyphOrder().find(static_cast<char>(ch));
    // 11 is the place of '#' in glyphOrder: ten digits and the colon come before it.
    return pos == std::string::npos ? 11 : static_cast<int>(pos);
}

// Reads a header '= CHAR ROW' and then the glyph's rows from that row downwards. Rows not given
// stay blank. error is written only on failure, and the first fault ends the parsing.
std::optional<Font> Font::parse(std::string_view text, std::string& error) {
    Font f;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0, glyph = -1, row = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Comments start with "# "; glyph rows never hold a blank.
        if (line.empty() || line.rfind("# ", 0) == 0) continue;
        if (line.rfind("= ", 0) == 0) {
            std::istringstream words(line.substr(2));
            std::string label;
            int first = -1;
            if (!(words >> label >> first) || first < 0 || first >= glyphHeight)
                return fail("expected '= CHAR ROW'");
            // Counts up before the test, so glyph is the number of the header being read and a
            // valid index from here on.
            if (++glyph >= glyphCount) return fail("more than 94 glyphs");
            // The blank needs a name, since reading a word with >> skips spaces.
            std::string ch = label == "space" ? std::string(" ") : cp1252(label);
            // The size is tested first, so ch[0] is read only when there is exactly one byte.
            if (ch.size() != 1 || ch[0] != glyphOrder()[static_cast<std::size_t>(glyph)])
                return fail("glyph " + std::to_string(glyph) + " is '" + label + "', out of order");
            row = first;
            continue;
        }
        if (glyph < 0) return fail("pixels before the first glyph");
        if (row >= glyphHeight) return fail("glyph taller than 14 rows");
        if (line.size() > glyphWidth) return fail("row wider than 8 pixels");
        for (std::size_t x = 0; x < line.size(); ++x) {
            // Column x is bit x, so the leftmost pixel is the lowest bit: '#..#' becomes 1 + 8 =
            // 9.
            if (line[x] == '#')
                f.glyphs[static_cast<std::size_t>(glyph)][static_cast<std::size_t>(row)] |=
                    static_cast<std::uint8_t>(1u << x);
            else if (line[x] != '.')
                return fail("unexpected character in a glyph row");
        }
        ++row;
    }
    if (glyph != glyphCount - 1) {
        lineNo = 0;
        return fail("only " + std::to_string(glyph + 1) + " glyphs");
    }
    return f;
}

Canvas fontStrip(const Font& font, std::uint8_t ink, std::uint8_t shadow) {
    Canvas strip(glyphCount * glyphWidth, glyphHeight);
    for (int g = 0; g < glyphCount; ++g)
        for (int y = 0; y < glyphHeight; ++y)
            for (int x = 0; x < glyphWidth; ++x) {
                int px = g * glyphWidth + x;
                // Ink wins over shadow. The neighbours are asked for within the same glyph, and
                // ink() is false outside its cell, so a shadow never spills into the next glyph of
                // the strip.
                if (font.ink(g, x, y))
                    strip.set(px, y, ink);
                else if (shadow != transparentIndex &&
                         (font.ink(g, x - 1, y - 1) || font.ink(g, x - 1, y) || font.ink(g, x, y - 1)))
                    strip.set(px, y, shadow);
            }
    return strip;
}

// Paints only the ink and leaves the background as it is. The advance is fixed: at scale 2 a
// character starts 16 pixels after the one before.
void drawText(Canvas& c, const Font& font, int x, int y, std::string_view text, std::uint8_t ink, int scale) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        int g = font.indexOf(static_cast<std::uint8_t>(text[i]));
        for (int gy = 0; gy < glyphHeight; ++gy)
            for (int gx = 0; gx < glyphWidth; ++gx)
                if (font.ink(g, gx, gy))
                    c.rect(x + (static_cast<int>(i) * glyphWidth + gx) * scale, y + gy * scale, scale, scale,
                           ink);
    }
}

int textWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * glyphWidth * scale; }

// The spacing is counted after the last character too: three characters at scale 2 with spacing 1
// give 3 * 17 = 51. Outline and shadow are not included.
int displayTextWidth(std::string_view text, int scale, int spacing) {
    return static_cast<int>(text.size()) * (glyphWidth * scale + spacing);
}

// Builds the lettering in a mask first, where 1 marks letters and 2 the outline; these are marks,
// not colours. The mask has a margin of border pixels, taken off again when painting, so (x, y) is
// the corner of the first glyph cell and the outline lies outside it. fill must hold at least one
// colour.
void drawDisplayText(Canvas& c, const Font& font, int x, int y, std::string_view text, int scale,
                     const std::vector<std::uint8_t>& fill, std::uint8_t outline, std::uint8_t shadow,
                     int border, int spacing) {
    int w = displayTextWidth(text, scale, spacing) + 2 * border + 4, h = glyphHeight * scale + 2 * border + 4;
    Canvas mask(w, h);
    for (std::size_t i = 0; i < text.size(); ++i) {
        int g = font.indexOf(static_cast<std::uint8_t>(text[i]));
        int ox = border + static_cast<int>(i) * (glyphWidth * scale + spacing);
        for (int gy = 0; gy < glyphHeight; ++gy)
            for (int gx = 0; gx < glyphWidth; ++gx)
                if (font.ink(g, gx, gy)) {
                    // Thicken strokes horizontally so the lettering reads as display type.
                    mask.rect(ox + gx * scale, border + gy * scale, scale + scale / 2, scale, 1);
                }
    }
    // The letters stay untouched in mask for the fill, while edge grows by one pixel a round,
    // because outline treats the 2s of the round before as opaque.
    Canvas edge = mask;
    for (int b = 0; b < border; ++b) edge.outline(2);
    // Shadow first, then outline, then the fill.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (edge.get(i, j) != transparentIndex && shadow != transparentIndex)
                c.set(x + i - border + 2, y + j - border + 2, shadow);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (edge.get(i, j) == 2) c.set(x + i - border, y + j - border, outline);
    // The ramp runs over glyph rows 3 to 11; rows above take its first colour and rows below its
    // last.
    int top = border + 3 * scale, bottom = border + 12 * scale;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (mask.get(i, j) == 1) {
                float t = static_cast<float>(j - top) / static_cast<float>(std::max(1, bottom - top));
                // The limit of 0.999 keeps k below the size: with four colours the lowest rows
                // give 3.996, so 3. At scale 2 and border 1, row 16 lies halfway from 7 to 25 and
                // takes colour 2.
                int k =
                    static_cast<int>(std::max(0.0f, std::min(0.999f, t)) * static_cast<float>(fill.size()));
                c.set(x + i - border, y + j - border, fill[static_cast<std::size_t>(k)]);
            }
}

}  // namespace resgen
