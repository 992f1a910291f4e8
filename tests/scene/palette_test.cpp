// Palettes: the default ramp, gradients with odd counts, and colour tables read from bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/memory_resources.h"
#include "scene/palette.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

void putLE(Bytes& b, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 1 x 1 bitmap with `entries` colours (entry i = (i, 255 - i, 7), stored blue first), as a
// resource (info header first) or as a file (with its 14-byte file header).
Bytes bitmap(int bits, std::uint32_t used, int entries, bool fileHeader) {
    Bytes info;
    putLE(info, 40, 4);
    putLE(info, 1, 4);
    putLE(info, 1, 4);
    putLE(info, 1, 2);
    putLE(info, static_cast<std::uint32_t>(bits), 2);
    putLE(info, 0, 4);
    putLE(info, 4, 4);
    putLE(info, 0, 4);
    putLE(info, 0, 4);
    putLE(info, used, 4);
    putLE(info, 0, 4);
    for (int i = 0; i < entries; ++i) {
        info.push_back(7);
        info.push_back(static_cast<std::uint8_t>(255 - i));
        info.push_back(static_cast<std::uint8_t>(i));
        info.push_back(0);
    }
    putLE(info, 0, 4);  // the pixel
    if (!fileHeader) return info;
    Bytes file = {'B', 'M'};
    putLE(file, static_cast<std::uint32_t>(14 + info.size()), 4);
    putLE(file, 0, 4);
    putLE(file, static_cast<std::uint32_t>(14 + info.size() - 4), 4);
    file.insert(file.end(), info.begin(), info.end());
    return file;
}

}  // namespace

TEST(Palette, DefaultRamp) {
    scene::Palette p;
    EXPECT_EQ(p[0], (scene::Colour{255, 255, 255}));
    EXPECT_EQ(p[1], (scene::Colour{254, 254, 254}));
    EXPECT_EQ(p[235], (scene::Colour{2, 2, 2}));
    EXPECT_EQ(p[236], (scene::Colour{0, 0, 0}));
    EXPECT_EQ(p[255], (scene::Colour{0, 0, 0}));
}

TEST(Palette, GradientCounts) {
    scene::Palette p;
    const auto v0 = p.version();
    p.setGradient(10, -4, 0, 0, 0, 40, 80, 120);  // the magnitude counts
    EXPECT_GT(p.version(), v0);
    EXPECT_EQ(p[10], (scene::Colour{0, 0, 0}));
    EXPECT_EQ(p[13], (scene::Colour{30, 60, 90}));
    EXPECT_EQ(p[14], (scene::Colour{240, 240, 240}));  // untouched: still the ramp

    p.setGradient(0, 100000, 0, 0, 0, 255, 255, 255);  // limited to 256 entries
    EXPECT_EQ(p[255].r, 254);
    p.setGradient(250, 20, 9, 9, 9, 9, 9, 9);  // runs past 255: the rest is skipped, not written
    EXPECT_EQ(p[255], (scene::Colour{9, 9, 9}));
    EXPECT_EQ(p[0], (scene::Colour{0, 0, 0}));
}

TEST(Palette, LoadsColourTables) {
    platform::fake::MemoryResources resources;
    resources.add(platform::ResourceType::Bitmap, 139, bitmap(8, 0, 256, false));
    resources.add(platform::ResourceType::Bitmap, 140, bitmap(24, 0, 0, false));

    scene::Palette p;
    ASSERT_TRUE(p.loadFromBitmap(resources, 139));
    EXPECT_EQ(p[0], (scene::Colour{0, 255, 7}));
    EXPECT_EQ(p[200], (scene::Colour{200, 55, 7}));

    const auto version = p.version();
    const Bytes whole = bitmap(8, 0, 256, true);
    const Bytes headerOnly = bitmap(8, 0, 0, false);
    const struct {
        const char* name;
        Bytes bytes;
    } refused[] = {
        {"no colour table (24-bit)", bitmap(24, 0, 0, false)},
        {"table cut short", Bytes(whole.begin(), whole.begin() + 300)},
        {"empty", {}},
        {"header only", Bytes(headerOnly.begin(), headerOnly.begin() + 20)},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(p.loadFromBitmap(std::span<const std::uint8_t>(r.bytes))) << r.name;
    EXPECT_FALSE(p.loadFromBitmap(resources, 140));
    EXPECT_FALSE(p.loadFromBitmap(resources, 141));
    EXPECT_FALSE(p.loadFromBitmap(resources, "no-such-palette.bmp"));
    EXPECT_EQ(p.version(), version);
    EXPECT_EQ(p[200], (scene::Colour{200, 55, 7}));

    // A file with its header, and a short table that replaces only its own entries.
    scene::Palette q;
    const Bytes small = bitmap(8, 2, 2, true);
    ASSERT_TRUE(q.loadFromBitmap(std::span<const std::uint8_t>(small)));
    EXPECT_EQ(q[1], (scene::Colour{1, 254, 7}));
    EXPECT_EQ(q[2], (scene::Colour{253, 253, 253}));
}
