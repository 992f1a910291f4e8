// Damaged copies of the game's own pictures and palettes: the readers stay inside their buffers,
// report the damage, and what they accept is whole.
#include <gtest/gtest.h>

#include <span>

#include "resources/embedded.h"
#include "scene/image.h"
#include "scene/image_set.h"
#include "scene/palette.h"
#include "scene/resource_blob.h"
#include "scene/rle.h"
#include "scene/rle_encoder.h"
#include "tests/mutations.h"

using kestest::Bytes;
using scene::rle::Status;

namespace {

Bytes resourceBytes(platform::ResourceType type, int id) {
    auto found = resources::embedded().find(type, id);
    if (!found) return {};
    return Bytes(found->begin(), found->end());
}

// Everything the strict parser and the game's loader say about one resource must agree with
// itself and with the bytes.
void checkImageResource(const Bytes& bytes) {
    const auto parsed = scene::rle::parse(bytes);
    EXPECT_LE(parsed.consumed, bytes.size());
    EXPECT_LE(parsed.images.size(), parsed.declaredCount);
    if (parsed.problem.status == Status::Ok) {
        EXPECT_EQ(parsed.images.size(), parsed.declaredCount);
        EXPECT_GE(parsed.consumed, 2u);
    } else {
        EXPECT_EQ(parsed.problem.imageIndex, static_cast<int>(parsed.images.size()));
        EXPECT_LE(parsed.problem.offset, bytes.size());
        EXPECT_STRNE(scene::rle::statusText(parsed.problem.status), "?");
    }
    for (const auto& image : parsed.images) {
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
        EXPECT_LT(image.offset, bytes.size());
    }

    scene::ResourceBlob blob;
    if (!blob.loadBytes(bytes)) {
        EXPECT_TRUE(bytes.empty());
        return;
    }
    scene::ImageSet set;
    scene::rle::Problem problem;
    ASSERT_TRUE(set.loadFromBlob(blob, &problem));
    EXPECT_LE(blob.position(), blob.size());
    for (int i = 0; i < set.count(); ++i) {
        scene::Image* image = set.get(i);
        ASSERT_NE(image, nullptr);
        ASSERT_GE(image->width(), 0);
        ASSERT_GE(image->height(), 0);
        if (image->byteSize() == 0) continue;
        // Touch the first and last pixel of every row: the sanitizers catch a buffer that is
        // smaller than the size it claims.
        for (int y = 0; y < image->height() && image->width() > 0; ++y) {
            volatile std::uint8_t first = image->row(y)[0];
            volatile std::uint8_t last = image->row(y)[image->width() - 1];
            (void)first;
            (void)last;
        }
        // The run list is what the blitter reads; the small decoded images suffice to show it
        // stays inside them.
        if (i < static_cast<int>(parsed.images.size()) && image->byteSize() <= 4096) image->buildRunList();
    }
}

}  // namespace

// Every run-length resource the game ships, and a crafted one of three images with scattered
// transparency, damaged: cut at many lengths, bits and bytes changed, bytes inserted and deleted,
// counts and sizes made huge.
TEST(SceneRobustness, DamagedGameImagesAreReportedNotOverrun) {
    std::vector<std::pair<std::string, Bytes>> inputs;
    for (int id : {246, 249, 250, 378, 379, 380, 381, 382, 383, 384, 385, 247, 563})
        inputs.push_back({"RCDATA " + std::to_string(id), resourceBytes(platform::ResourceType::RcData, id)});
    std::vector<Bytes> pixels = {Bytes(24 * 30, 253), Bytes(7 * 10, 4), Bytes(3 * 3, 9)};
    for (std::size_t i = 0; i < pixels[0].size(); i += 7) pixels[0][i] = static_cast<std::uint8_t>(i % 11);
    const std::vector<scene::rle::SourceImage> crafted = {
        {24, 30, pixels[0]}, {7, 10, pixels[1]}, {3, 3, pixels[2]}};
    inputs.push_back({"crafted", scene::rle::encode(crafted).bytes});

    kestest::Mutator mutator(2026);
    for (const auto& [name, good] : inputs) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(good.empty());
        ASSERT_EQ(scene::rle::parse(good).problem.status, Status::Ok);
        const bool large = good.size() > 10000;
        for (std::size_t n : kestest::cutLengths(good.size(), large ? 32 : 512, large ? 16 : 256))
            checkImageResource(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        // The first record's width and height. (A huge count only adds stand-ins.)
        const std::vector<std::size_t> fields = {10, 12};
        for (int trial = 0; trial < (large ? 12 : 300); ++trial)
            checkImageResource(mutator.damage(good, fields));
    }
}

// The records' sizes at their extremes, where a careless reader would allocate gigabytes or
// overflow the pixel count.
TEST(SceneRobustness, ExtremeImageSizes) {
    const Bytes good = resourceBytes(platform::ResourceType::RcData, 384);
    ASSERT_GT(good.size(), 14u);
    for (std::uint16_t width : {0, 1, 0x7FFF, 0x8000, 0xFFFF}) {
        for (std::uint16_t height : {0, 1, 0x7FFF, 0x8000, 0xFFFF}) {
            Bytes bad = good;
            bad[10] = static_cast<std::uint8_t>(width >> 8);
            bad[11] = static_cast<std::uint8_t>(width);
            bad[12] = static_cast<std::uint8_t>(height >> 8);
            bad[13] = static_cast<std::uint8_t>(height);
            checkImageResource(bad);
            const auto parsed = scene::rle::parse(bad);
            const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
            if (pixels >= (std::int64_t{1} << 31)) {
                EXPECT_EQ(parsed.problem.status, Status::TooLarge) << width << " x " << height;
            } else if (pixels > static_cast<std::int64_t>(bad.size()) * 85) {
                EXPECT_EQ(parsed.problem.status, Status::Truncated) << width << " x " << height;
            }
        }
    }
}

// The palette bitmaps, damaged. A bitmap that is refused leaves the colours exactly as they were.
TEST(SceneRobustness, DamagedPaletteBitmapsKeepTheColours) {
    kestest::Mutator mutator(1911);
    // BMP file header: file size, pixel offset; info header: size, bit count, compression, used.
    const std::vector<std::size_t> fields = {2, 10, 14, 28, 30, 46};
    for (int id : {139, 140, 141}) {
        SCOPED_TRACE("BITMAP " + std::to_string(id));
        const Bytes good = resourceBytes(platform::ResourceType::Bitmap, id);
        ASSERT_FALSE(good.empty());
        auto check = [](const Bytes& bad) {
            scene::Palette palette;
            palette.setGradient(0, 256, 1, 2, 3, 200, 100, 50);
            const auto before = palette.colours();
            const auto version = palette.version();
            if (palette.loadFromBitmap(std::span<const std::uint8_t>(bad))) {
                EXPECT_GT(palette.version(), version);
            } else {
                EXPECT_EQ(palette.version(), version);
                EXPECT_EQ(palette.colours(), before);
            }
        };
        for (std::size_t n : kestest::cutLengths(good.size()))
            check(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        for (int trial = 0; trial < 2000; ++trial) check(mutator.damage(good, fields));
    }
}
