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

struct Played {
    Recording recording;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::uint32_t playTime = 0;
    bool over = false;
};

// Monkey play until the `games`-th game is over (or the tick limit).
Played play(std::uint32_t seed, double probability, int games, std::uint32_t maxTicks = 200000) {
    sim::Simulator s(resources::embedded(), seed);
    s.setMonkey(probability, seed);
    int over = 0;
    bool wasOver = false;
    for (std::uint32_t t = 0; t < maxTicks; ++t) {
        s.step();
        const bool isOver = s.controller().gameOver;
        if (isOver && !wasOver && ++over == games) break;
        wasOver = isOver;
    }
    return {s.recording(), s.game().scoreValue(), s.game().level(), s.switches().gamePlayTime,
            s.controller().gameOver};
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
        EXPECT_EQ(p.recording.createdInTick, c.games > 1);
        const sim::ReplayResult r = sim::replayGame(p.recording, resources::embedded());
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.score, p.score);
        EXPECT_EQ(r.level, p.level);
        EXPECT_EQ(r.playTime, p.playTime);
        EXPECT_FALSE(r.levels.empty());

        // Through the file form as well.
        platform::zlib::ZlibCompressor zlib;
        std::string error;
        auto back = replay::decode(replay::encode(p.recording, zlib), zlib, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->ops, p.recording.ops);
        EXPECT_EQ(back->times, p.recording.times);
        EXPECT_EQ(back->finished, p.recording.finished);
    }
}

TEST(Replay, ReplaysAgreeOnEveryLevelDigest) {
    const Played p = play(31337, 0.3, 1);
    const sim::ReplayResult a = sim::replayGame(p.recording, resources::embedded());
    const sim::ReplayResult b = sim::replayGame(p.recording, resources::embedded());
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
            auto it =
                std::find(p.recording.ops.begin() + static_cast<std::ptrdiff_t>(p.recording.ops.size() / 2),
                          p.recording.ops.end(), op::keyOp(platform::Key::Space, true));
            ASSERT_NE(it, p.recording.ops.end());
            *it = op::keyOp(platform::Key::Space, false);
        }
        const sim::ReplayResult full = sim::replayGame(p.recording, resources::embedded());
        const sim::ReplayResult rules = sim::checkGame(p.recording, resources::embedded());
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
    ASSERT_GT(p.score, 0);
    const auto& res = resources::embedded();

    {
        SCOPED_TRACE("the press that started the game taken away");
        Recording r = p.recording;
        auto it = std::find(r.ops.begin(), r.ops.end(), op::keyOp(platform::Key::Space, true));
        ASSERT_NE(it, r.ops.end());
        *it = op::keyOp(platform::Key::Space, false);
        const sim::ReplayResult out = sim::replayGame(r, res);
        EXPECT_FALSE(out.ok && out.score == p.score);
    }
    {
        SCOPED_TRACE("cut short");
        Recording r = p.recording;
        r.ops.resize(r.ops.size() / 2);
        r.times.resize(static_cast<std::size_t>(std::count(r.ops.begin(), r.ops.end(), op::time)));
        const sim::ReplayResult out = sim::replayGame(r, res);
        EXPECT_FALSE(out.ok && out.finished);
    }
    {
        SCOPED_TRACE("a key poll where the game reads the timer");
        Recording r = p.recording;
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
    EXPECT_EQ(real.shortestGap, 40u);
    EXPECT_EQ(real.longestGap, 40u);

    Recording slow = p.recording;
    const std::uint32_t t0 = slow.times.front();
    for (auto& t : slow.times) t = t0 + (t - t0) * 2;
    const sim::TickTiming scaled = sim::tickTiming(slow);
    EXPECT_EQ(scaled.span, real.span * 2);
    EXPECT_EQ(scaled.shortestGap, 80u);
}

TEST(RecordingFile, DamagedAndOversizedFilesAreRefusedCleanly) {
    platform::zlib::ZlibCompressor zlib;
    const std::vector<std::uint8_t> good = replay::encode(play(11, 0.3, 1).recording, zlib);
    std::string error;
    ASSERT_TRUE(replay::decode(good, zlib, error)) << error;

    std::mt19937 random(17);
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> bad = good;
        if (i % 3 == 0)
            bad.resize(random() % bad.size());
        else
            bad[random() % bad.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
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
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    const auto packed = zlib.compress(zeros);
    bomb.insert(bomb.end(), packed.begin(), packed.end());
    EXPECT_FALSE(replay::decode(bomb, zlib, error));
}

}  // namespace
