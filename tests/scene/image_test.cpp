// Images: run lists, the three blit paths against a plain reference, clipping, and image sets.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scene/frame_buffer.h"
#include "scene/image.h"
#include "scene/image_set.h"
#include "scene/memory_frame_buffer.h"

using scene::Image;
using Bytes = std::vector<std::uint8_t>;

namespace {

void setPixels(Image& image, const Bytes& pixels) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.row(y)[x] = pixels[y * image.width() + x];
}

// Copies only the visible width of each row, so the result is tightly packed even when the image's
// rows are padded.
Bytes pixelsOf(const Image& image) {
    Bytes out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.row(y), image.row(y) + image.width());
    return out;
}

// What any blit must produce: every source pixel that lands inside the destination and is not
// transparent (when the source has transparency) replaces the destination pixel.
Bytes referenceBlit(const Image& dst, const Image& src, int x, int y) {
    // Starts from the destination as it is now, so it must be called before the blit it is
    // compared with.
    Bytes out = pixelsOf(dst);
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
            std::uint8_t p = src.row(sy)[sx];
            // A pixel with the transparent value is copied like the others while the source is not
            // marked as having transparency.
            if (src.hasTransparency() && p == scene::transparentIndex) continue;
            out[dy * dst.width() + dx] = p;
        }
    return out;
}

// Fills an image with random runs; transparentPercent applies only to freshly drawn pixels, not to
// repeated ones. With 0 no transparent pixel can arise, because the opaque values stay below 250.
std::unique_ptr<Image> randomSprite(std::mt19937& rng, int w, int h, int transparentPercent) {
    auto image = std::make_unique<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool clear = static_cast<int>(rng() % 100) < transparentPercent;
            // Runs rather than noise, like real sprites: often repeat the left neighbour.
            if (x > 0 && rng() % 4 != 0)
                image->row(y)[x] = image->row(y)[x - 1];
            else
                image->row(y)[x] = clear ? scene::transparentIndex : static_cast<std::uint8_t>(rng() % 250);
        }
    // Has to follow the last pixel write, since it sets the transparency mark from the pixels as
    // they are.
    image->scanTransparency();
    return image;
}

}  // namespace

TEST(Image, RunListRowsAndTheQuarterRule) {
    Image image(8, 3);
    setPixels(image, {1,   2,   3,   4,   5,   6,   7, 8, 253, 253, 253, 253,
                      253, 253, 253, 253, 253, 253, 7, 7, 7,   7,   253, 253});
    image.scanTransparency();
    // The list has 6 runs for 24 pixels, exactly a quarter, so this also shows that the limit
    // itself is still allowed.
    image.buildRunList();
    ASSERT_NE(image.runList(), nullptr);
    // Runs 0 8 | 8 | 2 4 2: the opaque ones as spans, and where each row's spans end.
    EXPECT_EQ(image.runList()->count(), 6);
    const auto& spans = image.runList()->spans;
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(std::vector<int>({spans[0].row, spans[0].column, spans[0].length}),
              std::vector<int>({0, 0, 8}));
    EXPECT_EQ(std::vector<int>({spans[1].row, spans[1].column, spans[1].length}),
              std::vector<int>({2, 2, 4}));
    // Each entry is the index just past that row's last span. Row 1 has none, so its entry repeats
    // the 1 of row 0, and row 2 owns the spans from 1 up to 2.
    EXPECT_EQ(image.runList()->rowEnd, (std::vector<std::int32_t>{1, 1, 2}));

    // A checkerboard needs a run per pixel: more than a quarter of the pixel count, so no list.
    Image checker(8, 8);
    // Adding the row number shifts the pattern by one in each row, so no two neighbours match: 64
    // runs against a limit of 16.
    for (int i = 0; i < 64; ++i) checker.row(i / 8)[i % 8] = ((i + i / 8) % 2) ? 253 : 9;
    checker.scanTransparency();
    checker.buildRunList();
    EXPECT_EQ(checker.runList(), nullptr);
    Image dst(8, 8);
    dst.fill(1);
    Bytes expected = referenceBlit(dst, checker, 0, 0);
    // Without a run list the blit must still skip the transparent pixels.
    dst.blit(checker, 0, 0);
    EXPECT_EQ(pixelsOf(dst), expected);

    auto copy = image.copy();
    EXPECT_EQ(pixelsOf(*copy), pixelsOf(image));
    ASSERT_NE(copy->runList(), nullptr);
    EXPECT_EQ(copy->runList()->count(), image.runList()->count());
    EXPECT_EQ(copy->runList()->rowEnd, image.runList()->rowEnd);
    EXPECT_TRUE(copy->hasTransparency());
    // New dimensions make the old list and transparency mark meaningless, so reset drops both.
    image.reset(3, 3);
    EXPECT_EQ(image.runList(), nullptr);
    EXPECT_FALSE(image.hasTransparency());
    // Sizes out of range give an empty image instead of a huge or negative allocation.
    image.reset(-4, 70000);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.byteSize(), 0);
}

TEST(Image, ClippedBlitsAtEverySide) {
    // The 10 x 10 sprite: a frame of 253 around a block whose pixel value encodes its position.
    Image sprite(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            sprite.row(y)[x] = (x == 0 || y == 9) ? 253 : static_cast<std::uint8_t>(y * 10 + x);
    sprite.scanTransparency();
    sprite.buildRunList();
    // 19 runs for 100 pixels stay under the quarter, so the blits below do have a list to clip.
    ASSERT_NE(sprite.runList(), nullptr);

    // The places cover an overlap at each side, positions just past each edge where nothing lands,
    // and sprites that fit whole. At (-9, -9) and (19, 19) a single pixel overlaps, and it is
    // transparent, so the destination must stay as it was.
    const struct {
        int x, y;
    } places[] = {{-3, 5}, {5, 15}, {15, 5},  {5, -4},  {-10, 0}, {0, -10},
                  {20, 0}, {0, 20}, {-9, -9}, {19, 19}, {5, 5},   {0, 10}};
    for (auto p : places) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        Image dst(20, 20);
        dst.fill(42);
        Bytes expected = referenceBlit(dst, sprite, p.x, p.y);
        dst.blit(sprite, p.x, p.y);
        EXPECT_EQ(pixelsOf(dst), expected);
    }

    // At (-3, 5) columns 3 to 9 land in columns 0 to 6.
    Image dst(20, 20);
    dst.fill(42);
    dst.blit(sprite, -3, 5);
    EXPECT_EQ(dst.row(5)[0], 3);
    EXPECT_EQ(dst.row(5)[6], 9);
    EXPECT_EQ(dst.row(5)[7], 42);
}

TEST(Image, ThreePathsAgreeWithTheReference) {
    // The fixed seed lets a failing trial be repeated under the number it reports.
    std::mt19937 rng(77);
    for (int trial = 0; trial < 400; ++trial) {
        const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
        // Every third sprite has no transparent pixel, so opaque copies are compared as well.
        auto sprite = randomSprite(rng, w, h, trial % 3 == 0 ? 0 : 40);
        const bool withList = rng() % 2;
        // Asking for a list does not guarantee one: a sprite with too many runs is left without
        // it.
        if (withList) sprite->buildRunList();
        Image dst(1 + static_cast<int>(rng() % 60), 1 + static_cast<int>(rng() % 60));
        for (int i = 0; i < dst.byteSize(); ++i) dst.pixels()[i] = static_cast<std::uint8_t>(rng());
        // Ranges from -w to the destination's width + w - 1, so sprites also fall wholly outside
        // on both sides. The cast comes before the subtraction because rng's result is unsigned
        // and could not go negative.
        const int x = static_cast<int>(rng() % (dst.width() + 2 * w)) - w;
        const int y = static_cast<int>(rng() % (dst.height() + 2 * h)) - h;
        Bytes expected = referenceBlit(dst, *sprite, x, y);
        dst.blit(*sprite, x, y);
        ASSERT_EQ(pixelsOf(dst), expected) << "trial " << trial << " " << w << "x" << h << " at " << x << ","
                                           << y << (withList ? " run list" : "");
    }
}

TEST(Image, PiecesCutFromALargePicture) {
    Image big(332, 440);
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 332; ++x) big.row(y)[x] = static_cast<std::uint8_t>((x + 3 * y) % 251);
    Image piece(14, 20);
    // Negative offsets cut out a piece: source pixel (100, 200) lands at (0, 0), and everything
    // past 14 x 20 is clipped.
    piece.blit(big, -100, -200);
    EXPECT_EQ(piece.row(0)[0], big.row(200)[100]);
    EXPECT_EQ(piece.row(19)[13], big.row(219)[113]);
}

TEST(ImageSet, SelectionWrapsToTheFirstImage) {
    scene::ImageSet set;
    EXPECT_EQ(set.get(0), nullptr);
    scene::MemoryFrameBuffer screen;
    set.draw(screen, 0, 0);  // an empty set draws nothing and does not crash
    Image* a = set.appendNew(2, 2);
    Image* b = set.appendNew(3, 3);
    Image* c = set.append(std::make_unique<Image>(4, 4));
    EXPECT_EQ(set.current(), c);
    // get also selects: an index past the end picks the first image and makes it the current one.
    EXPECT_EQ(set.get(5), a);
    EXPECT_EQ(set.currentIndex(), 0);
    EXPECT_EQ(set.get(-1), a);
    // 65537 keeps only its low 16 bits, which is 1. In the same way -1 becomes 65535, past the
    // end, and so gives the first image.
    EXPECT_EQ(set.get(65536 + 1), b);  // taken as 16 bits
    EXPECT_EQ(set.last(), c);
    EXPECT_EQ(b->runList(), nullptr);  // appendNew builds none
    Image* d = set.appendCopy(*c);
    EXPECT_NE(d, c);
    EXPECT_EQ(set.count(), 4);
    set.clear();
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(set.current(), nullptr);
}

TEST(ImageSet, DrawGoesToTheTarget) {
    scene::MemoryFrameBuffer screen;
    scene::ImageSet set;
    set.appendNew(1, 1)->fill(5);
    set.appendNew(1, 1)->fill(6);
    set.drawFrame(screen, 10, 20, 1);
    // There is no frame 7, so the first one is drawn and leaves a 5.
    set.drawFrame(screen, 11, 20, 7);
    EXPECT_EQ(screen.row(20)[10], 6);
    EXPECT_EQ(screen.row(20)[11], 5);
    EXPECT_EQ(screen.row(20)[12], 0);
}

// A frame buffer whose rows are padded, as a window system's bitmap may be: every path must
// step by the pitch and leave the padding alone.
class PaddedFrameBuffer : public scene::FrameBuffer {
public:
    PaddedFrameBuffer(int width, int height, int pitch)
        : memory_(static_cast<std::size_t>(pitch) * height, 77) {
        // Done in the body because the base class is constructed before memory_ exists. The base
        // holds a pointer into the vector, so the vector must not be resized afterwards.
        borrowPixels(memory_.data(), width, height, pitch);
    }
    void setPalette(const scene::Palette*) override {}
    const Bytes& memory() const { return memory_; }

private:
    Bytes memory_;
};

TEST(Image, BorrowedPaddedRowsKeepTheirPadding) {
    std::mt19937 rng(5);
    PaddedFrameBuffer screen(30, 20, 36);
    EXPECT_FALSE(screen.ownsPixels());
    // The byte size counts the padding, so it is not the number of visible pixels, which is 600.
    EXPECT_EQ(screen.byteSize(), 36 * 20);
    Image background(30, 20);
    for (int i = 0; i < background.byteSize(); ++i)
        background.pixels()[i] = static_cast<std::uint8_t>(i % 200);
    Bytes expected = referenceBlit(screen, background, 0, 0);
    screen.blit(background, 0, 0);
    EXPECT_EQ(pixelsOf(screen), expected);
    for (int trial = 0; trial < 50; ++trial) {
        auto sprite = randomSprite(rng, 12, 9, 40);
        if (trial % 2) sprite->buildRunList();
        // x runs from -10 to 29 and y from -10 to 19, so the 12 x 9 sprite is clipped at every
        // side, where a wrong step would reach the padding.
        const int x = static_cast<int>(rng() % 40) - 10, y = static_cast<int>(rng() % 30) - 10;
        expected = referenceBlit(screen, *sprite, x, y);
        screen.blit(*sprite, x, y);
        ASSERT_EQ(pixelsOf(screen), expected) << trial;
    }
    // Reads the raw memory, since comparing through pixelsOf skips columns 30 to 35.
    for (int y = 0; y < 20; ++y)
        for (int x = 30; x < 36; ++x) ASSERT_EQ(screen.memory()[y * 36 + x], 77) << x << "," << y;

    // Blitting the padded image itself elsewhere reads it by its pitch as well.
    Image copy(30, 20);
    // Source and destination step differently here, by 36 and by 30 bytes a row.
    copy.blit(screen, 0, 0);
    EXPECT_EQ(pixelsOf(copy), pixelsOf(screen));
}
