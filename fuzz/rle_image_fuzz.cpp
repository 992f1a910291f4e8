// Run-length image resources: the strict parser and the game's loader agree, and every image they
// accept draws through each of the blitter's paths exactly as a plain pixel loop would.
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "scene/image.h"
#include "scene/image_set.h"
#include "scene/resource_blob.h"
#include "scene/rle.h"

namespace {

// Every source pixel over the destination that is not transparent (when the source has
// transparency) replaces the destination's.
KES_FUZZ_UNCOVERED std::vector<std::uint8_t> referenceBlit(const scene::Image& dst, const scene::Image& src,
                                                           int x, int y) {
    std::vector<std::uint8_t> out;
    for (int dy = 0; dy < dst.height(); ++dy) {
        for (int dx = 0; dx < dst.width(); ++dx) {
            std::uint8_t p = dst.row(dy)[dx];
            const int sx = dx - x, sy = dy - y;
            if (sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height()) {
                const std::uint8_t s = src.row(sy)[sx];
                if (!src.hasTransparency() || s != scene::transparentIndex) p = s;
            }
            out.push_back(p);
        }
    }
    return out;
}

KES_FUZZ_UNCOVERED std::vector<std::uint8_t> pixelsOf(const scene::Image& image) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.row(y), image.row(y) + image.width());
    return out;
}

void checkBlit(const scene::Image& source, int x, int y, int width, int height) {
    scene::Image dst(width, height);
    for (int i = 0; i < dst.byteSize(); ++i) dst.pixels()[i] = static_cast<std::uint8_t>(i * 7);
    const auto expected = referenceBlit(dst, source, x, y);
    dst.blit(source, x, y);
    KES_FUZZ_CHECK(pixelsOf(dst) == expected);
}

constexpr int imageWidth = 32, imageHeight = 24;
constexpr int blitImages = 8;
constexpr int maxCount = 256;
constexpr std::pair<int, int> places[] = {{-7, -5}, {0, 0}, {20, 10}, {31, 23}, {-300, 2}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    const auto parsed = scene::rle::parse(bytes);
    KES_FUZZ_CHECK(parsed.consumed <= bytes.size());
    KES_FUZZ_CHECK(parsed.images.size() <= parsed.declaredCount);
    if (parsed.problem.status == scene::rle::Status::Ok)
        KES_FUZZ_CHECK(parsed.images.size() == parsed.declaredCount);
    else
        KES_FUZZ_CHECK(parsed.problem.imageIndex == static_cast<int>(parsed.images.size()));
    for (const auto& image : parsed.images)
        KES_FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height);

    // Beyond the records there are, a declared count only adds stand-ins (up to 65535 of them,
    // which would make this input a thousand times slower than the rest).
    if (parsed.declaredCount > maxCount) return 0;
    scene::ResourceBlob blob;
    if (!blob.loadBytes(bytes)) return 0;
    scene::ImageSet set;
    scene::rle::Problem problem;
    KES_FUZZ_CHECK(set.loadFromBlob(blob, &problem));
    KES_FUZZ_CHECK(blob.position() <= blob.size());
    for (int i = 0; i < set.count(); ++i) {
        scene::Image* image = set.get(i);
        KES_FUZZ_CHECK(image && image->width() >= 0 && image->height() >= 0);
        if (i < static_cast<int>(parsed.images.size())) {
            const auto& strict = parsed.images[static_cast<std::size_t>(i)];
            KES_FUZZ_CHECK(image->width() == strict.width && image->height() == strict.height);
            KES_FUZZ_CHECK(pixelsOf(*image) == strict.pixels);
        }
        // A huge declared count adds stand-ins; the first few show all there is to see.
        if (i >= blitImages) continue;
        // The pixel loop, the run list where the image gets one, and the opaque copy; each cut
        // off on every side, whole inside, and past the far corner.
        auto everywhere = [&] {
            for (auto [x, y] : places) checkBlit(*image, x, y, imageWidth, imageHeight);
        };
        everywhere();
        image->buildRunList();
        everywhere();
        image->freeRunList();
        image->setHasTransparency(false);
        everywhere();
    }
    return 0;
}
