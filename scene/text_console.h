// A grid of characters with a cursor, drawn with a fixed-pitch bitmap font.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "scene/scene_element.h"

namespace scene {

class ImageSet;

class TextConsole : public SceneElement {
public:
    // 80 x 25 spaces, cursor (0, 0), no font; draws onto `target` (see SceneElement).
    explicit TextConsole(Image* target);
    ~TextConsole() override;

    // The glyph of a Windows-1252 character in the font's fixed order of 94; the glyph of "#" (11)
    // for any character outside it.
    static int glyphIndex(std::uint8_t ch);

    // A set of exactly one image is a strip: the console cuts it into width / 8 glyphs of 8 x 14
    // and owns them. Any other set is used as it is, not owned, and must outlive the console.
    // Null removes the font. Cell size := size of glyph 0.
    void setFont(ImageSet* font);

    // New grid of spaces, cursor (0, 0). Negative sizes count as 0 (nothing is then printed).
    void resize(int columns, int rows);
    // All spaces, cursor (0, 0).
    void clear();
    // Inside the grid: moves there and returns false. Outside: cursor (0, 0) and true.
    bool setCursor(int column, int row);

    // Writes up to the end of the text or its first zero byte; line feed starts a new line, the
    // end of a row wraps, and a new line past the last row scrolls the grid up.
    void print(std::string_view text);
    // print(text), then a line feed.
    void printLine(std::string_view text);

    // Every non-blank cell with its glyph, onto the target, cell (c, r) at
    // (x + c * cellWidth, y + r * cellHeight). Nothing without a font or a target.
    void draw() override;

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int cursorColumn() const { return cursorColumn_; }
    int cursorRow() const { return cursorRow_; }
    // The character of a cell; a space outside the grid.
    std::uint8_t cell(int column, int row) const;
    ImageSet* font() const { return font_; }
    bool ownsFont() const { return ownedFont_ != nullptr; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }

private:
    void put(std::uint8_t ch);
    void newLine();
    // The cell's index in cells_; column and row are inside the grid, so neither is negative.
    std::size_t at(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }

    std::vector<std::uint8_t> cells_;
    int columns_ = 0;
    int rows_ = 0;
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    ImageSet* font_ = nullptr;
    std::unique_ptr<ImageSet> ownedFont_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
};

}  // namespace scene
