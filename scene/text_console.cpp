// The text console: a character grid with wrapping and scrolling, drawn glyph by glyph.
#include "scene/text_console.h"

#include <algorithm>
#include <cstring>

#include "scene/image_set.h"

namespace scene {

namespace {

// The fixed character order of every font, in Windows-1252.
constexpr char order[] =
    "0123456789:#.+-*/=, abcdefghijklmnopqrstuvwxyz\xE5\xE4\xF6!?\"'()&@~_\\<>;[]"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC5\xC4\xD6";
// The literal's closing zero is not a glyph, hence the minus one. The table's loop below counts to
// 94 and relies on this check.
static_assert(sizeof order - 1 == 94, "a font has 94 glyphs");

constexpr int hashGlyph = 11;
constexpr int stripGlyphWidth = 8;
constexpr int stripGlyphHeight = 14;

struct GlyphTable {
    std::array<std::uint8_t, 256> index{};
    // Every entry starts as the "#" glyph, so a character that the order lacks still shows
    // something. The cast to unsigned matters where char is signed: \xE5 would otherwise be index
    // -27 instead of 229.
    constexpr GlyphTable() {
        for (auto& i : index) i = hashGlyph;
        for (int i = 0; i < 94; ++i)
            index[static_cast<std::uint8_t>(order[i])] = static_cast<std::uint8_t>(i);
    }
};

constexpr GlyphTable glyphTable;

}  // namespace

TextConsole::TextConsole(Image* target) : SceneElement(target) { resize(80, 25); }

// Defined here, where ImageSet is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete the font.
TextConsole::~TextConsole() = default;

int TextConsole::glyphIndex(std::uint8_t ch) { return glyphTable.index[ch]; }

void TextConsole::setFont(ImageSet* font) {
    // The old strip font dies at the end, so that passing the console's own font back is safe.
    std::unique_ptr<ImageSet> old = std::move(ownedFont_);
    if (font && font == old.get()) {
        ownedFont_ = std::move(old);
        return;
    }
    font_ = nullptr;
    cellWidth_ = cellHeight_ = 0;
    if (!font) return;
    if (font->count() == 1) {
        Image* strip = font->get(0);
        auto glyphs = std::make_unique<ImageSet>();
        // Whole glyphs only: a strip 752 pixels wide gives 94, and leftover columns at the right
        // are dropped.
        const int n = strip->width() / stripGlyphWidth;
        for (int i = 0; i < n; ++i) {
            // Shifting the strip left by 8 * i brings glyph i to column 0: for i = 3 the offset is
            // -24, so strip columns 24 to 31 fill the new image.
            Image* glyph = glyphs->appendNew(stripGlyphWidth, stripGlyphHeight);
            glyph->fill(transparentIndex);
            glyph->blit(*strip, -stripGlyphWidth * i, 0);
            glyph->scanTransparency();
        }
        ownedFont_ = std::move(glyphs);
        font_ = ownedFont_.get();
    } else {
        font_ = font;
    }
    // An empty set has no glyph 0 to measure, so the cell size stays 0 x 0.
    if (font_->count() > 0) {
        // get() would move the selection; read glyph 0's size without touching it.
        const int keep = font_->currentIndex();
        Image* glyph0 = font_->get(0);
        cellWidth_ = glyph0->width();
        cellHeight_ = glyph0->height();
        font_->select(keep);
    }
}

void TextConsole::resize(int columns, int rows) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    // Multiplied in 64 bits because the product may not fit an int. Above 16777216 cells the grid
    // becomes empty: 5000 x 4000 is 20000000, so both sides turn 0.
    if (static_cast<std::int64_t>(columns_) * rows_ > (std::int64_t{1} << 24)) columns_ = rows_ = 0;
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), ' ');
    cursorColumn_ = cursorRow_ = 0;
}

void TextConsole::clear() {
    std::fill(cells_.begin(), cells_.end(), ' ');
    cursorColumn_ = cursorRow_ = 0;
}

bool TextConsole::setCursor(int column, int row) {
    if (column >= 0 && column < columns_ && row >= 0 && row < rows_) {
        cursorColumn_ = column;
        cursorRow_ = row;
        return false;
    }
    cursorColumn_ = cursorRow_ = 0;
    return true;
}

std::uint8_t TextConsole::cell(int column, int row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return ' ';
    return cells_[at(column, row)];
}

void TextConsole::newLine() {
    cursorColumn_ = 0;
    ++cursorRow_;
    if (cursorRow_ >= rows_) {
        const std::size_t rowBytes = static_cast<std::size_t>(columns_);
        // The rows overlap, so memmove and not memcpy. At 80 x 25 this moves 1920 bytes up one
        // row, and the last 80 are then blanked. Needs at least one row, which the check in print
        // ensures.
        std::memmove(cells_.data(), cells_.data() + rowBytes, rowBytes * static_cast<std::size_t>(rows_ - 1));
        std::fill(cells_.end() - static_cast<std::ptrdiff_t>(rowBytes), cells_.end(), ' ');
        cursorRow_ = rows_ - 1;
    }
}

void TextConsole::put(std::uint8_t ch) {
    if (ch == '\n') {
        newLine();
        return;
    }
    cells_[at(cursorColumn_, cursorRow_)] = ch;
    // The wrap comes as soon as the last column is filled, not with the next character. In 80
    // columns, 80 characters and then a line feed therefore leave an empty row, and filling the
    // bottom right cell scrolls at once.
    if (++cursorColumn_ >= columns_) newLine();
}

void TextConsole::print(std::string_view text) {
    // put and newLine assume a cell under the cursor, so an empty grid must stop here.
    if (cells_.empty()) return;
    for (char c : text) {
        if (c == '\0') break;
        put(static_cast<std::uint8_t>(c));
    }
}

void TextConsole::printLine(std::string_view text) {
    print(text);
    // A separate call, so a zero byte that ends the text early does not swallow the line feed.
    print("\n");
}

void TextConsole::draw() {
    Image* to = target();
    if (!font_ || !to) return;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const std::uint8_t ch = cells_[at(c, r)];
            // Spaces are skipped, so the target's pixels show through blank cells.
            if (ch != ' ') font_->drawFrame(*to, x() + c * cellWidth_, y() + r * cellHeight_, glyphIndex(ch));
        }
}

}  // namespace scene
