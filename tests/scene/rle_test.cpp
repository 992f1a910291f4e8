// The run-length image format: the worked example, its edge cases, damaged input and the encoder.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/fake/memory_resources.h"
#include "scene/image.h"
#include "scene/image_set.h"
#include "scene/resource_blob.h"
#include "scene/rle.h"
#include "scene/rle_encoder.h"

using scene::rle::Status;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds a 12-byte header, the zero-terminated magic and then width and height with the high byte
// first, followed by the codes. The first byte of codes is the record's marker: a width of 300 is
// stored as 1, 44.
Bytes record(int width, int height, Bytes codes) {
    Bytes r = {'v',
               'm',
               'q',
               '/',
               'r',
               'l',
               'e',
               0,
               static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(width),
               static_cast<std::uint8_t>(height >> 8),
               static_cast<std::uint8_t>(height)};
    r.insert(r.end(), codes.begin(), codes.end());
    return r;
}

// A two-byte count, high byte first, then the records back to back. No record stores its length,
// so a reader finds the next one only by decoding the current one to its exact end. The first
// record starts at offset 2 and its codes at 14.
Bytes resource(std::vector<Bytes> records) {
    Bytes r = {static_cast<std::uint8_t>(records.size() >> 8), static_cast<std::uint8_t>(records.size())};
    for (auto& rec : records) r.insert(r.end(), rec.begin(), rec.end());
    return r;
}

// The 5 x 2 example: 253 x4, 18 / 18, 18, 48, 253, 253 with marker 7.
const Bytes example = resource({record(5, 2, {0x07, 0x07, 0xFD, 0x04, 0x12, 0x12, 0x12, 0x30, 0xFD, 0xFD})});

// Copies row by row through row(), so the result holds width times height pixels whatever lies
// between the rows.
Bytes pixelsOf(const scene::Image& image) {
    Bytes out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.row(y), image.row(y) + image.width());
    return out;
}

}  // namespace

TEST(RleReader, WorkedExample) {
    // 2 bytes of count, 12 of header and 10 of codes.
    ASSERT_EQ(example.size(), 24u);
    scene::ResourceBlob blob;
    ASSERT_TRUE(blob.loadBytes(example));
    // readImage starts at a record, so the count has to be read off first.
    EXPECT_EQ(blob.readU16(), 1);
    scene::Image image;
    scene::rle::Problem problem;
    ASSERT_TRUE(scene::rle::readImage(image, blob, &problem));
    EXPECT_EQ(problem.status, Status::Ok);
    EXPECT_EQ(blob.position(), 24u);
    EXPECT_EQ(image.width(), 5);
    EXPECT_EQ(image.height(), 2);
    // The hot spot defaults to the middle, rounded down: 5 / 2 = 2 and 2 / 2 = 1.
    EXPECT_EQ(image.hotSpotX(), 2);
    EXPECT_EQ(image.hotSpotY(), 1);
    // 253 is the transparent value, and one such pixel is enough; the image with pixels 1, 2
    // further down reports none.
    EXPECT_TRUE(image.hasTransparency());
    EXPECT_EQ(pixelsOf(image), (Bytes{253, 253, 253, 253, 18, 18, 18, 48, 253, 253}));

    // Offset 14 is the marker, which decode expects first and includes in consumed.
    auto decoded = scene::rle::decode(std::span(example).subspan(14), 10);
    EXPECT_EQ(decoded.consumed, 10u);
}

// One call of decode, which knows only a pixel count and no width; that is why a run may cross
// rows.
struct DecodeCase {
    const char* name;
    Bytes source;  // marker first
    int pixels;
    Bytes expected;
    std::uint32_t consumed;
    Status status;
};

TEST(RleReader, DecodeCases) {
    // A run takes three bytes and gives at most 255 pixels, so the bytes after the marker limit
    // what a source can hold: 1, 255 cannot reach 100000 pixels, nor can a single byte reach 3.
    // Those cases give no pixels at all. Where the size was within reach, the missing pixels are
    // filled with 253. An overrun still gives every pixel and only cuts the last run.
    const DecodeCase cases[] = {
        {"zero count run produces nothing", {9, 9, 5, 0, 1, 2}, 2, {1, 2}, 6, Status::Ok},
        {"run crosses rows", {9, 9, 4, 5}, 5, {4, 4, 4, 4, 4}, 4, Status::Ok},
        {"stops at pixel count", {9, 1, 2, 3}, 2, {1, 2}, 3, Status::Ok},
        {"no pixels consumes only the marker", {9, 1, 2}, 0, {}, 1, Status::Ok},
        {"marker value as a run", {9, 9, 9, 2}, 2, {9, 9}, 4, Status::Ok},
        {"overrunning last run is cut", {9, 9, 7, 200}, 3, {7, 7, 7}, 4, Status::Overrun},
        {"source ends before the pixels", {9, 1, 2, 3}, 5, {1, 2, 3, 253, 253}, 4, Status::Truncated},
        {"too few bytes for the pixels", {9, 1}, 3, {}, 2, Status::Truncated},
        {"run code cut short", {9, 1, 9, 4}, 4, {1, 253, 253, 253}, 4, Status::Truncated},
        {"empty source", {}, 0, {}, 0, Status::Truncated},
        {"a size the bytes cannot hold", {9, 9, 1, 255}, 100000, {}, 4, Status::Truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = scene::rle::decode(c.source, c.pixels);
        EXPECT_EQ(d.pixels, c.expected);
        EXPECT_EQ(d.consumed, c.consumed);
        EXPECT_EQ(d.status, c.status);
    }
}

TEST(RleReader, ImageSetLoadsRecordsInOrder) {
    platform::fake::MemoryResources resources;
    // The middle record has no pixels but still has its marker byte. It must be consumed, or the
    // third record would be read one byte too early.
    resources.add(platform::ResourceType::RcData, 250,
                  resource({record(2, 1, {0, 1, 2}), record(0, 3, {0}), record(1, 1, {0, 3})}));
    scene::ImageSet set;
    scene::rle::Problem problem;
    ASSERT_TRUE(set.loadFromResource(resources, 250, &problem));
    EXPECT_EQ(problem.status, Status::Ok);
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(set.currentIndex(), 2);  // the last appended
    EXPECT_EQ(pixelsOf(*set.get(0)), (Bytes{1, 2}));
    EXPECT_EQ(set.get(1)->byteSize(), 0);
    EXPECT_EQ(set.get(1)->height(), 3);
    EXPECT_EQ(pixelsOf(*set.get(2)), (Bytes{3}));
    EXPECT_FALSE(set.get(0)->hasTransparency());

    EXPECT_FALSE(set.loadFromResource(resources, 999));
    EXPECT_EQ(set.count(), 3);  // a missing resource leaves the set as it was

    resources.add(platform::ResourceType::RcData, 251, resource({}));
    // A count of zero is a valid resource: it replaces the three images with none, unlike the
    // missing resource above.
    EXPECT_TRUE(set.loadFromResource(resources, 251));
    EXPECT_EQ(set.count(), 0);
    EXPECT_EQ(set.current(), nullptr);
}

TEST(RleReader, DamagedRecordsLeaveTransparentStandIns) {
    const Bytes wrongMagic = [] {
        // Each of these records is 14 bytes long, 12 of header, a marker and one pixel, so the
        // second one starts at 2 + 14.
        Bytes r = resource({record(1, 1, {0, 5}), record(1, 1, {0, 6}), record(1, 1, {0, 7})});
        r[2 + 14] = 'X';  // the second record's magic
        return r;
    }();
    // 4 x 4 needs 16 pixels, but only the literals 1, 2, 3 follow the marker 0.
    Bytes truncated = resource({record(4, 4, {0, 1, 2, 3})});
    truncated.push_back(0);  // a run marker without its value and count
    const struct {
        const char* name;
        Bytes bytes;
        Status status;
        int imageIndex;
        int images;
    } cases[] = {
        {"wrong magic", wrongMagic, Status::BadMagic, 1, 3},
        {"truncated codes", truncated, Status::Truncated, 0, 1},
        {"count without records", {0, 2}, Status::BadMagic, 0, 2},
        {"half a count", {0}, Status::Truncated, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene::ResourceBlob blob;
        ASSERT_TRUE(blob.loadBytes(c.bytes));
        scene::ImageSet set;
        scene::rle::Problem problem;
        // Damage does not make the load fail; only the problem tells that something was wrong.
        EXPECT_TRUE(set.loadFromBlob(blob, &problem));
        EXPECT_EQ(problem.status, c.status);
        EXPECT_EQ(problem.imageIndex, c.imageIndex);
        ASSERT_EQ(set.count(), c.images);
        // With no stored lengths, nothing after a damaged record can be located, so it and all
        // later ones become 16 x 16 images of 253, whatever size they declared. An index of -1
        // means that the count itself was damaged; the set is then empty and the loop does
        // nothing.
        for (int i = c.imageIndex < 0 ? 0 : c.imageIndex; i < set.count(); ++i) {
            scene::Image* standIn = set.get(i);
            EXPECT_EQ(standIn->width(), 16);
            EXPECT_EQ(pixelsOf(*standIn), Bytes(256, 253));
        }
        EXPECT_LE(blob.position(), blob.size());
    }
}

TEST(RleReader, StrictParseReportsOffsets) {
    Bytes bad = example;
    // Offset 2 is the first letter of the first record's magic, right after the count.
    bad[2] = 'w';
    EXPECT_EQ(scene::rle::parse(bad).problem.status, Status::BadMagic);
    EXPECT_EQ(scene::rle::parse(bad).problem.offset, 2u);

    Bytes cut(example.begin(), example.end() - 1);
    auto parsed = scene::rle::parse(cut);
    EXPECT_EQ(parsed.problem.status, Status::Truncated);
    // The offset is where the missing byte should have been, which here equals the size of the cut
    // data: 23.
    EXPECT_EQ(parsed.problem.offset, 23u);

    // The marker is at 14 and the run at 15. Its count of 3 exceeds the 2 pixels, and the offset
    // names the start of the run, not its count byte.
    Bytes over = resource({record(2, 1, {7, 7, 1, 3})});
    parsed = scene::rle::parse(over);
    EXPECT_EQ(parsed.problem.status, Status::Overrun);
    EXPECT_EQ(parsed.problem.offset, 15u);

    // 65535 x 65535 is over four thousand million pixels. The answer is TooLarge and not
    // Truncated, although only the marker follows: the size is judged before the codes.
    parsed = scene::rle::parse(resource({record(65535, 65535, {0})}));
    EXPECT_EQ(parsed.problem.status, Status::TooLarge);

    parsed = scene::rle::parse(example);
    EXPECT_EQ(parsed.problem.status, Status::Ok);
    ASSERT_EQ(parsed.images.size(), 1u);
    EXPECT_EQ(parsed.images[0].marker, 7);
    EXPECT_EQ(parsed.consumed, 24u);
}

// Every property the game's images keep, checked on the encoder's own output.
void expectEncoderProperties(const Bytes& codes, const Bytes& pixels) {
    // Even an image without pixels must have its marker, so codes is never empty here. The ASSERT
    // checks below leave only this helper; the calling test goes on.
    const std::uint8_t marker = codes[0];
    // A literal equal to the marker would be read as the start of a run.
    for (auto p : pixels) ASSERT_NE(p, marker);
    std::size_t produced = 0;
    // Zero means that the previous byte was not a literal, so a literal is never compared with the
    // marker or with a run's count.
    int equalLiterals = 0;
    for (std::size_t i = 1; i < codes.size();) {
        if (codes[i] == marker) {
            ASSERT_LE(i + 2, codes.size() - 1);
            const unsigned k = codes[i + 2];
            // A run costs three bytes, so it saves nothing for three equal pixels or fewer.
            EXPECT_GE(k, 4u);
            produced += k;
            i += 3;
            // The rest of a long stretch may follow its run as up to three literals of the same
            // value, so counting starts again.
            equalLiterals = 0;
        } else {
            // Four equal literals in a row should have been a run.
            equalLiterals = (equalLiterals > 0 && codes[i - 1] == codes[i]) ? equalLiterals + 1 : 1;
            EXPECT_LT(equalLiterals, 4) << "at code byte " << i;
            ++produced;
            ++i;
        }
    }
    EXPECT_EQ(produced, pixels.size());  // no run goes beyond the last pixel
}

TEST(RleEncoder, RoundTripKeepsTheFormatsPromises) {
    // The fixed seed gives the same pictures on each run with the same standard library.
    std::mt19937 rng(1234);
    std::vector<Bytes> pixels;
    std::vector<scene::rle::SourceImage> images;
    const std::pair<int, int> sizes[] = {{24, 30}, {1, 1}, {0, 5}, {300, 3}, {7, 10}};
    for (auto [w, h] : sizes) {
        Bytes p(static_cast<std::size_t>(w) * h);
        // Long stretches (beyond 255), short ones and noise, including 253 and the value 0.
        for (std::size_t i = 0; i < p.size();) {
            std::size_t len = std::uniform_int_distribution<std::size_t>(1, rng() % 4 == 0 ? 600 : 5)(rng);
            // The values are 0 to 11 and 253, which leaves plenty of free ones for the marker.
            std::uint8_t v = static_cast<std::uint8_t>(rng() % 6 == 0 ? 253 : rng() % 12);
            for (; len > 0 && i < p.size(); --len) p[i++] = v;
        }
        pixels.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < pixels.size(); ++i)
        images.push_back({sizes[i].first, sizes[i].second, pixels[i]});
    auto encoded = scene::rle::encode(images);
    ASSERT_TRUE(encoded.ok()) << encoded.error;
    auto parsed = scene::rle::parse(encoded.bytes);
    ASSERT_EQ(parsed.problem.status, Status::Ok);
    ASSERT_EQ(parsed.images.size(), pixels.size());
    // Nothing is left over behind the last record.
    EXPECT_EQ(parsed.consumed, encoded.bytes.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parsed.images[i].width, sizes[i].first);
        EXPECT_EQ(parsed.images[i].pixels, pixels[i]);
        // Encodes the pixels again with the marker the parser found, to get the bare codes without
        // the header.
        expectEncoderProperties(scene::rle::encodeRuns(pixels[i], parsed.images[i].marker), pixels[i]);
    }
    // Three 5s stay literals, while four 6s become a run.
    EXPECT_EQ(scene::rle::encodeRuns(Bytes{5, 5, 5, 6, 6, 6, 6}, 0), (Bytes{0, 5, 5, 5, 0, 6, 4}));
    // 259 splits into 255 + 4, two runs; 258 leaves 3, too few for a second run, so they follow as
    // literals.
    EXPECT_EQ(scene::rle::encodeRuns(Bytes(259, 1), 0), (Bytes{0, 0, 1, 255, 0, 1, 4}));
    EXPECT_EQ(scene::rle::encodeRuns(Bytes(258, 1), 0), (Bytes{0, 0, 1, 255, 1, 1, 1}));
}

TEST(RleEncoder, RefusesWhatItCannotEncode) {
    // Every byte value occurs as a pixel, so none is left to serve as the marker.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // Two pixels, where 3 x 1 needs three. The width of 70000 is refused for not fitting the
    // two-byte field, even though a height of 0 means no pixels.
    Bytes two(2);
    const struct {
        const char* name;
        scene::rle::SourceImage image;
    } cases[] = {
        {"no free marker", {16, 16, all}},
        {"size mismatch", {3, 1, two}},
        {"too wide", {70000, 0, {}}},
        {"negative", {-1, 2, two}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoded = scene::rle::encode(std::span(&c.image, 1));
        EXPECT_FALSE(encoded.ok());
        // A refusal gives no bytes at all, not a partly written resource.
        EXPECT_TRUE(encoded.bytes.empty());
    }
}
