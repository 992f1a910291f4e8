// The plausibility rule: its margins case by case, the bound on points by level, and the rhythm
// the worker measures in a real game under Xvfb, in monkey play under a jittering timer and in a
// bot under the simulator's exact clock.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "recorded_game.h"
#include "server/core/replay_check.h"
#include "server/replay_rhythm.h"
#include "sim/replayer.h"

namespace {

namespace v = server::verification;

// A long game that passes every margin; each case moves one figure.
server::ReplayOutcome plausible() {
    // The shares count in thousandths: 770 means that 77 in 100 gaps have the same length. The
    // level must stay 3, because the score cases below use the bound for level 3 and expect that
    // level in the message.
    server::ReplayOutcome o;
    o.kind = server::ReplayOutcome::Kind::replayed;
    o.ok = o.finished = true;
    o.score = 500;
    o.level = 3;
    o.gaps = 2000;
    o.commonGapShare = 770;
    o.gapSpread = 25;
    o.presses = 150;
    o.commonPressShare = 120;
    return o;
}

// A fixture that does not decode fails the EXPECT and gives an empty recording, so the calling
// test goes on to its own checks and does not throw.
replay::Recording realGame() {
    std::ifstream in(KES_SOURCE_DIR "/tests/server/fixtures/real-game.kesr", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    platform::zlib::ZlibCompressor zlib;
    std::string error;
    std::optional<replay::Recording> r = replay::decode(bytes, zlib, error);
    EXPECT_TRUE(r) << error;
    return r.value_or(replay::Recording{});
}

// Works in two steps: the replay gives the score and level, then measureRhythm fills in the gap
// and press figures from the same recording. The remaining fields keep their defaults.
server::ReplayOutcome measured(const replay::Recording& r) {
    server::ReplayOutcome o;
    const sim::ReplayResult result = sim::checkGame(r, resources::embedded());
    EXPECT_TRUE(result.ok) << result.error;
    o.score = result.score;
    o.level = result.level;
    server::measureRhythm(r, o);
    return o;
}

}  // namespace

TEST(PlausibilityRule, EachMarginHoldsAtItsValueAndFailsJustBeyond) {
    struct Case {
        const char* what;
        void (*change)(server::ReplayOutcome&);
        const char* reason;  // empty: plausible
    } cases[] = {
        {"as measured in real play", [](server::ReplayOutcome&) {}, ""},
        {"spread at its floor", [](server::ReplayOutcome& o) { o.gapSpread = v::smallestGapSpread; }, ""},
        {"spread under it", [](server::ReplayOutcome& o) { o.gapSpread = v::smallestGapSpread - 1; },
         "even beat"},
        {"no spread at all", [](server::ReplayOutcome& o) { o.gapSpread = 0; }, "even beat"},
        {"no spread in too short a game",
         [](server::ReplayOutcome& o) {
             // A spread of 0 was refused in the case above; one gap fewer than the rule asks for
             // is what lets it pass here.
             o.gapSpread = 0;
             o.gaps = v::fewestGapsJudged - 1;
         },
         ""},
        {"one gap length at its ceiling",
         [](server::ReplayOutcome& o) { o.commonGapShare = v::largestCommonGapShare; }, ""},
        {"one gap length over it",
         [](server::ReplayOutcome& o) { o.commonGapShare = v::largestCommonGapShare + 1; },
         "same time apart"},
        {"a 60 Hz browser's 33/50 ms alternation",
         [](server::ReplayOutcome& o) {
             // Two lengths that take turns each make up half of the gaps, 500 in a thousand. That
             // is below the ceiling, and the spread is wide, so a regular but honest timer passes.
             o.commonGapShare = 500;
             o.gapSpread = 850;
         },
         ""},
        {"presses at the ceiling",
         [](server::ReplayOutcome& o) { o.commonPressShare = v::largestCommonPressShare; }, ""},
        {"presses over it",
         [](server::ReplayOutcome& o) { o.commonPressShare = v::largestCommonPressShare + 1; },
         "key presses are the same number of ticks apart"},
        {"every press on one beat, but too few to judge",
         [](server::ReplayOutcome& o) {
             // All presses on one beat would be far over the ceiling; the count, one short of the
             // fewest judged, keeps the rule from using it.
             o.commonPressShare = 1000;
             o.presses = v::fewestPressesJudged - 1;
         },
         ""},
        {"the score at the bound",
         [](server::ReplayOutcome& o) { o.score = static_cast<int>(v::scoreBound(3)); }, ""},
        {"one point over it",
         [](server::ReplayOutcome& o) { o.score = static_cast<int>(v::scoreBound(3)) + 1; },
         "more than the rules allow by level 3"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh plausible game, so a reason can only come from the
        // figures that case changed.
        server::ReplayOutcome o = plausible();
        c.change(o);
        const std::string reason = server::reviewReason(o);
        if (*c.reason == '\0')
            EXPECT_EQ(reason, "") << c.what;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(PlausibilityRule, TheBoundGrowsWithTheLevelAndHoldsForPlayedGames) {
    // Level 1 alone: 3 tenants, each away at most 36000 / (60 * 19) + 1 = 32 times in a try, 20
    // points each, three tries.
    EXPECT_EQ(v::scoreBound(1), 3 * 20 * 3 * 32);
    // The growth must be strict: level 1 allows 3 * 20 * 3 * 32 = 5760 points, so level 2 must
    // allow at least 5761.
    for (int level = 1; level < 60; ++level)
        EXPECT_LT(v::scoreBound(level), v::scoreBound(level + 1)) << level;
    EXPECT_EQ(v::scoreBound(0), v::scoreBound(1)) << "a level under 1 counts as the first";
    for (std::uint32_t seed : {5u, 6u}) {
        const servertest::PlayedGame bot = servertest::playBot(seed);
        // The score and level are those the replay arrives at, so the bound is held against points
        // really made under the rules.
        const sim::ReplayResult r = sim::checkGame(bot.recording, resources::embedded());
        EXPECT_LE(r.score, v::scoreBound(r.level)) << "seed " << seed;
    }
}

// What the measurements in docs/server.md come from, on the files the tests carry and make.
TEST(PlausibilityRule, RealPlayPassesAndTheBotGoesToReview) {
    const server::ReplayOutcome real = measured(realGame());
    // These two come first because an empty reason proves little for a short game: below these
    // counts the rhythm is not judged at all.
    EXPECT_GT(real.gaps, v::fewestGapsJudged);
    EXPECT_GT(real.presses, v::fewestPressesJudged);
    EXPECT_EQ(server::reviewReason(real), "")
        << real.commonGapShare << " " << real.gapSpread << " " << real.commonPressShare;

    // Random play must pass as well, so the rule does not depend on sensible moves, only on their
    // timing.
    const server::ReplayOutcome monkey = measured(servertest::playGame(2024).recording);
    EXPECT_EQ(server::reviewReason(monkey), "")
        << monkey.commonGapShare << " " << monkey.gapSpread << " " << monkey.commonPressShare;

    const servertest::PlayedGame played = servertest::playBot(5);
    const server::ReplayOutcome bot = measured(played.recording);
    // All gaps are equal, so the commonest length has the full 1000 thousandths and the spread is
    // 0.
    EXPECT_EQ(bot.commonGapShare, 1000);
    EXPECT_EQ(bot.gapSpread, 0);
    EXPECT_NE(server::reviewReason(bot).find("even beat"), std::string::npos) << server::reviewReason(bot);
    // Even with a timer that jitters, its presses keep their beat.
    server::ReplayOutcome jittered = bot;
    // Only the gap figures are replaced, by values that pass: a spread of 40 is above the
    // plausible game's 25, and a share of 700 is below its 770. The press figures stay the bot's
    // own, so the reason found must come from them.
    jittered.gapSpread = 40;
    jittered.commonGapShare = 700;
    // It must be strictly over, since a share exactly at the ceiling still passes.
    EXPECT_GT(bot.commonPressShare, v::largestCommonPressShare);
    EXPECT_NE(server::reviewReason(jittered).find("key presses"), std::string::npos);
}
