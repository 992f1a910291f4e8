// Recorded games replay exactly; doctored, damaged and oversized recordings do not pass.
#include <gtest/gtest.h>

#include <random>

#include "game/game.h"
#include "game/game_controller.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "sim/replayer.h"
#include "sim/simulator.h"

namespace {

using replay::Recording;
namespace op = replay::op;

// The state at the end of live play, kept beside the recording so that a replay can be held
// against it.
struct Played {
    Recording recording;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::uint32_t playTime = 0;
    bool over = false;
};

// Monkey play until the `games`-th game is over (or the tick limit).
Played play(std::uint32_t seed, double probability, int games, std::uint32_t maxTicks = 200000) {
    // The simulator and the monkey both take the seed, so the numbers of a test case name its
    // whole game.
    sim::Simulator s(resources::embedded(), seed);
    s.setMonkey(probability, seed);
    int over = 0;
    bool wasOver = false;
    for (std::uint32_t t = 0; t < maxTicks; ++t) {
        s.step();
        const bool isOver = s.controller().gameOver();
        // A game is counted on the tick where gameOver turns true, not on each tick it stays so.
        // With games = 2 the first end raises `over` to 1, and play goes on until the flag has
        // fallen and risen again. Leaving at once keeps the state of that end for the result
        // below.
        if (isOver && !wasOver && ++over == games) break;
        wasOver = isOver;
    }
    // The last value is false when the tick limit came in the middle of a game, so tests that need
    // a finished game assert it first.
    return {s.recording(), s.game().scoreValue(), s.game().level(), s.play().gamePlayTime,
            s.controller().gameOver()};
}

TEST(Replay, RecordedGamesReplayToTheSameEnd) {
    struct Case {
        std::uint32_t seed;
        double probability;
        int games;  // the recording is of the last of them: the second was created inside a tick
    } cases[] = {{1, 0.3, 1}, {424242, 0.5, 1}, {99, 0.3, 2}, {7, 0.15, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", game " << c.games);
        const Played p = play(c.seed, c.probability, c.games);
        ASSERT_TRUE(p.over);
        // The flag tells apart the two ways a game can begin, and the cases cover both: two
        // recordings of a first game and two of a second.
        EXPECT_EQ(p.recording.createdInTick, c.games > 1);
        const sim::ReplayResult r = sim::replayGame(p.recording, resources::embedded());
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.score, p.score);
        EXPECT_EQ(r.level, p.level);
        EXPECT_EQ(r.playTime, p.playTime);
        // Other tests compare the level digests in loops, which would pass without a single
        // comparison if the list were empty.
        EXPECT_FALSE(r.levels.empty());

        // Through the file form as well.
        platform::zlib::ZlibCompressor zlib;
        std::string error;
        auto back = replay::decode(replay::encode(p.recording, zlib), zlib, error);
        ASSERT_TRUE(back) << error;
        // Both lists are compared whole, since the events and the timer readings are kept apart
        // and either could be damaged on its own.
        EXPECT_EQ(back->ops, p.recording.ops);
        EXPECT_EQ(back->times, p.recording.times);
        EXPECT_EQ(back->finished, p.recording.finished);
    }
}

TEST(Replay, ReplaysAgreeOnEveryLevelDigest) {
    const Played p = play(31337, 0.3, 1);
    const sim::ReplayResult a = sim::replayGame(p.recording, resources::embedded());
    const sim::ReplayResult b = sim::replayGame(p.recording, resources::embedded());
    // The loop takes its length from the first list and indexes the second by it, so the sizes
    // must agree before it runs.
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (std::size_t i = 0; i < a.levels.size(); ++i) EXPECT_EQ(a.levels[i].digest, b.levels[i].digest);
}

// The server checks scores without drawing: it must find what a full replay finds, frame for
// nothing, on games that end early, run long, or were tampered with.
TEST(Replay, TheRulesAloneFindWhatTheFullReplayFinds) {
    struct Case {
        std::uint32_t seed;
        double probability;
        int games;
        bool doctored;  // a key press dropped from the middle
    } cases[] = {{1, 0.3, 1, false}, {99, 0.3, 2, false}, {5, 0.1, 1, false}, {2024, 0.3, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        Played p = play(c.seed, c.probability, c.games);
        if (c.doctored) {
            // Searching from the middle lets the first half play as recorded before the games
            // part. The press becomes a release in the same place, so the number of events stays
            // and only one poll's answer changes.
            auto it =
                std::find(p.recording.ops.begin() + static_cast<std::ptrdiff_t>(p.recording.ops.size() / 2),
                          p.recording.ops.end(), op::keyOp(platform::Key::Space, true));
            ASSERT_NE(it, p.recording.ops.end());
            *it = op::keyOp(platform::Key::Space, false);
        }
        const sim::ReplayResult full = sim::replayGame(p.recording, resources::embedded());
        const sim::ReplayResult rules = sim::checkGame(p.recording, resources::embedded());
        // The results need not be good, only equal: for the doctored game both ways must give the
        // same error text, if there is one, and the same number of ticks.
        EXPECT_EQ(rules.ok, full.ok);
        EXPECT_EQ(rules.error, full.error);
        EXPECT_EQ(rules.finished, full.finished);
        EXPECT_EQ(rules.score, full.score);
        EXPECT_EQ(rules.level, full.level);
        EXPECT_EQ(rules.playTime, full.playTime);
        EXPECT_EQ(rules.ticks, full.ticks);
        ASSERT_EQ(rules.levels.size(), full.levels.size());
        for (std::size_t i = 0; i < full.levels.size(); ++i)
            EXPECT_EQ(rules.levels[i].digest, full.levels[i].digest);
    }
}

TEST(Replay, DoctoredRecordingsDoNotReplayAsPlayed) {
    const Played p = play(2024, 0.3, 1);
    ASSERT_TRUE(p.over);
    // With a score of 0, a replay in which the game never started could not be told from the
    // played one by its score.
    ASSERT_GT(p.score, 0);
    const auto& res = resources::embedded();

    {
        SCOPED_TRACE("the press that started the game taken away");
        Recording r = p.recording;
        auto it = std::find(r.ops.begin(), r.ops.end(), op::keyOp(platform::Key::Space, true));
        ASSERT_NE(it, r.ops.end());
        *it = op::keyOp(platform::Key::Space, false);
        const sim::ReplayResult out = sim::replayGame(r, res);
        // Losing the press may bring an error or just another game. Either will do, so only a good
        // replay with the old score is refused.
        EXPECT_FALSE(out.ok && out.score == p.score);
    }
    {
        SCOPED_TRACE("cut short");
        Recording r = p.recording;
        r.ops.resize(r.ops.size() / 2);
        // There is one timer reading for each time event, so the readings are cut to the number of
        // time events left. Otherwise the two lists would disagree, and the test would not be
        // about a game that merely stops early.
        r.times.resize(static_cast<std::size_t>(std::count(r.ops.begin(), r.ops.end(), op::time)));
        const sim::ReplayResult out = sim::replayGame(r, res);
        EXPECT_FALSE(out.ok && out.finished);
    }
    {
        SCOPED_TRACE("a key poll where the game reads the timer");
        Recording r = p.recording;
        // One event a third of the way in changes its kind, while the list of readings stays as it
        // was. Unlike a changed answer, this must give an error with a text and not merely another
        // result.
        auto it =
            std::find(r.ops.begin() + static_cast<std::ptrdiff_t>(r.ops.size() / 3), r.ops.end(), op::time);
        ASSERT_NE(it, r.ops.end());
        *it = op::keyOp(platform::Key::Up, false);
        const sim::ReplayResult out = sim::replayGame(r, res);
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.error.empty());
    }
}

TEST(Replay, TickTimingShowsAClockThatRunsSlow) {
    const Played p = play(5, 0.3, 1);
    const sim::TickTiming real = sim::tickTiming(p.recording);
    EXPECT_EQ(real.ticks, p.recording.tickCount());
    // The simulator's clock moves by 40 at each tick, so the shortest and the longest gap are the
    // same.
    EXPECT_EQ(real.shortestGap, 40u);
    EXPECT_EQ(real.longestGap, 40u);

    Recording slow = p.recording;
    const std::uint32_t t0 = slow.times.front();
    // Doubles each reading's distance from the first and leaves the first where it is: t0 + 40
    // becomes t0 + 80. Subtracting unsigned values gives the right distance even if the clock
    // passed its highest value in between.
    for (auto& t : slow.times) t = t0 + (t - t0) * 2;
    const sim::TickTiming scaled = sim::tickTiming(slow);
    EXPECT_EQ(scaled.span, real.span * 2);
    EXPECT_EQ(scaled.shortestGap, 80u);
}

// `file`'s header over another payload, packed again: to test what the reader makes of a payload.
std::vector<std::uint8_t> withPayload(const std::vector<std::uint8_t>& file,
                                      const std::vector<std::uint8_t>& p, platform::Compressor& zlib) {
    // Six header bytes are kept: four letters, the version and the flags. Then come the new
    // payload's size in four bytes, lowest first, so that 300 is written 2C 01 00 00, and the
    // packed payload. As the size fits, a refusal by decode is about the payload's contents.
    std::vector<std::uint8_t> out(file.begin(), file.begin() + 6);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(p.size() >> (8 * i)));
    const auto packed = zlib.compress(p);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

TEST(RecordingFile, DamagedAndOversizedFilesAreRefusedCleanly) {
    platform::zlib::ZlibCompressor zlib;
    const std::vector<std::uint8_t> good = replay::encode(play(11, 0.3, 1).recording, zlib);
    std::string error;
    ASSERT_TRUE(replay::decode(good, zlib, error)) << error;

    // The fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(17);
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> bad = good;
        // Every third file is cut to a shorter length, which may be 0 but not the full one; the
        // others have a single bit flipped.
        if (i % 3 == 0)
            bad.resize(random() % bad.size());
        else
            bad[random() % bad.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        // Cleared so that a text left from an earlier round cannot pass for the reason of this
        // refusal.
        error.clear();
        auto r = replay::decode(bad, zlib, error);
        if (!r) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // Whatever is accepted is consistent, and replaying it is harmless.
        EXPECT_EQ(r->times.size(),
                  static_cast<std::size_t>(std::count(r->ops.begin(), r->ops.end(), op::time)));
        (void)sim::replayGame(*r, resources::embedded());
    }

    // The ten-byte cases are bare headers with the size in the last four bytes, lowest first: FF
    // FF FF 7F claims 2147483647 bytes. The last case is one byte longer than a file may be.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a recording", {'P', 'K', 3, 4, 1, 0, 0, 0, 0, 0}},
        {"unknown version", {'K', 'E', 'S', 'R', 9, 0, 0, 0, 0, 0}},
        {"payload size beyond the limit", {'K', 'E', 'S', 'R', 1, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"file beyond the limit", std::vector<std::uint8_t>(replay::maxFileBytes + 1, 'K')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(replay::decode(c.bytes, zlib, error));
    }

    // A payload that inflates to far more than its header claims is stopped at the claim.
    std::vector<std::uint8_t> bomb = {'K', 'E', 'S', 'R', 1, 0, 16, 0, 0, 0};
    // One mebibyte, 65536 times the 16 bytes the header claims.
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    const auto packed = zlib.compress(zeros);
    bomb.insert(bomb.end(), packed.begin(), packed.end());
    EXPECT_FALSE(replay::decode(bomb, zlib, error));
}

// A recording has one form: a file holding the same recording in other bytes is refused, so the
// file's digest names one recording.
TEST(RecordingFile, OnlyTheShortestFormOfEachNumberIsRead) {
    platform::zlib::ZlibCompressor zlib;
    const std::vector<std::uint8_t> good = replay::encode(play(11, 0.3, 1).recording, zlib);
    std::uint32_t size = 0;
    // The payload's size stands in bytes 6 to 9, lowest first, and the packed payload begins at
    // byte 10.
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(good[6 + i]) << (8 * i);
    const auto payload = zlib.decompress(std::span(good).subspan(10), size);
    ASSERT_TRUE(payload);
    auto file = [&](const std::vector<std::uint8_t>& p) { return withPayload(good, p, zlib); };
    std::string error;
    // Packing the untouched payload again must be accepted, or the refusals below could come from
    // withPayload and not from the changed bytes.
    ASSERT_TRUE(replay::decode(file(*payload), zlib, error)) << "the payload packed again";

    // Each varint of the payload in turn: the draw counters, the event count, a time delta.
    const std::size_t drawCount = 3 * game::maxTenants;
    // Gives the index of a varint's last byte: the 0x80 bit is set on each byte but that one. For
    // 85 01 at index 7 it returns 8, and one more is where the next field starts.
    auto varintEnd = [&](std::size_t at) {
        while ((*payload)[at] & 0x80) ++at;
        return at;
    };
    // The offsets hold for a recording without a machine identity, which would stand at the front
    // of the payload and move all that follows. The 2 added for the event count passes the
    // counter's last byte and one further byte.
    const std::size_t houseDrawCount = varintEnd(drawCount) + 1;
    const std::size_t eventCount = varintEnd(houseDrawCount) + 2;
    // Starting at the final byte is enough for a time delta of any length: a last byte has its
    // high bit clear, so varintEnd returns that same index.
    const std::size_t lastTime = payload->size() - 1;
    for (std::size_t at : {drawCount, houseDrawCount, eventCount, lastTime}) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> longer = *payload;
        const std::size_t end = varintEnd(at);
        longer[end] |= 0x80;  // the same value with a last byte that adds nothing
        // A varint 05 becomes 85 00, which is still 5 with seven zero bits added on top.
        longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(end) + 1, 0);
        EXPECT_FALSE(replay::decode(file(longer), zlib, error));
    }
    std::vector<std::uint8_t> trailing = *payload;
    trailing.push_back(0);
    EXPECT_FALSE(replay::decode(file(trailing), zlib, error)) << "a byte after the last reading";
    std::vector<std::uint8_t> afterStream = good;
    afterStream.push_back(0);
    EXPECT_FALSE(replay::decode(afterStream, zlib, error)) << "a byte after the compressed stream";

    // A key poll's answer is stored apart, a bit each: never in the event byte, and the bits after
    // the last answer are 0.
    std::size_t events = 0, at = eventCount;
    // Each byte adds seven bits, the lowest first: AC 02 is 44 + (2 << 7) = 300. Afterwards `at`
    // is the index of the first event byte.
    for (int shift = 0;; shift += 7) {
        events |= static_cast<std::size_t>((*payload)[at] & 0x7F) << shift;
        if (!((*payload)[at++] & 0x80)) break;
    }
    const auto first = payload->begin() + static_cast<std::ptrdiff_t>(at);
    // The upper four bits of an event byte give its kind. The search ends with the counted events,
    // because the bytes after them hold answers and times and could look like a poll by chance.
    const auto poll = std::find_if(first, first + static_cast<std::ptrdiff_t>(events),
                                   [](std::uint8_t b) { return (b & 0xF0) == op::key; });
    ASSERT_NE(poll, first + static_cast<std::ptrdiff_t>(events));
    std::vector<std::uint8_t> inEvent = *payload;
    inEvent[static_cast<std::size_t>(poll - payload->begin())] |= 1;
    EXPECT_FALSE(replay::decode(file(inEvent), zlib, error)) << "an answer in the event byte";
    const auto polls =
        static_cast<std::size_t>(std::count_if(first, first + static_cast<std::ptrdiff_t>(events),
                                               [](std::uint8_t b) { return (b & 0xF0) == op::key; }));
    // If the polls filled their last byte, the change below would alter a real answer instead of a
    // spare bit.
    ASSERT_NE(polls % 8, 0u) << "the recording's last answer byte has spare bits";
    std::vector<std::uint8_t> spare = *payload;
    // The answer bytes follow the event bytes and number (polls + 7) / 8: 13 polls take two, with
    // the top bits of the second unused.
    spare[at + events + (polls + 7) / 8 - 1] |= 0x80;
    EXPECT_FALSE(replay::decode(file(spare), zlib, error)) << "a spare bit set";
    // Six bytes for a 32-bit value, and a value beyond 32 bits.
    std::vector<std::uint8_t> wide = *payload;
    // Takes the first draw counter out whole, whatever its length, so that another encoding can
    // stand in its place.
    wide.erase(wide.begin() + static_cast<std::ptrdiff_t>(drawCount),
               wide.begin() + static_cast<std::ptrdiff_t>(varintEnd(drawCount)) + 1);
    // The value is only 1, so it is the length of six bytes that must be refused.
    const std::vector<std::uint8_t> sixBytes = {0x81, 0x80, 0x80, 0x80, 0x80, 0x00};
    wide.insert(wide.begin() + static_cast<std::ptrdiff_t>(drawCount), sixBytes.begin(), sixBytes.end());
    EXPECT_FALSE(replay::decode(file(wide), zlib, error));
    wide.erase(wide.begin() + static_cast<std::ptrdiff_t>(drawCount),
               wide.begin() + static_cast<std::ptrdiff_t>(drawCount) + 6);
    // The fifth byte adds 0x10 << 28 = 2^32, the first value that no longer fits, in the five
    // bytes a 32-bit value may need.
    const std::vector<std::uint8_t> beyond = {0x80, 0x80, 0x80, 0x80, 0x10};
    wide.insert(wide.begin() + static_cast<std::ptrdiff_t>(drawCount), beyond.begin(), beyond.end());
    EXPECT_FALSE(replay::decode(file(wide), zlib, error));
}

}  // namespace

TEST(RecordingFile, TheMachineIdentityTravelsWithTheRecordingAndOlderFilesReadWithout) {
    platform::zlib::ZlibCompressor zlib;
    replay::Recording named = play(11, 0.3, 1).recording, older = named;
    named.machineId = "67452301-AB89-EFCD-0123-456789ABCDEF";
    older.machineId.clear();
    std::string error;
    const std::vector<std::uint8_t> file = replay::encode(named, zlib),
                                    olderFile = replay::encode(older, zlib);
    ASSERT_FALSE(file.empty());
    const auto back = replay::decode(file, zlib, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, named);
    // Without an identity the file is written as before the field was kept: no flag, no bytes.
    EXPECT_EQ(olderFile[5] & 8, 0);
    // Byte 5 of the header holds the flags; the two files may differ there only in the bit 8 that
    // marks an identity.
    EXPECT_EQ(file[5], olderFile[5] | 8);
    const auto old = replay::decode(olderFile, zlib, error);
    ASSERT_TRUE(old) << error;
    EXPECT_TRUE(old->machineId.empty());
    EXPECT_EQ(*old, older);

    // An identity that is no GUID's text is neither written nor read.
    for (const std::string& bad : {std::string("two words"), std::string(65, 'A'), std::string("\x01", 1)}) {
        // encode refuses by returning no bytes. The three texts fail for a blank, for a length of
        // 65 and for a control character.
        replay::Recording r = named;
        r.machineId = bad;
        EXPECT_TRUE(replay::encode(r, zlib).empty()) << bad;
    }
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(file[6 + i]) << (8 * i);
    auto payload = zlib.decompress(std::span(file).subspan(10), size);
    ASSERT_TRUE(payload);
    auto repacked = [&](const std::vector<std::uint8_t>& p) { return withPayload(file, p, zlib); };
    std::vector<std::uint8_t> blank = *payload;
    // The payload opens with the identity's length in one byte and then its text, so index 5 is
    // the fifth character, the 2 of 67452301. The length stays right and only the character is
    // wrong.
    blank[5] = ' ';
    EXPECT_FALSE(replay::decode(repacked(blank), zlib, error)) << "a blank in the identity";
    std::vector<std::uint8_t> tooLong = *payload;
    tooLong[0] = 200;
    EXPECT_FALSE(replay::decode(repacked(tooLong), zlib, error)) << "a length past the payload";
}
