// A game played through the main loop, with pauses, a dialog and menu commands on the way,
// replays from its recording to the same end.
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
            if (run.controller().gameOver && scoreAtGameOver < 0)
                scoreAtGameOver = run.controller().game().scoreValue();
            // A second game, started with F1, is recorded on its own.
            if (files.size() == 1 && run.controller().gameOver) run.keys.tap(platform::Key::F1);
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

}  // namespace
