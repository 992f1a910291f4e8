// A game played through the main loop, with pauses, a dialog and menu commands on the way,
// replays from its recording to the same end; the still title slept through reads and shows the
// same as when every tick wakes the loop.
#include <gtest/gtest.h>

#include "game/random.h"
#include "program_run.h"
#include "replay/recording.h"
#include "sim/replayer.h"
#include "text/command_ids.h"

namespace {

using namespace shelltest;

TEST(MainLoopRecording, AGamePlayedThroughTheMainLoopReplaysToItsScore) {
    for (std::uint32_t seed : {3u, 77u}) {
        SCOPED_TRACE(seed);
        Machine machine;
        machine.writeInt("hasDisplayedInstructions", 1);
        std::vector<std::vector<std::uint8_t>> files;
        shell::StartOptions options;
        options.gameRecorded = [&files](const std::vector<std::uint8_t>& bytes) { files.push_back(bytes); };
        ProgramRun run(machine, options);
        ASSERT_TRUE(run.loop->startUp());

        game::Random monkey(seed);
        const platform::Key keys[] = {platform::Key::Up, platform::Key::Down, platform::Key::Left,
                                      platform::Key::Right, platform::Key::Space};
        std::int32_t scoreAtGameOver = -1;
        for (int pass = 0; pass < 60000 && files.size() < 2; ++pass) {
            if (monkey.below(4) == 0) run.keys.tap(keys[monkey.below(5)]);
            // Now and then a pause, the rules box, or the music switched: the game stands still
            // meanwhile and is frozen for a moment afterwards.
            if (pass % 700 == 350) run.window.queueCommand(text::command::pause);
            if (pass % 700 == 360) run.window.queueCommand(text::command::pause);
            if (pass % 1100 == 500) {
                run.window.queueButtonClick(0);
                run.dialogs.queue(pressOk);
            }
            if (pass % 900 == 100) run.window.queueCommand(text::command::musicOff);
            run.loop->pass();
            if (run.controller().gameOver() && scoreAtGameOver < 0)
                scoreAtGameOver = run.controller().game().scoreValue();
            // A second game, started with F1, is recorded on its own.
            if (files.size() == 1 && run.controller().gameOver()) run.keys.tap(platform::Key::F1);
        }
        ASSERT_EQ(files.size(), 2u);

        std::string error;
        auto first = replay::decode(files[0], run.zlib, error);
        ASSERT_TRUE(first) << error;
        const sim::ReplayResult r = sim::replayGame(*first, run.resources);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.score, scoreAtGameOver);
        // Long enough to have gone through pauses, the rules box and the switch.
        EXPECT_GT(r.ticks, 1100u) << "score " << r.score;

        auto second = replay::decode(files[1], run.zlib, error);
        ASSERT_TRUE(second) << error;
        const sim::ReplayResult r2 = sim::replayGame(*second, run.resources);
        EXPECT_TRUE(r2.ok) << r2.error;
        EXPECT_TRUE(r2.finished);
        EXPECT_EQ(r2.score, run.controller().game().scoreValue());
    }
}

// What one run showed and read: the frames painted with the time each appeared, and the game's
// recording.
struct Seen {
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> frames;
    replay::Recording recording;
    std::uint32_t ticks = 0;
    int passes = 0;
    std::uint64_t waited = 0;
};

// The title with a note in the caption, the music switched off and on, a pause, a new game with
// F1, play with a few keys, the last life lost, the game-over screen and a new game from it: all
// at times between ticks, as a player's come.
Seen runWithInput(bool wait) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    if (wait) run.window.waitOn(run.timer);
    auto at = [&](std::uint32_t t, std::function<void()> input) {
        run.window.queueAt(run.timer, 1000 + t, [input](platform::WindowEvents&) { input(); });
    };
    auto command = [&](std::uint32_t t, int id) {
        run.window.queueAt(run.timer, 1000 + t,
                           [id](platform::WindowEvents& w) { w.onCommand(id, nullptr); });
    };
    using platform::Key;
    command(1013, text::command::musicLouder);
    command(4507, text::command::musicOff);
    command(5999, text::command::musicOn);
    command(7021, text::command::pause);
    command(8533, text::command::pause);
    at(11017, [&] { run.keys.tap(Key::Space); });
    at(12390, [&] { run.keys.tap(Key::Up); });
    at(13111, [&] { run.keys.press(Key::Left); });
    at(13555, [&] { run.keys.release(Key::Left); });
    at(14002, [&] { run.keys.tap(Key::F1); });
    at(19998, [&] { run.keys.tap(Key::Space); });
    at(21502, [&] { run.controller().game().livesDisplay().set(0); });
    at(26011, [&] { run.keys.tap(Key::Return); });
    EXPECT_TRUE(run.loop->startUp());
    Seen seen;
    int drawn = run.window.framesDrawn();
    // The end wakes a sleeping loop too, between two ticks, so that both ways stop after the same
    // tick.
    constexpr std::uint32_t end = 1000 + 29020;
    run.window.queueAt(run.timer, end, [](platform::WindowEvents&) {});
    while (run.timer.now() < end) {
        run.loop->pass();
        ++seen.passes;
        if (run.window.framesDrawn() != drawn) {
            drawn = run.window.framesDrawn();
            seen.frames.emplace_back(run.timer.now(), run.window.lastFrame());
        }
    }
    EXPECT_EQ(run.controller().game().state(), game::GameState::Title);
    seen.recording = run.loop->recording();
    seen.ticks = run.controller().tickIndex();
    seen.waited = run.window.waitedMs();
    run.loop->shutDown();
    return seen;
}

TEST(MainLoopRecording, SleepingThroughTheStillTitleChangesNothingTheGameReadsOrShows) {
    const Seen each = runWithInput(false), slept = runWithInput(true);
    EXPECT_EQ(each.waited, 0u);
    // Most of the 29 s are still screens, slept through in few passes.
    EXPECT_GT(slept.waited, 15000u);
    EXPECT_LT(slept.passes, each.passes * 2 / 3);

    EXPECT_EQ(slept.ticks, each.ticks);
    EXPECT_EQ(slept.recording.ops, each.recording.ops);
    EXPECT_EQ(slept.recording.times, each.recording.times);
    EXPECT_EQ(slept.recording.createdInTick, each.recording.createdInTick);
    ASSERT_EQ(slept.frames.size(), each.frames.size());
    for (std::size_t i = 0; i < each.frames.size(); ++i) {
        EXPECT_EQ(slept.frames[i].first, each.frames[i].first) << "frame " << i;
        EXPECT_TRUE(slept.frames[i].second == each.frames[i].second) << "frame " << i;
    }
}

}  // namespace
