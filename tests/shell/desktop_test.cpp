// What a desktop game is expected to offer, over fakes: pause in its three forms (the player, an
// open menu or dialog, the lost focus) freezing every clock, the volumes and the window's factor
// kept between runs, the check marks, screenshots and the first language.
#include <gtest/gtest.h>

#include "game/game_assets.h"
#include "program_run.h"
#include "scene/clock.h"
#include "text/command_ids.h"

using namespace shelltest;
namespace cmd = text::command;

namespace {

// Everything of a level that runs on time, as the game would show or decide it.
struct Clocks {
    // The two clock spans are kept as elapsed time, now minus start. They stay equal whether a
    // pause stops the timer or moves the start times along with it.
    std::uint32_t levelElapsed;
    // One span for each tenant in play, in tenant order, so a tenant that came or went during a
    // pause also breaks the comparison.
    std::vector<std::uint32_t> stayElapsed;
    std::uint32_t gamePlayTime;
    std::uint32_t ticksInState;
    int seconds;

    // The defaulted comparison takes in each field, so a single clock that moved on is enough to
    // fail a check against an earlier snapshot.
    bool operator==(const Clocks&) const = default;
};

// Takes a snapshot of the running game. Two snapshots with only paused passes between them must be
// equal.
Clocks clocks(ProgramRun& run) {
    game::Game& game = run.controller().game();
    // One reading of the loop's game timer serves all the spans, so they belong to the same
    // instant. This is not the fake real-time clock in run.timer, which the tests push forward by
    // hand.
    const std::uint32_t now = run.loop->gameTimer().now();
    Clocks c{now - game.run().levelClock.startTime(),
             {},
             run.loop->playOutputs().gamePlayTime,
             game.ticksInState(),
             game.run().levelClock.secondsDisplay()->get()};
    // Only the first tenantCount entries belong to the level; the array's other entries would
    // bring in clocks that mean nothing here.
    for (int i = 0; i < game.play().tenantCount; ++i)
        c.stayElapsed.push_back(now - game.run().tenants[static_cast<std::size_t>(i)].stayClock.startTime());
    return c;
}

// A run on a machine that has seen its first start, playing level 1 for a few ticks.
struct Playing {
    // The start command is dispatched directly instead of queued, so it takes effect before the
    // first pass. The state is checked with EXPECT because googletest's ASSERT macros cannot be
    // used in a constructor; a start that fails is reported and the test runs on.
    Playing() : run(machine()) {
        run.loop->startUp();
        run.loop->dispatch(cmd::startGame);
        for (int i = 0; i < 10; ++i) run.loop->pass();
        EXPECT_EQ(run.controller().game().state(), game::GameState::Playing);
    }
    // Hands out the same object on each call, wiped and marked as past its first start. It is
    // static because the run goes on using the machine it was given. Two Playing objects must not
    // be alive at once in a thread, since the second would wipe the settings under the first.
    static Machine& machine() {
        static thread_local Machine m;
        m = Machine{};
        m.writeInt("hasDisplayedInstructions", 1);
        return m;
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) run.loop->pass();
    }
    ProgramRun run;
};

}  // namespace

// Each case takes a snapshot just after the hold begins, lets real time run past it, and compares.
// Then it releases the hold and bounds how far the level clock may have moved.
TEST(Pause, EveryHoldFreezesEveryClockAndResumesAfterThreeTicks) {
    struct Case {
        const char* name;
        // Both act on the fake window only, so neither counts until the next pass. The player's
        // pair is the same command twice, because pause is a toggle, while the menu's pair sets a
        // state and clears it.
        std::function<void(ProgramRun&)> hold, release;
        bool silencesSong;  // only the player's own pause stops the song
    } cases[] = {
        {"the player", [](ProgramRun& r) { r.window.queueCommand(cmd::pause); },
         [](ProgramRun& r) { r.window.queueCommand(cmd::pause); }, true},
        {"an open menu", [](ProgramRun& r) { r.window.setMenuOpen(true); },
         [](ProgramRun& r) { r.window.setMenuOpen(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playing p;
        // A baseline, so that only the pause added by this hold is counted.
        const int pauses = p.run.midi.pauses;
        c.hold(p.run);
        p.run.loop->pass();
        ASSERT_TRUE(p.run.loop->paused());
        EXPECT_EQ(p.run.midi.pauses, pauses + (c.silencesSong ? 1 : 0));
        // Taken after the pass that took in the hold, so whatever that pass still added to the
        // clocks is not mistaken for a leak.
        const Clocks before = clocks(p.run);
        const std::uint32_t realBefore = p.run.timer.now();
        // A whole level's time and more goes by on the real clock while paused.
        p.passes(10);
        // The jump lies between two runs of paused passes. The first run would show clocks that
        // still tick, the second a loop that tries to catch up on the lost minute.
        p.run.timer.advance(60'000);
        p.passes(10);
        // Strictly more than the jump itself: the paused passes must let real time go by as well,
        // or the comparison below would prove little.
        EXPECT_GT(p.run.timer.now() - realBefore, 60'000u);
        EXPECT_EQ(clocks(p.run), before);
        EXPECT_FALSE(p.run.controller().game().run().levelClock.expired());

        c.release(p.run);
        p.run.loop->pass();
        // Letting go ends the pause at once, but the game is still frozen for a moment, so
        // paused() and frozen() answer differently here.
        EXPECT_FALSE(p.run.loop->paused());
        game::Game& game = p.run.controller().game();
        EXPECT_TRUE(game.frozen());
        // The three frozen ticks, then play goes on from where it stood.
        p.passes(3);
        EXPECT_EQ(game.state(), game::GameState::Playing);
        EXPECT_FALSE(game.timeUp());
        const Clocks after = clocks(p.run);
        // The releasing pass and the three after it make four ticks, and the bound leaves one to
        // spare. Had the pause leaked into the clock, the difference would be over 60,000 ms.
        EXPECT_LE(after.levelElapsed - before.levelElapsed, 5 * game::GameController::tickMs);
        EXPECT_EQ(after.seconds, before.seconds);
    }
}

// A dialog runs inside a pass, so no paused pass can be watched from outside. The checks made
// while the box is open sit in the scripted dialog, the others follow once the pass returns.
TEST(Pause, ADialogHoldsTheLevelClockWhileItIsOpen) {
    Playing p;
    const Clocks before = clocks(p.run);
    // The rules box stays open for a minute of real time: the level would have run out twice.
    const int pauses = p.run.midi.pauses;
    // Queued before the command, because the box opens and is answered within the very pass that
    // handles it.
    p.run.dialogs.queue([&](ScriptedDialog& d) {
        EXPECT_TRUE(p.run.loop->paused());
        EXPECT_EQ(p.run.midi.pauses, pauses) << "the song plays on behind the box";
        p.run.timer.advance(60'000);
        d.press(1);
    });
    p.run.window.queueCommand(cmd::gameRules);
    p.run.loop->pass();
    ASSERT_EQ(p.run.dialogs.runs().size(), 1u);
    EXPECT_FALSE(p.run.loop->paused());
    // The countdown is still whole when the pass with the box returns; its three ticks are used up
    // by the passes that follow.
    EXPECT_EQ(p.run.controller().game().freezeCountdown(), 3);
    p.passes(4);
    const Clocks after = clocks(p.run);
    // Five passes have run since the snapshot, the one with the box and four more. Eight ticks
    // leave some slack but stay far below the minute that went by.
    EXPECT_LE(after.levelElapsed - before.levelElapsed, 8 * game::GameController::tickMs);
    EXPECT_FALSE(p.run.controller().game().timeUp());
}

TEST(Pause, LosingTheFocusPausesUntilThePlayerResumes) {
    {
        // In a scope of its own, so this run is gone before the next Playing wipes the machine
        // they share.
        Playing minimised;
        minimised.run.window.queue([](platform::WindowEvents& e) { e.onMinimize(); });
        minimised.run.loop->pass();
        EXPECT_EQ(minimised.run.loop->pauseHolds(), MainLoop::HoldPlayer) << "minimising pauses too";
    }
    Playing p;
    p.run.window.queueDeactivate();
    p.run.loop->pass();
    // Compared for equality, so no other hold may be set beside it. The lost focus becomes the
    // player's own hold, which is why only the pause command lifts it further down.
    EXPECT_EQ(p.run.loop->pauseHolds(), MainLoop::HoldPlayer);
    EXPECT_TRUE(p.run.menu().popup(0)->item(2).checked) << "the pause item shows its mark";
    p.passes(5);
    EXPECT_TRUE(p.run.loop->paused()) << "coming back does not resume by itself";
    p.run.keys.tap(platform::Key::Space);
    p.passes(2);
    EXPECT_TRUE(p.run.loop->paused()) << "nor does a game key";
    p.run.window.queueCommand(cmd::pause);
    p.run.loop->pass();
    EXPECT_FALSE(p.run.loop->paused());
    EXPECT_FALSE(p.run.menu().popup(0)->item(2).checked);

    // Switched off, the lost focus leaves the game running; the choice is kept.
    p.run.window.queueCommand(cmd::pauseInBackground);
    p.run.loop->pass();
    p.run.window.queueDeactivate();
    p.run.loop->pass();
    EXPECT_FALSE(p.run.loop->paused());
    // The command is a toggle and the setting was on without being stored, so one use writes 0.
    EXPECT_EQ(p.run.machine.readInt("pauseInBackground"), 0);
}

// The fake song counts its pauses and restarts. The test follows those counts through a pause with
// the music on, one with it switched off, and one cut short by a new game.
TEST(Pause, TheMusicPausesWhereItStandsAndANewGameEndsThePause) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.window.queueCommand(cmd::pause);
    run.loop->pass();
    ASSERT_TRUE(run.loop->paused());
    EXPECT_EQ(run.midi.pauses, 1);
    // Starting up may already have started the song, so only the growth from here on is compared.
    const int restarts = run.midi.restarts;
    run.window.queueCommand(cmd::pause);
    run.loop->pass();
    EXPECT_EQ(run.midi.restarts, restarts + 1) << "the song goes on from where it was paused";
    // With the music off, a whole pause and resume follows. The restart count must stay where the
    // first resume left it, or resuming would bring back a song the player had silenced.
    run.window.queueCommand(cmd::musicOff);
    run.loop->pass();
    run.window.queueCommand(cmd::pause);
    run.loop->pass();
    run.window.queueCommand(cmd::pause);
    run.loop->pass();
    EXPECT_EQ(run.midi.restarts, restarts + 1) << "a song switched off stays off";

    run.window.queueCommand(cmd::pause);
    run.loop->pass();
    // F1 while paused starts the new game at once instead of waiting for the pause to end.
    run.keys.tap(platform::Key::F1);
    run.loop->pass();
    EXPECT_FALSE(run.loop->paused());
    // F1 only raises the request; the controller takes it up in the following pass, which could
    // not happen if the pause still held.
    run.loop->pass();
    EXPECT_FALSE(run.controller().newGameRequested());
}

TEST(Pause, ThePauseWordStandsOverThePictureAndLeavesItAsItWas) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.loop->pass();
    shell::AppWindow& window = *run.loop->window();
    // Without pictures the title draws nothing over what the frame holds: a pattern of our own.
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            window.row(y)[x] = static_cast<std::uint8_t>(1 + (x + y) % 200);
    // A copy of the whole buffer, with any bytes between a row's width and the pitch, so frame()
    // can be compared with it directly.
    const std::vector<std::uint8_t> picture(window.pixels(),
                                            window.pixels() + window.pitch() * window.height());
    auto frame = [&] {
        return std::vector<std::uint8_t>(window.pixels(), window.pixels() + window.pitch() * window.height());
    };
    // Lists the rows whose visible part differs from the copy. They come in ascending order, so
    // front() and back() below are the top and bottom of the band.
    auto changedRows = [&] {
        std::vector<int> rows;
        for (int y = 0; y < window.height(); ++y)
            if (!std::equal(window.row(y), window.row(y) + window.width(),
                            picture.begin() + y * window.pitch()))
                rows.push_back(y);
        return rows;
    };

    // An open menu holds the game but shows the picture as it is.
    run.window.setMenuOpen(true);
    run.loop->pass();
    EXPECT_EQ(frame(), picture);
    run.window.setMenuOpen(false);
    run.loop->pass();

    run.window.queueCommand(cmd::pause);
    run.loop->pass();
    // A second pass, so that the word is seen to stand while the pause lasts and not just in the
    // pass that began it.
    run.loop->pass();
    const std::vector<int> rows = changedRows();
    ASSERT_FALSE(rows.empty()) << "the word shows";
    // The frame is 440 rows high with its middle at 220, so the two limits leave the band less
    // than 70 rows to either side.
    EXPECT_GT(rows.front(), 150);
    EXPECT_LT(rows.back(), 290) << "a band across the middle, the rest untouched";
    EXPECT_EQ(run.window.lastFrame().size(), static_cast<std::size_t>(332 * 440));

    run.window.queueCommand(cmd::pause);
    run.loop->pass();
    EXPECT_EQ(frame(), picture) << "states that draw nothing get their picture back";
}

// The first run moves the levels to their limits and mutes; the second starts on the same machine
// and must find all of it again.
TEST(Volume, StepsOfTenWithinTheirRangeMuteAndTheyOutliveTheRun) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    {
        ProgramRun run(machine);
        run.loop->startUp();
        EXPECT_EQ(run.loop->musicVolume(), 100) << "full volume when nothing is stored";
        EXPECT_EQ(run.midi.volume, 100);
        // Each row starts from the levels the row before left. The first asks for more than 100
        // and must change nothing.
        struct Step {
            int command;
            int music, effects;
        } steps[] = {{cmd::musicLouder, 100, 100},
                     {cmd::musicSofter, 90, 100},
                     {cmd::musicSofter, 80, 100},
                     {cmd::effectsSofter, 80, 90}};
        for (const Step& s : steps) {
            run.window.queueCommand(s.command);
            run.loop->pass();
            EXPECT_EQ(run.loop->musicVolume(), s.music) << s.command;
            EXPECT_EQ(run.loop->effectsVolume(), s.effects) << s.command;
        }
        // Effects stand at 90 here, so nine steps reach 0 and the last three must stay there
        // instead of going negative.
        for (int i = 0; i < 12; ++i) {
            run.window.queueCommand(cmd::effectsSofter);
            run.loop->pass();
        }
        EXPECT_EQ(run.loop->effectsVolume(), 0);
        EXPECT_EQ(run.loop->menuInputs().effectsVolume, 0);
        // Still the level of the two music steps: lowering the effects must not reach the song.
        EXPECT_EQ(run.midi.volume, 80);
        // The leading space matters: "10 %" and "100 %" both contain "0 %", but neither contains "
        // 0 %".
        EXPECT_NE(run.loop->caption().find(" 0 %"), std::string::npos) << run.loop->caption();
        run.window.queueCommand(cmd::mute);
        run.loop->pass();
        // Muting sends 0 to the song without touching the chosen level, which the next run still
        // reads as 80.
        EXPECT_EQ(run.midi.volume, 0);
        EXPECT_TRUE(run.menu().popup(3)->item(8).checked);
        run.loop->shutDown();
    }
    ProgramRun again(machine);
    again.loop->startUp();
    EXPECT_EQ(again.loop->musicVolume(), 80);
    EXPECT_EQ(again.loop->effectsVolume(), 0);
    EXPECT_TRUE(again.loop->muted());
    EXPECT_EQ(again.midi.volume, 0);
    EXPECT_TRUE(again.menu().popup(3)->item(8).checked);
    // The mute was restored from the settings, so the same toggle now lifts it, and the song gets
    // the stored 80.
    again.window.queueCommand(cmd::mute);
    again.loop->pass();
    EXPECT_EQ(again.midi.volume, 80);
}

TEST(Menu, MarksTheLanguageShowsTheVolumesAndOpensTheHighScoreList) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    machine.writeInt("musicVolume", 70);
    ProgramRun run(machine);
    run.loop->startUp();
    // The settings popup: music louder and softer at 4 and 5, effects at 6 and 7.
    platform::fake::FakeMenu& settings = *run.menu().popup(3);
    platform::fake::FakeMenu& language = *run.menu().popup(6);
    EXPECT_EQ(settings.item(4).text, "Music Louder (F6) (70 %)");
    // No effects level was stored, so the label shows the full 100.
    EXPECT_EQ(settings.item(7).text, "Sound Fx Softer (F7) (100 %)");
    EXPECT_TRUE(language.item(0).checked);
    EXPECT_FALSE(language.item(1).checked);

    run.window.queueCommand(cmd::musicSofter);
    run.loop->pass();
    EXPECT_EQ(settings.item(5).text, "Music Softer (F5) (60 %)");
    run.window.queueCommand(cmd::swedish);
    run.loop->pass();
    EXPECT_TRUE(language.item(1).checked);
    EXPECT_FALSE(language.item(0).checked);
    // The label is in a single-byte encoding, where E4 is the a with two dots. The escape ends by
    // itself because the g after it is not a hex digit.
    EXPECT_EQ(settings.item(5).text, "Musik L\xE4gre (F5) (60 %)") << "relabelled, with its level";
    EXPECT_FALSE(run.loop->menuInputs().englishQuiz) << "the quiz follows the language";

    run.window.queueCommand(cmd::highScores);
    run.loop->pass();
    ASSERT_FALSE(run.browser.opened.empty());
    EXPECT_NE(run.browser.opened.back().find("/scores"), std::string::npos) << run.browser.opened.back();
}

TEST(Volume, EffectsPlayAttenuatedAndNotAtAllAtZero) {
    // The rows between the limits fit 4000 times log10(percent / 100): 50 gives -1204.1, cut to
    // -1204, and 10 gives -4000, which is 40 dB down. Zero has no logarithm, so it and anything
    // below get the floor of -10000, while values above 100 count as 100.
    struct Case {
        int percent;
        std::int32_t hundredths;
    } cases[] = {{100, 0}, {50, -1204}, {10, -4000}, {0, -10000}, {-5, -10000}, {120, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(game::volumeToHundredthsOfDecibel(c.percent), c.hundredths) << c.percent;
}

// Three runs share one machine. The first stores a factor, and the other two use a different one
// without overwriting it.
TEST(WindowScale, FirstStartFitsTheScreenTheChoiceIsKeptAndNeverOutgrowsTheScreen) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    {
        ProgramRun run(machine);
        // Set before startUp, because the first start chooses the factor from what the screen
        // allows.
        run.window.setLargestScale(3);
        run.loop->startUp();
        EXPECT_EQ(run.window.scale(), 3);
        EXPECT_EQ(machine.readInt("scale"), 3);
        EXPECT_EQ(run.window.maximizeCommand(), cmd::scaleLargest);
        EXPECT_TRUE(run.menu().popup(4)->item(3).greyed) << "4x does not fit and is not offered";
        EXPECT_TRUE(run.menu().popup(4)->item(4).greyed) << "nor is Larger at the largest that fits";
        // Each step starts from the factor the one before left. Larger and 4x stay at the limit of
        // 3, Smaller stays at 1, and the last step goes from 3 to 2, the value the later runs find
        // stored.
        struct Step {
            int command, scale;
        } steps[] = {{cmd::scaleUp, 3}, {cmd::scale4, 3},       {cmd::scale1, 1},   {cmd::scaleDown, 1},
                     {cmd::scale2, 2},  {cmd::scaleLargest, 3}, {cmd::scaleDown, 2}};
        for (const Step& s : steps) {
            run.window.queueCommand(s.command);
            run.loop->pass();
            EXPECT_EQ(run.window.scale(), s.scale) << s.command;
        }
        EXPECT_TRUE(run.menu().popup(4)->item(1).checked);
        EXPECT_FALSE(run.menu().popup(4)->item(2).checked);
        // From 2 there is room up to 3, so Larger is offered again.
        EXPECT_FALSE(run.menu().popup(4)->item(4).greyed);
        run.loop->shutDown();
    }
    {
        // A later start on a smaller screen takes the largest factor that fits it, and leaves the
        // stored one for the larger screen.
        ProgramRun run(machine);
        run.window.setLargestScale(1);
        run.loop->startUp();
        EXPECT_EQ(run.window.scale(), 1);
        EXPECT_EQ(machine.readInt("scale"), 2);
    }
    {
        // The command line wins for its run only, as far as the screen allows.
        shell::StartOptions options;
        // The stored factor is 2 by now, so a window at 4 can only come from this option.
        options.scale = 4;
        ProgramRun run(machine, options);
        run.window.setLargestScale(4);
        run.loop->startUp();
        EXPECT_EQ(run.window.scale(), 4);
        EXPECT_EQ(machine.readInt("scale"), 2);
    }
}

TEST(WindowScale, FullScreenFromTheMenuAndEscapeLeavesIt) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.window.queueCommand(cmd::leaveFullScreen);
    run.loop->pass();
    EXPECT_FALSE(run.loop->window()->fullScreenWanted()) << "Escape in a window does nothing";
    run.window.queueCommand(cmd::fullScreen);
    run.loop->pass();
    // The active state is asked for separately from the wanted one, and the test allows a second
    // pass before it looks.
    run.loop->pass();
    EXPECT_TRUE(run.loop->window()->fullScreenActive());
    EXPECT_TRUE(run.menu().popup(4)->item(6).checked);
    run.window.queueCommand(cmd::leaveFullScreen);
    run.loop->pass();
    run.loop->pass();
    EXPECT_FALSE(run.loop->window()->fullScreenActive());
    EXPECT_FALSE(run.menu().popup(4)->item(6).checked);
}

TEST(Screenshot, ThePlayAreaIsWrittenAsItsPixelsThroughThePalette) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.loop->pass();
    shell::AppWindow& window = *run.loop->window();
    // A palette and a picture of our own, presented as the game would.
    scene::Palette palette;
    // Red, green and blue run over different ranges, so swapped colour channels would show in the
    // comparison below.
    palette.setGradient(0, 256, 10, 200, 30, 250, 0, 120);
    window.setPalette(&palette);
    window.present();
    // The sum is cut to a byte: x 100 and y 10 give 730, stored as 218. As 7 is odd, each row runs
    // through all 256 palette indexes.
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) window.row(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 3);
    // Dispatched directly, so no pass of the loop can draw over the pattern before the shot is
    // taken.
    run.loop->dispatch(cmd::screenshot);

    ASSERT_EQ(run.pictures.written.size(), 1u);
    const auto& shot = run.pictures.written[0];
    EXPECT_EQ(shot.width, 332);
    EXPECT_EQ(shot.height, 440);
    // rfind with position 0 can only match at the very start, so this tests for a prefix.
    EXPECT_EQ(shot.path.rfind("/pictures/kelvara-energy-saver-", 0), 0u) << shot.path;
    EXPECT_EQ(shot.path.substr(shot.path.size() - 4), ".png");
    for (int y = 0; y < 440; y += 37)
        for (int x = 0; x < 332; x += 13) {
            // The shot's rows are packed at 332 bytes each, while the window's are reached through
            // row(), which allows for its pitch.
            std::uint8_t index = shot.pixels[static_cast<std::size_t>(y * 332 + x)];
            ASSERT_EQ(index, window.row(y)[x]);
            const auto& c = palette[index];
            // Shifts bind tighter than the bitwise or, so this builds opaque alpha, red, green,
            // blue from the top byte down: 0x10, 0x20, 0x30 give 0xFF102030.
            EXPECT_EQ(shot.colours[index], 0xFF000000u | c.r << 16 | c.g << 8 | c.b);
        }
    EXPECT_NE(run.loop->caption().find(shot.path), std::string::npos);

    // The picture of the whole window is saved by the window itself, so it turns up in another
    // fake's list than the play area's.
    run.loop->dispatch(cmd::screenshotWindow);
    ASSERT_EQ(run.window.savedPictures().size(), 1u);
    EXPECT_NE(run.window.savedPictures()[0].find("-window"), std::string::npos);

    // A write that fails must reach the player: the caption carries the reason the picture writer
    // gave.
    run.pictures.fail = true;
    run.loop->dispatch(cmd::screenshot);
    EXPECT_NE(run.loop->caption().find("disk full"), std::string::npos) << run.loop->caption();
}

TEST(StartLanguage, CommandLineThenStoredChoiceThenTheLocale) {
    struct Case {
        // An empty optional means nothing stored, or nothing given on the command line. The option
        // wins over the stored value, and that over the locale; 0 is Swedish and 1 English in all
        // three.
        std::optional<std::int32_t> stored, option;
        std::int32_t locale;
        const char* gameMenu;
    } cases[] = {
        {std::nullopt, std::nullopt, 0, "Spel"},
        {std::nullopt, std::nullopt, 1, "Game"},
        {0, std::nullopt, 1, "Spel"},
        {1, std::nullopt, 0, "Game"},
        {1, 0, 1, "Spel"},
        {std::nullopt, 1, 0, "Game"},
        // A stored value that names neither language falls back to English, not to bare keys.
        {2, std::nullopt, 0, "Game"},
    };
    for (const Case& c : cases) {
        Machine machine;
        machine.writeInt("hasDisplayedInstructions", 1);
        if (c.stored) machine.writeInt("language", *c.stored);
        shell::StartOptions options;
        options.language = c.option;
        options.localeLanguage = c.locale;
        ProgramRun run(machine, options);
        run.loop->startUp();
        EXPECT_EQ(run.menu().itemText(0), c.gameMenu);
        // Where nothing was stored, readInt must still give -12345, its answer for an absent
        // value. The unusable 2 is left as it is too, since a start only reads the setting.
        EXPECT_EQ(machine.readInt("language"), c.stored.value_or(-12345)) << "nothing is stored";
    }
}
