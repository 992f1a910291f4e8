// The RIFF WAVE reader on crafted files: what it finds, and what it refuses without reading outside.
#include <gtest/gtest.h>

#include "audio/wave_reader.h"
#include "crafted_audio.h"

using namespace audiotest;

namespace {

Bytes samples(std::size_t n) {
    Bytes d;
    for (std::size_t i = 0; i < n; ++i) d.push_back(static_cast<std::uint8_t>(i * 7));
    return d;
}

}  // namespace

TEST(WaveReader, FindsFormatAndSamplesOfAPlainFile) {
    Bytes chunks;
    chunk(chunks, "fmt ", fmtBody(1, 11025, 16));
    chunk(chunks, "data", samples(10));
    Bytes file = riff(chunks);
    auto w = audio::readWave(file);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->format.formatTag, 1);
    EXPECT_EQ(w->format.channels, 1);
    EXPECT_EQ(w->format.samplesPerSecond, 11025u);
    EXPECT_EQ(w->format.blockAlign, 2);
    EXPECT_EQ(w->format.bitsPerSample, 16);
    ASSERT_EQ(w->samples.size(), 10u);
    EXPECT_EQ(w->samples.data(), file.data() + 12 + 8 + 16 + 8);
}

TEST(WaveReader, WalksOddChunksWithTheirPaddingAndTakesTheFirstOfEach) {
    Bytes chunks;
    chunk(chunks, "LIST", samples(3));                  // odd: one pad byte follows
    chunk(chunks, "data", samples(5));                  // data before fmt, odd as well
    chunk(chunks, "fmt ", fmtBody(1, 8000, 8, false));  // 14 bytes: the bits come from blockAlign
    chunk(chunks, "fmt ", fmtBody(2, 44100, 16));
    chunk(chunks, "data", samples(9));
    Bytes file = riff(chunks);
    auto w = audio::readWave(file);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->format.samplesPerSecond, 8000u);
    EXPECT_EQ(w->format.bitsPerSample, 8);
    EXPECT_EQ(w->samples.size(), 5u);
    EXPECT_EQ(w->samples[1], 7);
}

TEST(WaveReader, RefusesWhatItCannotUse) {
    Bytes good;
    chunk(good, "fmt ", fmtBody(1, 11025, 8));
    chunk(good, "data", samples(4));
    Bytes shortFmt;
    chunk(shortFmt, "fmt ", Bytes(13, 1));
    chunk(shortFmt, "data", samples(4));
    Bytes noData;
    chunk(noData, "fmt ", fmtBody(1, 11025, 8));
    Bytes noFmt;
    chunk(noFmt, "data", samples(4));
    Bytes overrun;
    chunk(overrun, "fmt ", fmtBody(1, 11025, 8));
    putTag(overrun, "data");
    put32le(overrun, 1000);  // says 1000 bytes, has 4
    overrun.insert(overrun.end(), 4, 0x80);

    Bytes notRiff = riff(good);
    notRiff[0] = 'X';
    Bytes notWave = riff(good);
    notWave[8] = 'X';
    // The RIFF size ends the walk right after the "fmt " chunk: the data behind it is not seen.
    Bytes boundedByRiff = riff(good, 4 + 8 + 16);
    Bytes headerOnly = riff(good);
    headerOnly.resize(12);

    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"fmt shorter than 14 bytes", riff(shortFmt)},
        {"no data chunk", riff(noData)},
        {"no fmt chunk", riff(noFmt)},
        {"a chunk runs past the end", riff(overrun)},
        {"not RIFF", notRiff},
        {"not WAVE", notWave},
        {"data beyond the RIFF size", boundedByRiff},
        {"header only", headerOnly},
        {"shorter than a header", Bytes{'R', 'I', 'F', 'F'}},
    };
    for (const auto& c : cases) EXPECT_FALSE(audio::readWave(c.file)) << c.name;
}

TEST(WaveReader, EveryTruncationFailsWithoutReadingOutside) {
    Bytes chunks;
    chunk(chunks, "fmt ", fmtBody(1, 11025, 8));
    chunk(chunks, "data", samples(6));
    Bytes file = riff(chunks);
    for (std::size_t n = 0; n < file.size(); ++n) {
        // A copy of exactly n bytes, so the sanitizers see any read past it.
        std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
        EXPECT_FALSE(audio::readWave(cut)) << n;
    }
}
