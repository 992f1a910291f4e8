// Every resource the game loads is linked in with the id, count, sizes and format it expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/wave_reader.h"
#include "resources/embedded.h"
#include "scene/palette.h"
#include "scene/rle.h"

namespace {

using platform::ResourceType;

// A resource that is not linked in gives an empty span, so callers can check the size before they
// read from it.
std::span<const std::uint8_t> bytesOf(ResourceType type, int id) {
    auto b = resources::embedded().find(type, id);
    return b ? *b : std::span<const std::uint8_t>{};
}

// The check only notes a missing resource, and parsing goes on with the empty span: the ASSERT
// macros cannot be used in a function that returns a value.
scene::rle::Parsed images(int id) {
    auto bytes = bytesOf(ResourceType::RcData, id);
    EXPECT_FALSE(bytes.empty()) << "RCDATA " << id << " is not linked in";
    return scene::rle::parse(bytes);
}

struct Size {
    int w, h;
};

struct ExpectedImage {
    int id;
    std::vector<Size> sizes;
};

// The sizes stand in the order of the images inside each resource, and the other tests use the
// same indices: image 4 of 248, the one of 752 by 14, is its copy of the font.
const std::vector<ExpectedImage>& expectedImages() {
    static const std::vector<ExpectedImage> table = {
        {246, {{752, 14}}},
        {247, {{332, 440}, {332, 440}, {332, 440}, {332, 440}}},
        {248, {{332, 440}, {332, 440}, {332, 440}, {332, 440}, {752, 14}, {332, 440}, {332, 440}}},
        {249, {{24, 30}, {24, 30}, {24, 30}, {24, 30}}},
        {250, std::vector<Size>(10, {7, 10})},
        {378, std::vector<Size>(3, {22, 43})},
        {379, std::vector<Size>(3, {22, 43})},
        {380, std::vector<Size>(3, {22, 43})},
        {381, std::vector<Size>(3, {22, 43})},
        {382, {{12, 48}, {12, 48}}},
        {383, {{97, 12}}},
        {384, std::vector<Size>(3, {16, 19})},
        {385, std::vector<Size>(4, {31, 43})},
        {563, {{332, 440}, {332, 440}, {14, 20}, {197, 110}}},
    };
    return table;
}

TEST(ImageResources, HaveTheirCountsAndSizes) {
    for (const auto& expected : expectedImages()) {
        auto parsed = images(expected.id);
        ASSERT_EQ(parsed.problem.status, scene::rle::Status::Ok) << expected.id;
        EXPECT_EQ(parsed.consumed, bytesOf(ResourceType::RcData, expected.id).size())
            << expected.id << ": trailing bytes";
        // The loop below indexes the parsed images by the expected count, so the counts must agree
        // first.
        ASSERT_EQ(parsed.images.size(), expected.sizes.size()) << expected.id;
        for (std::size_t i = 0; i < expected.sizes.size(); ++i) {
            EXPECT_EQ(parsed.images[i].width, expected.sizes[i].w) << expected.id << " image " << i;
            EXPECT_EQ(parsed.images[i].height, expected.sizes[i].h) << expected.id << " image " << i;
        }
    }
}

// Walks the run codes of every record and checks what the game's encoder promises: a marker that
// no pixel uses, runs only for four or more pixels and never past the end, no four equal literals.
TEST(ImageResources, KeepTheEncodersProperties) {
    for (const auto& expected : expectedImages()) {
        auto bytes = bytesOf(ResourceType::RcData, expected.id);
        auto parsed = scene::rle::parse(bytes);
        for (std::size_t i = 0; i < parsed.images.size(); ++i) {
            const auto& img = parsed.images[i];
            SCOPED_TRACE(std::to_string(expected.id) + " image " + std::to_string(i));
            // A pixel with the marker's value could not be stored as a literal, because a reader
            // would take it for the start of a run.
            EXPECT_EQ(std::count(img.pixels.begin(), img.pixels.end(), img.marker), 0);
            // The run codes begin 13 bytes into the record. They carry no end mark, so the walk
            // stops when they have produced as many pixels as the image has.
            std::size_t at = img.offset + 13, produced = 0, total = img.pixels.size(), equalLiterals = 0;
            int lastLiteral = -1;
            while (produced < total) {
                ASSERT_LT(at, bytes.size());
                if (bytes[at] == img.marker) {
                    // A run takes three bytes: the marker, the pixel value and the count. All
                    // three must lie inside the resource before the count is read.
                    ASSERT_LT(at + 2, bytes.size());
                    // A run costs three bytes, so for three pixels or fewer it would save nothing
                    // over literals.
                    EXPECT_GE(bytes[at + 2], 4) << "a short run at byte " << at;
                    produced += bytes[at + 2];
                    EXPECT_LE(produced, total) << "a run beyond the last pixel";
                    at += 3;
                    // No byte equals -1, so the first literal after a run begins a new count even
                    // if it has the same value as the literal before the run.
                    lastLiteral = -1;
                } else {
                    // Counts equal literals in a row: 7 7 7 8 gives 1, 2, 3 and 1 again. A fourth
                    // 7 should have been stored as part of a run.
                    equalLiterals = bytes[at] == lastLiteral ? equalLiterals + 1 : 1;
                    EXPECT_LT(equalLiterals, 4u) << "four equal literals at byte " << at;
                    lastLiteral = bytes[at];
                    ++produced;
                    ++at;
                }
            }
        }
    }
}

TEST(ImageResources, QuizCarriesACopyOfTheFont) {
    auto font = images(246), quiz = images(248);
    ASSERT_EQ(font.images.size(), 1u);
    ASSERT_EQ(quiz.images.size(), 7u);
    // The pixels are compared and not the stored bytes, which could differ for the same picture,
    // for example by another marker.
    EXPECT_EQ(quiz.images[4].pixels, font.images[0].pixels);
}

// Full-screen backgrounds and the digits are opaque: 253 would show whatever the frame held before.
TEST(ImageResources, OpaquePicturesHaveNoTransparentPixel) {
    // Each pair names a resource and the indices of its images that must not hold the value 253.
    const std::vector<std::pair<int, std::vector<int>>> opaque = {
        {563, {0, 1}}, {247, {0}}, {248, {0, 5}}, {250, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& [id, which] : opaque) {
        auto parsed = images(id);
        for (int i : which) {
            // at() throws for an index the resource does not have, so a missing image fails the
            // test instead of being read past the end.
            const auto& px = parsed.images.at(i).pixels;
            EXPECT_EQ(std::count(px.begin(), px.end(), 253), 0) << id << " image " << i;
        }
    }
}

// Overlays and sprites are drawn over something: each has transparent pixels and visible ones.
TEST(ImageResources, OverlaysAndSpritesAreTransparentAroundTheirFigures) {
    const std::vector<std::pair<int, std::vector<int>>> sprites = {
        {247, {1, 2, 3}},    {248, {1, 2, 3, 6}}, {249, {0, 1, 2, 3}}, {378, {0, 1, 2}},
        {379, {0, 1, 2}},    {380, {0, 1, 2}},    {381, {0, 1, 2}},    {382, {0, 1}},
        {385, {0, 1, 2, 3}}, {563, {2}},          {246, {0}}};
    for (const auto& [id, which] : sprites) {
        auto parsed = images(id);
        for (int i : which) {
            const auto& px = parsed.images.at(i).pixels;
            auto clear = std::count(px.begin(), px.end(), 253);
            EXPECT_GT(clear, 0) << id << " image " << i;
            // Fewer clear pixels than pixels means that at least one is visible. The cast gives
            // the size a signed type like that of the count.
            EXPECT_LT(clear, static_cast<long>(px.size())) << id << " image " << i;
        }
    }
}

// The game places figures by their centre so that their feet land on the floor: the feet are the
// picture's bottom row.
TEST(ImageResources, FiguresStandOnTheirBottomRow) {
    for (int id : {249, 378, 379, 380, 381, 385}) {
        auto parsed = images(id);
        for (std::size_t i = 0; i < parsed.images.size(); ++i) {
            const auto& img = parsed.images[i];
            // Skips all rows but the last: for a picture of 24 by 30 that is 24 * 29 = 696 pixels,
            // which leaves the final 24.
            auto bottom = img.pixels.begin() + static_cast<std::ptrdiff_t>(img.width) * (img.height - 1);
            EXPECT_TRUE(std::any_of(bottom, img.pixels.end(), [](std::uint8_t v) { return v != 253; }))
                << id << " image " << i << " floats above its floor";
        }
    }
}

// A lit room is pasted from the lit house over the dark one, so both must agree outside the rooms.
TEST(ResourceHouse, DarkAndLitDifferOnlyInsideTheRooms) {
    auto house = images(563);
    ASSERT_GE(house.images.size(), 2u);
    const auto& dark = house.images[0].pixels;
    const auto& lit = house.images[1].pixels;
    // Floors repeat every 60 rows from the top, and the rooms take the first 57 rows of each of
    // the seven. At x = 150, row 70 is on floor 1 and inside its room from 71 to 208, while row 10
    // is on floor 0 and falls in the wall between 146 and 151.
    auto inRoom = [](int x, int y) {
        int f = y / 60;
        if (f > 6 || y - 60 * f > 56) return false;
        // Each pair is a room's left edge and its width, so {71, 76} covers the columns 71 to 146.
        const int even[2][2] = {{71, 76}, {151, 180}}, odd[2][2] = {{71, 138}, {211, 117}};
        for (const auto& r : f % 2 == 0 ? even : odd)
            if (x >= r[0] && x < r[0] + r[1]) return true;
        return false;
    };
    int outside = 0, changedInRooms = 0;
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 332; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * 332 + x;
            if (inRoom(x, y))
                changedInRooms += dark[i] != lit[i];
            else
                outside += dark[i] != lit[i];
        }
    EXPECT_EQ(outside, 0);
    // Seven floors of two rooms make 14 rooms, so more than 1000 changed pixels a room are asked
    // for on average.
    EXPECT_GT(changedInRooms, 14 * 1000) << "every room should look different with its light on";
}

TEST(ResourceFont, EveryGlyphIsDrawnAndTellsItselfApart) {
    auto font = images(246);
    ASSERT_EQ(font.images.size(), 1u);
    const auto& strip = font.images[0];
    std::set<std::vector<std::uint8_t>> seen;
    // The 94 cells of 8 columns fill the strip's width of 752, and glyph g starts at column 8 * g.
    // A cell keeps only ink or no ink, so glyphs that differ in colour alone count as the same
    // shape.
    for (int g = 0; g < 94; ++g) {
        std::vector<std::uint8_t> cell;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 8; ++x)
                cell.push_back(strip.pixels[static_cast<std::size_t>(y) * 752 + g * 8 + x] != 253);
        bool blank = std::count(cell.begin(), cell.end(), 1) == 0;
        EXPECT_EQ(blank, g == 19) << "glyph " << g
                                  << (g == 19 ? " (the space) must be blank" : " has no ink");
        // insert reports false when the set already holds the same shape.
        EXPECT_TRUE(seen.insert(cell).second) << "glyph " << g << " looks like an earlier one";
    }
}

TEST(ResourcePalettes, AreOneByOneBitmapsOf256Colours) {
    for (int id : {139, 140, 141}) {
        auto bmp = bytesOf(ResourceType::Bitmap, id);
        // The headers take 14 + 40 bytes and the table of 256 colours four bytes each. With this
        // length assured, the fixed offsets read below lie inside the bitmap.
        ASSERT_GE(bmp.size(), 54u + 1024u) << id;
        // Bitmap numbers have their lowest byte first: 00 01 00 00 is 256.
        auto le32 = [&](std::size_t at) {
            return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24;
        };
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(le32(18), 1) << "width";
        EXPECT_EQ(le32(22), 1) << "height";
        EXPECT_EQ(bmp[28], 8) << "bits per pixel";
        EXPECT_EQ(le32(46), 256) << "colours used";
        scene::Palette palette;
        EXPECT_TRUE(palette.loadFromBitmap(bmp)) << id;
        // Equal colours fall together in the set, so its size is the number of different ones
        // among the entries.
        std::set<std::array<int, 3>> distinct;
        for (const auto& c : palette.colours()) distinct.insert({c.r, c.g, c.b});
        EXPECT_GT(distinct.size(), 150u) << id << ": a palette should use most of its entries";
    }
}

// The length is an upper bound and is turned into samples at 11025 a second: 0.07 seconds allow
// 771.
struct WaveCase {
    int id;
    int bits;
    double maxSeconds;
};

TEST(ResourceSounds, AreMonoPcmAt11025HzWithoutDcOrClicks) {
    const WaveCase table[] = {{386, 16, 1.0}, {387, 8, 2.0},  {388, 8, 2.0},
                              {389, 8, 2.0},  {391, 8, 0.07}, {392, 8, 2.0}};
    for (const auto& s : table) {
        SCOPED_TRACE("WAVE " + std::to_string(s.id));
        auto wave = audio::readWave(bytesOf(ResourceType::Wave, s.id));
        ASSERT_TRUE(wave.has_value());
        EXPECT_EQ(wave->format.formatTag, 1);
        EXPECT_EQ(wave->format.channels, 1);
        EXPECT_EQ(wave->format.samplesPerSecond, 11025u);
        EXPECT_EQ(wave->format.bitsPerSample, s.bits);
        const std::size_t per = s.bits / 8, n = wave->samples.size() / per;
        // The later index n - 2 also depends on this: n is unsigned and would wrap to a huge
        // number for a sound of fewer than two samples.
        ASSERT_GT(n, 100u);
        EXPECT_LE(n, static_cast<std::size_t>(s.maxSeconds * 11025));
        // Brings both formats to the range from -1 to 1. Samples of 16 bits are signed with the
        // low byte first; those of 8 bits are unsigned around 128, so 192 gives 64 / 128 = 0.5.
        auto sample = [&](std::size_t i) {
            return s.bits == 16
                       ? static_cast<std::int16_t>(wave->samples[2 * i] | wave->samples[2 * i + 1] << 8) /
                             32768.0
                       : (wave->samples[i] - 128) / 128.0;
        };
        double sum = 0, peak = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += sample(i);
            peak = std::max(peak, std::fabs(sample(i)));
        }
        // The swings above and below zero cancel out in the mean, and what is left is a constant
        // shift of the whole wave.
        EXPECT_LT(std::fabs(sum / n), 0.01) << "DC offset";
        EXPECT_GT(peak, 0.3) << "too quiet";
        // Fades: the first and last few milliseconds start and end near silence.
        for (std::size_t i : {std::size_t{0}, std::size_t{1}, n - 2, n - 1})
            EXPECT_LT(std::fabs(sample(i)), 0.05) << "sample " << i;
    }
}

TEST(ResourceSong, IsTheLoopThePlayerExpects) {
    auto bytes = bytesOf(ResourceType::RcData, 393);
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
    auto read = audio::readMidiSong(bytes);
    // The message is evaluated only when the check fails, and then the variant does hold the error
    // that it reads.
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(read))
        << std::get<audio::MidiReadError>(read).message;
    const auto& song = std::get<audio::MidiSong>(read);
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.trackCount, 16);
    EXPECT_EQ(song.division, 384);
    ASSERT_EQ(song.events.size(), 5670u) << "two buffers of 5100 and 570 events";
    EXPECT_EQ(song.tempoEvents, 1u);
    std::uint32_t now = 0;
    bool drums = false;
    for (std::size_t i = 0; i < song.events.size(); ++i) {
        const auto& e = song.events[i];
        // An event stores its distance from the one before, so the running sum is its place in the
        // song in ticks.
        now += e.deltaTime;
        std::uint32_t ev = e.event;
        // The top byte tells the kind of event. For a tempo the lower 24 bits are microseconds for
        // a quarter note: 60000000 / 322580 is about 186 beats a minute.
        if ((ev >> 24) == 0x01) {
            EXPECT_EQ(now, 0u) << "the tempo is set once, at the start";
            EXPECT_EQ(ev & 0xFFFFFF, 322580u);
        }
        // A short message has its status in the lowest byte, then the key, then the velocity.
        // Channel 10 is stored as 9, and a note-on with velocity 0 means a release, so it does not
        // count as a drum stroke.
        if ((ev & 0xF0) == 0x90 && (ev & 0x0F) == 9 && ((ev >> 16) & 0x7F) > 0) drums = true;
    }
    // At 384 ticks a quarter note, 360 quarters are 138240 ticks; the last event lies one tick
    // after them.
    EXPECT_EQ(now, 138241u) << "the last stored event sets the loop's length";
    EXPECT_TRUE(drums) << "drums play on channel 10";

    // Every note ends before the loop starts again: a note left sounding would hang over the seam
    // and, struck again, be cut by its own earlier note-off.
    std::array<std::array<int, 128>, 16> sounding{};
    for (const auto& e : song.events) {
        std::uint32_t ev = e.event;
        // Only short messages carry notes. The low bytes of a tempo are part of its number and
        // could look like a note's status.
        if ((ev >> 24) != 0) continue;
        int status = ev & 0xF0, ch = ev & 0x0F, key = (ev >> 8) & 0x7F, vel = (ev >> 16) & 0x7F;
        if (status == 0x90 && vel > 0) {
            EXPECT_EQ(sounding[ch][key], 0)
                << "channel " << ch + 1 << " key " << key << " struck while sounding";
            ++sounding[ch][key];
        } else if (status == 0x80 || status == 0x90) {
            EXPECT_EQ(sounding[ch][key], 1)
                << "channel " << ch + 1 << " key " << key << " released while silent";
            // Set to 0 and not counted down, so that one stray release is reported once and does
            // not upset the count for later notes on the key.
            sounding[ch][key] = 0;
        }
    }
    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key)
            EXPECT_EQ(sounding[ch][key], 0) << "channel " << ch + 1 << " key " << key;
}

TEST(ResourceIcon, IsALargePngWithTheDesktopSizesBeside) {
    auto icon = bytesOf(ResourceType::Icon, 341);
    // The width and height at bytes 16 and 20 are the last ones read, and they end at byte 24.
    ASSERT_GE(icon.size(), 24u);
    const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(std::equal(sig, sig + 8, icon.begin()));
    // PNG numbers have their highest byte first, the other way round from the bitmaps: 00 00 01 00
    // is 256.
    auto be32 = [&](std::size_t at) {
        return icon[at] << 24 | icon[at + 1] << 16 | icon[at + 2] << 8 | icon[at + 3];
    };
    EXPECT_EQ(be32(16), 256);
    EXPECT_EQ(be32(20), 256);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        // These icons are looked up as files in the source tree and not among the linked
        // resources, so the test needs that tree where it runs.
        auto path = std::filesystem::path(KES_SOURCE_DIR) / "resources/icons/hicolor" /
                    (std::to_string(size) + "x" + std::to_string(size)) / "apps/kelvara-energy-saver.png";
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

}  // namespace

// The English twins differ from the Swedish pictures only in their words: the board's frame and
// the overlay's boxes stand where the quiz's texts and markers expect them.
TEST(ImageResources, TheQuizsEnglishTwinsDifferOnlyInTheirWords) {
    auto quiz = images(248);
    ASSERT_EQ(quiz.images.size(), 7u);
    // Each pair is a Swedish image and its English twin: the board is 0 and 5, the overlay 1 and
    // 6.
    for (auto [swedish, english] : {std::pair{0, 5}, std::pair{1, 6}}) {
        const auto& a = quiz.images[static_cast<std::size_t>(swedish)].pixels;
        const auto& b = quiz.images[static_cast<std::size_t>(english)].pixels;
        // The loop indexes both pictures by the length of the first, so a difference in size has
        // to end the test here.
        ASSERT_EQ(a.size(), b.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
        EXPECT_GT(differing, 0u) << "image " << english << " is a copy";
        // A picture of 332 by 440 has 146080 pixels, so fewer than 14608 may differ. That leaves
        // room for other words but not for a frame or box that has moved far.
        EXPECT_LT(differing, a.size() / 10) << "image " << english << " is another picture";
    }
}
