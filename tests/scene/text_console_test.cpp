// The text console: wrapping, line feeds, scrolling, the glyph order and cutting a font strip.
#include <gtest/gtest.h>

#include <string>

#include "scene/image_set.h"
#include "scene/memory_frame_buffer.h"
#include "scene/text_console.h"

namespace {

std::string rowText(const scene::TextConsole& console, int row) {
    std::string s;
    for (int c = 0; c < console.columns(); ++c) s += static_cast<char>(console.cell(c, row));
    return s;
}

}  // namespace

TEST(TextConsole, WrapLineFeedAndScroll) {
    scene::TextConsole console(nullptr);
    EXPECT_EQ(console.columns(), 80);
    EXPECT_EQ(console.rows(), 25);

    console.resize(3, 2);
    console.print("ab\ncd");
    EXPECT_EQ(rowText(console, 0), "ab ");
    EXPECT_EQ(rowText(console, 1), "cd ");
    EXPECT_EQ(console.cursorColumn(), 2);
    EXPECT_EQ(console.cursorRow(), 1);

    console.print("\n");  // a line feed on the last row scrolls
    EXPECT_EQ(rowText(console, 0), "cd ");
    EXPECT_EQ(rowText(console, 1), "   ");
    EXPECT_EQ(console.cursorColumn(), 0);
    EXPECT_EQ(console.cursorRow(), 1);

    console.resize(3, 3);
    console.printLine("xyz");  // the wrap and the line feed each start a line
    EXPECT_EQ(console.cursorRow(), 2);
    EXPECT_EQ(console.cursorColumn(), 0);
    console.print(std::string_view("q\0r", 3));  // stops at the zero byte
    EXPECT_EQ(rowText(console, 2), "q  ");

    EXPECT_TRUE(console.setCursor(-1, 0));
    EXPECT_EQ(console.cursorColumn(), 0);
    EXPECT_TRUE(console.setCursor(3, 0));
    EXPECT_FALSE(console.setCursor(2, 1));
    EXPECT_EQ(console.cursorColumn(), 2);
    console.clear();
    EXPECT_EQ(rowText(console, 0), "   ");

    console.resize(0, -4);  // an empty grid takes text without writing anywhere
    console.printLine("lost");
    EXPECT_EQ(console.cell(0, 0), ' ');
}

TEST(TextConsole, GlyphIndexOverWindows1252) {
    const struct {
        std::uint8_t ch;
        int glyph;
    } cases[] = {{'0', 0},   {'9', 9},   {':', 10},  {'#', 11}, {' ', 19},  {'a', 20}, {'z', 45}, {0xE5, 46},
                 {0xE4, 47}, {0xF6, 48}, {'!', 49},  {'"', 51}, {'\\', 59}, {']', 64}, {'A', 65}, {'Z', 90},
                 {0xC5, 91}, {0xC4, 92}, {0xD6, 93}, {'$', 11}, {0xE9, 11}, {0, 11},   {255, 11}};
    for (auto c : cases) EXPECT_EQ(scene::TextConsole::glyphIndex(c.ch), c.glyph) << int(c.ch);
}

TEST(TextConsole, CutsAStripAndDrawsOnlyNonBlankCells) {
    scene::MemoryFrameBuffer screen(40, 20);

    // A 750-pixel strip: 93 glyphs, the last 6 columns ignored. Glyph i's left column holds i,
    // the rest is transparent.
    scene::ImageSet strip;
    scene::Image* image = strip.appendNew(750, 14);
    image->fill(scene::transparentIndex);
    for (int i = 0; i < 93; ++i)
        for (int y = 0; y < 14; ++y) image->row(y)[i * 8] = static_cast<std::uint8_t>(i);
    image->scanTransparency();

    scene::TextConsole console(&screen);
    console.setFont(&strip);
    ASSERT_TRUE(console.ownsFont());
    EXPECT_EQ(console.font()->count(), 93);
    EXPECT_EQ(console.cellWidth(), 8);
    EXPECT_EQ(console.cellHeight(), 14);
    EXPECT_TRUE(console.font()->get(5)->hasTransparency());
    console.setFont(console.font());  // its own font back: kept, not destroyed
    ASSERT_TRUE(console.ownsFont());
    EXPECT_EQ(console.font()->count(), 93);

    screen.fill(200);
    console.resize(4, 1);
    console.setPositionXY(2, 3);
    console.print("a $");
    console.draw();
    EXPECT_EQ(screen.row(3)[2], 20);    // 'a'
    EXPECT_EQ(screen.row(3)[3], 200);   // transparent glyph pixels show the picture behind
    EXPECT_EQ(screen.row(3)[10], 200);  // the space is not drawn
    EXPECT_EQ(screen.row(16)[18], 11);  // '$' drawn as '#'

    // A set of several glyphs is used as it is.
    scene::ImageSet glyphs;
    glyphs.appendNew(5, 7);
    glyphs.appendNew(5, 7);
    console.setFont(&glyphs);
    EXPECT_FALSE(console.ownsFont());
    EXPECT_EQ(console.font(), &glyphs);
    EXPECT_EQ(console.cellWidth(), 5);
}
