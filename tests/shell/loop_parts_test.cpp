// The main loop's own parts on their own: the sleep plans, screenshot names, the pause picture,
// the best score.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "online/registration_record.h"
#include "scene/palette.h"
#include "shell/best_score.h"
#include "shell/pause_overlay.h"
#include "shell/screenshot_names.h"
#include "shell/tick_scheduler.h"
#include "temp_dir.h"

namespace {

// The tick length in milliseconds that the plans below are worked out with.
constexpr std::uint32_t tick = 40;

TEST(TickScheduler, AQuietSleepCoversTheTicksDueWithinTheLimitAndOneMore) {
    // toFirst is the time in milliseconds until the first tick falls due, negative when it is
    // overdue. In the first row the ticks due at 0, 40 and so on to 1000 are 26; one more makes
    // 27, and the wait runs to the last of them at 26 * 40. In the fourth, -50 + 2 * 40 leaves 30
    // ms.
    struct Case {
        const char* what;
        std::uint32_t quiet;
        std::int32_t toFirst;
        std::uint32_t limit;
        // Set or empty together: empty means that no plan is expected and the loop keeps to its
        // ordinary ticks.
        std::optional<std::uint32_t> ticks, waitMs;
    } cases[] = {
        {"a second's limit, first due now", 1000, 0, 1000, 27, 26 * tick},
        {"first due in 15 ms", 1000, 15, 1000, 26, 15 + 25 * tick},
        {"as many as are quiet", 5, 0, 1000, 5, 4 * tick},
        {"an overdue first shortens the wait to the last", 3, -50, 1000, 3, 30},
        {"all overdue: no wait at all", 2, -100, 1000, 2, 0},
        {"one quiet tick gains nothing", 1, 0, 1000, std::nullopt, std::nullopt},
        {"first due beyond the limit", 100, 300, 300, std::nullopt, std::nullopt},
        {"a short limit still covers the first and the one after it", 100, 10, 20, 2, 10 + tick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plan = shell::planQuietSleep(c.quiet, c.toFirst, c.limit, tick);
        // Fatal, so a plan is read below only when both sides have one.
        ASSERT_EQ(plan.has_value(), c.ticks.has_value());
        if (!plan) continue;
        EXPECT_EQ(plan->ticks, *c.ticks);
        EXPECT_EQ(plan->waitMs, *c.waitMs);
    }
}

TEST(TickScheduler, APausedWaitKeepsToWholeTicks) {
    EXPECT_EQ(shell::pausedWaitMs(1000, tick), 1000u);
    // The wait is rounded down to whole ticks: 1019 holds 25 of them, which makes 1000.
    EXPECT_EQ(shell::pausedWaitMs(1019, tick), 1000u);
    EXPECT_EQ(shell::pausedWaitMs(79, tick), 0u) << "under two ticks: no wait";
    EXPECT_EQ(shell::pausedWaitMs(80, tick), 80u);
    // Woken between two ticks the loop sleeps to the next; on a tick, or at the end, not at all.
    EXPECT_EQ(shell::pausedTopUpMs(0, 1000, tick), tick);
    // The next tick after 55 is at 80, which leaves 25.
    EXPECT_EQ(shell::pausedTopUpMs(55, 1000, tick), 25u);
    EXPECT_EQ(shell::pausedTopUpMs(120, 1000, tick), 0u);
    EXPECT_EQ(shell::pausedTopUpMs(1000, 1000, tick), 0u);
    EXPECT_EQ(shell::pausedTopUpMs(1013, 1000, tick), 0u) << "a late wake-up is past the wait";
}

// Existing files decide the number, so the test creates them one by one in a temporary folder.
TEST(ScreenshotNames, TheNameCarriesTheClocksLocalTimeAndANumberWhenTaken) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so these fields mean 2 January 2026.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 5;
    shelltest::TempDir dir;
    const std::string folder = dir.path().string();
    const std::string first = folder + "/kes-20260102-030405.png";
    EXPECT_EQ(shell::screenshotPath(folder, "kes", when, false), first);
    EXPECT_EQ(shell::screenshotPath(folder, "kes", when, true), folder + "/kes-20260102-030405-window.png");
    EXPECT_EQ(shell::screenshotPath("", "kes", when, false), "./kes-20260102-030405.png");

    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next name is asked for.
    std::ofstream(first).put('x');
    const std::string second = shell::screenshotPath(folder, "kes", when, false);
    EXPECT_EQ(second, folder + "/kes-20260102-030405-2.png");
    std::ofstream(second).put('x');
    EXPECT_EQ(shell::screenshotPath(folder, "kes", when, false), folder + "/kes-20260102-030405-3.png");
}

TEST(PauseOverlay, TheWordGoesOverTheKeptFrameAndTheFrameComesBackWhole) {
    // Rows wider than the picture: the bytes past each row's end are never the overlay's.
    constexpr int width = 100, height = 60, pitch = 104;
    std::vector<std::uint8_t> pixels(pitch * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 7 + 1);
    const std::vector<std::uint8_t> picture = pixels;
    const shell::FrameView frame{pixels.data(), width, height, pitch};
    scene::Palette palette;
    palette.setGradient(0, 256, 0, 0, 0, 255, 255, 255);

    shell::PauseOverlay overlay;
    // Called before any capture: without a kept frame the overlay could not give the picture back,
    // so it must draw nothing.
    overlay.show(frame, "PAUSE", &palette);
    EXPECT_EQ(pixels, picture) << "nothing kept, nothing shown";
    EXPECT_FALSE(overlay.shown());

    overlay.capture(frame);
    overlay.show(frame, "PAUSE", &palette);
    EXPECT_TRUE(overlay.shown());
    EXPECT_NE(pixels, picture);
    for (int y = 0; y < height; ++y)
        for (int x = width; x < pitch; ++x) ASSERT_EQ(pixels[y * pitch + x], picture[y * pitch + x]) << y;
    // The overlay takes its two colours from the palette's darkest and lightest entries, so the
    // test looks them up the same way instead of naming indexes.
    const std::uint8_t dark = shell::extremeIndex(&palette, false),
                       light = shell::extremeIndex(&palette, true);
    const std::uint8_t* middle = pixels.data() + height / 2 * pitch;
    EXPECT_EQ(middle[0], dark) << "the band spans the row";
    // std::find returns the end of the searched range when no light pixel is in it, so inequality
    // means that a letter crosses this row.
    EXPECT_NE(std::find(middle, middle + width, light), middle + width) << "the letters cross the middle";

    overlay.show(frame, "", &palette);
    EXPECT_EQ(pixels, picture) << "no word: the kept frame bare";
    overlay.show(frame, "PAUSE", &palette);
    overlay.restore(frame);
    EXPECT_EQ(pixels, picture);

    // A frame of another size than the kept one is left alone.
    overlay.capture(frame);
    // The same memory seen one row shorter, so only the size can tell it from the kept frame.
    const shell::FrameView smaller{pixels.data(), width, height - 1, pitch};
    overlay.show(smaller, "PAUSE", &palette);
    EXPECT_EQ(pixels, picture);
}

// The best score keeps its value in the record's check cells (the form sends them), takes only a
// higher score, and is cleared by a registered outcome alone.
TEST(BestScore, LivesInTheRecordAndOnlyARegistrationClearsIt) {
    online::RegistrationRecord record;
    // The best score works on the caller's record, which therefore has to outlive it.
    shell::BestScore best(record);
    replay::Recording recording;
    recording.finished = true;
    EXPECT_TRUE(best.offer(300, 61000, recording));
    EXPECT_EQ(record.checks.decode(), 300);
    // Both refused offers bring another time and an empty recording. The checks after them show
    // that a refusal leaves the earlier time and recording in place too.
    EXPECT_FALSE(best.offer(300, 1, {})) << "equal is not better";
    EXPECT_FALSE(best.offer(200, 1, {}));
    EXPECT_EQ(best.playTime(), 61000u);
    EXPECT_TRUE(best.recording().finished);

    using Kind = online::LoginOutcome::Kind;
    for (online::LoginOutcome kept :
         {online::LoginOutcome{Kind::Cancelled, 0}, online::LoginOutcome{Kind::Refused, 3}}) {
        EXPECT_FALSE(best.apply(kept));
        EXPECT_EQ(best.value(), 300);
    }
    EXPECT_TRUE(best.apply({Kind::Registered, 0}));
    EXPECT_EQ(best.value(), 0);
    EXPECT_EQ(record.checks.decode(), 0);
    EXPECT_EQ(best.playTime(), 0u);
    EXPECT_FALSE(best.recording().finished);
    // The ordinary path of offering, reading and clearing keeps value and check in step, so the
    // flag stays down.
    EXPECT_FALSE(record.tampered);
}

TEST(BestScore, EditedCellsRaiseTheRecordsTamperFlag) {
    online::RegistrationRecord record;
    shell::BestScore best(record);
    best.offer(1234, 0, {});
    record.checks.second ^= 1;  // the check cell changed in memory, the value left as it was
    // Called for its side effect: the cells are compared when the value is read, and that raises
    // the flag.
    best.value();
    EXPECT_TRUE(record.tampered);
}

}  // namespace
