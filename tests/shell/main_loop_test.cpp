// The main loop over fakes: start-up order and the first-start rules box, the commands, the best
// score and its question, the language switch and its setting, and the play time at shutdown.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "online/dialog_templates.h"
#include "program_run.h"
#include "text/command_ids.h"

using namespace shelltest;

namespace {

// Plays a game from the title to its end as the player would lose it: the last life goes to the
// boy's accident. Returns at the pass that saw the game over, with `score` the game's final
// score; dialogs that pass opens must be queued first.
void playToGameOver(ProgramRun& run, std::int32_t score) {
    // Space is tapped in every second round only, which leaves a pass without a tap between two
    // presses. The limit of 20 ends the loop if play never begins.
    for (int i = 0; i < 20 && run.controller().game().state() != game::GameState::Playing; ++i) {
        if (i % 2 == 0) run.keys.tap(platform::Key::Space);
        run.loop->pass();
    }
    // A fatal failure leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(run.controller().game().state(), game::GameState::Playing);
    game::Game& game = run.controller().game();
    game.play().tenantCount = 0;
    // With one life left, a single accident ends the game.
    game.livesDisplay().set(1);
    game.scoreDisplay().set(score);
    // Puts him on another floor than the hero, wrapping over seven floors: a hero on 6 gives 0.
    // The countdown of 1 then lets the accident come without a long wait.
    game.play().fiddlerFloor = (game.play().heroFloor + 1) % 7;
    game.play().fiddlerCountdown = 1;
    for (int i = 0; i < 400 && !run.controller().gameOver(); ++i) run.loop->pass();
    ASSERT_TRUE(run.controller().gameOver());
}

}  // namespace

// Two runs on one machine: the first start stores its mark and shows the box, the second finds the
// mark and shows nothing.
TEST(MainLoop, FirstStartShowsTheRulesOnceInTheLocalesLanguage) {
    Machine machine;
    {
        shell::StartOptions swedishDesktop;
        swedishDesktop.localeLanguage = 0;
        ProgramRun run(machine, swedishDesktop);
        // The answer must be waiting before the box opens, because the box runs to its end inside
        // a pass.
        run.dialogs.queue(pressOk);
        ASSERT_TRUE(run.loop->startUp());
        EXPECT_EQ(machine.readInt("hasDisplayedInstructions"), 1) << "written before the box shows";
        EXPECT_TRUE(run.dialogs.runs().empty()) << "the box waits for the first pass";
        // The title's first tick draws nothing, so the box has to wait for the second pass.
        run.loop->pass();
        EXPECT_TRUE(run.dialogs.runs().empty()) << "and for the title's first picture";
        run.loop->pass();
        ASSERT_TRUE(run.controller().lastTickDrawn());
        ASSERT_EQ(run.dialogs.runs().size(), 1u);
        const auto& box = run.dialogs.runs()[0];
        EXPECT_EQ(box.resourceId, 129);
        EXPECT_EQ(box.titleAtOpen, run.texts.lookup("[txt_info_gamerules_head]"));
        EXPECT_EQ(box.textsAtOpen.at(1007), run.texts.lookup("[txt_info_gamerules_body]"));
        EXPECT_EQ(box.textsAtOpen.at(1), run.texts.lookup("[ok]"));
        EXPECT_TRUE(box.ended);
        EXPECT_FALSE(run.loop->infoHead()) << "OK clears the texts";
        EXPECT_EQ(run.menu().itemText(0), "Spel");
        EXPECT_EQ(run.controller().game().freezeCountdown(), 3) << "the after-dialog freeze";
        run.loop->shutDown();
    }
    ProgramRun second(machine);
    second.loop->startUp();
    second.loop->pass();
    EXPECT_TRUE(second.dialogs.runs().empty());
}

TEST(MainLoop, InfoBoxIgnoresEscape) {
    Machine machine;
    ProgramRun run(machine);
    // The checks run inside the open box: Escape must leave it open, and only then does Return
    // close it.
    run.dialogs.queue([](ScriptedDialog& d) {
        d.pressEscape();
        EXPECT_FALSE(d.ended());
        d.pressReturn();
    });
    // No first-start mark was stored, so the rules box comes up by itself in the second pass.
    run.loop->startUp();
    run.loop->pass();
    run.loop->pass();
    ASSERT_EQ(run.dialogs.runs().size(), 1u);
    EXPECT_TRUE(run.dialogs.runs()[0].ended);
}

TEST(MainLoop, LanguageCommandsStoreTheChoiceAndRelabel) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    machine.writeInt("language", 0);
    ProgramRun run(machine);
    run.loop->startUp();
    std::string swedish = run.menu().itemText(0);

    // 40025 chooses English and 40026 further down Swedish, stored as 1 and 0.
    run.window.queueCommand(40025);
    run.loop->pass();
    EXPECT_EQ(machine.readInt("language"), 1);
    std::string english = run.menu().itemText(0);
    EXPECT_NE(english, swedish);
    EXPECT_EQ(run.window.button(0).text, run.texts.lookup("[bgrp_gamerules]"));
    // In English this menu entry and the seventh button are blanked but keep their places, so the
    // indexes of the others hold in both languages.
    EXPECT_EQ(run.menu().itemText(5), " ");
    EXPECT_TRUE(run.menu().item(5).greyed);
    EXPECT_EQ(run.window.button(6).text, "");

    run.window.queueCommand(40026);
    run.loop->pass();
    EXPECT_EQ(machine.readInt("language"), 0);
    EXPECT_EQ(run.menu().itemText(0), swedish);
}

TEST(MainLoop, SwitchCommandsAndTheLaterOfTwoCommands) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    // Each row starts from the switches the row before left: music off, effects off, music on,
    // effects on. Checking both each time shows that neither command touches the other's switch.
    struct Case {
        int command;
        bool musicOn, effectsOn;
    } cases[] = {{40033, false, true}, {40035, false, false}, {40032, true, false}, {40034, true, true}};
    for (const Case& c : cases) {
        run.window.queueCommand(c.command);
        run.loop->pass();
        EXPECT_EQ(run.loop->menuInputs().musicOn, c.musicOn) << c.command;
        EXPECT_EQ(run.loop->menuInputs().soundEffectsOn, c.effectsOn) << c.command;
    }
    // Music off, then a button click in the same pump: only the click (the rules box) counts.
    run.window.queueCommand(40033);
    run.window.queueButtonClick(0);
    run.dialogs.queue(pressOk);
    run.loop->pass();
    // The click replaced the command queued before it, so the music was never switched off.
    EXPECT_TRUE(run.loop->menuInputs().musicOn);
    EXPECT_EQ(run.dialogs.runs().size(), 1u);
    // Unknown ids and the filler do nothing.
    run.window.queueCommand(12345);
    run.window.queueButtonClick(6);
    run.loop->pass();
    EXPECT_EQ(run.dialogs.runs().size(), 1u);
}

// Compares the menu and shortcuts the window was given with the ids the loop says it handles, so
// an entry added without its command fails here.
TEST(MainLoop, EveryMenuItemAndShortcutHasACommand) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    const platform::WindowLayout& layout = run.window.layout();
    // Guards the loop below, which would pass without checking anything if the menu were empty.
    ASSERT_FALSE(layout.menu.empty());
    for (const auto& title : layout.menu)
        for (const auto& item : title.items)
            EXPECT_TRUE(shell::MainLoop::handles(item.commandId)) << item.text << " " << item.commandId;
    ASSERT_FALSE(layout.shortcuts.empty());
    for (const auto& shortcut : layout.shortcuts)
        EXPECT_TRUE(shell::MainLoop::handles(shortcut.commandId)) << shortcut.keys;
    // Shows that handles() can say no; otherwise the checks above would mean nothing.
    EXPECT_FALSE(shell::MainLoop::handles(12345));
}

TEST(MainLoop, NewGameFromMenuAndF1) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.window.queueCommand(40001);
    // This pass only records the request. The next one replaces the game and clears it, so each
    // check looks at one side of that handover.
    run.loop->pass();
    EXPECT_TRUE(run.controller().newGameRequested());
    run.loop->pass();
    EXPECT_FALSE(run.controller().newGameRequested()) << "the controller replaced the game";
    run.keys.tap(platform::Key::F1);
    run.loop->pass();
    EXPECT_TRUE(run.controller().newGameRequested());
}

TEST(MainLoop, F1DuringADialogStartsANewGameOnceItCloses) {
    Machine machine;
    ProgramRun run(machine);
    run.loop->startUp();
    // The key is tapped while the box is open inside the pass, so the press has to be noticed once
    // the box has closed.
    run.dialogs.queue([&](ScriptedDialog& d) {
        run.keys.tap(platform::Key::F1);
        d.press(1);
    });
    run.loop->pass();  // the title's first tick is not drawn; the box waits for a picture
    run.loop->pass();
    ASSERT_EQ(run.dialogs.runs().size(), 1u);
    EXPECT_TRUE(run.controller().newGameRequested());
}

// Walks through the three answers to the register command: no score to send, the login dialog, and
// the wrong moment.
TEST(MainLoop, RegisterCommandNeedsTitleOrGameOverAndAPositiveBestScore) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.loop->pass();
    ASSERT_EQ(run.controller().game().state(), game::GameState::Title);
    run.window.queueCommand(40007);
    run.loop->pass();
    EXPECT_TRUE(run.dialogs.runs().empty()) << "best score 0: no login dialog";
    // ... but a box that says why.
    ASSERT_EQ(run.dialogs.messages().size(), 1u);
    EXPECT_EQ(run.dialogs.messages()[0].text, run.texts.lookup("[reg_nothing]"));
    EXPECT_EQ(run.dialogs.messages()[0].caption, run.texts.lookup("[regquery_head]"));
    EXPECT_EQ(run.dialogs.messages()[0].buttons, platform::MessageButtons::Ok);

    // A score appears only after the refusal. If the earlier request had been kept, the next pass
    // would now open the login.
    run.loop->bestScore().offer(500, 0, {});
    run.loop->pass();
    EXPECT_TRUE(run.dialogs.runs().empty()) << "the refused request is not kept";
    run.window.queueCommand(40007);
    run.dialogs.queue([](ScriptedDialog& d) { d.press(2); });
    run.loop->pass();
    ASSERT_EQ(run.dialogs.runs().size(), 1u);
    EXPECT_EQ(run.dialogs.runs()[0].resourceId, 131);

    // During play the command opens no dialog; the box says when registering works.
    run.window.queueCommand(40028);
    // Leaving the title takes a few passes; the limit of ten stops the loop if it never happens.
    for (int i = 0; i < 10 && run.controller().game().state() == game::GameState::Title; ++i)
        run.loop->pass();
    ASSERT_NE(run.controller().game().state(), game::GameState::Title);
    run.window.queueCommand(40007);
    run.loop->pass();
    // The count still includes the one login opened from the title, so an unchanged 1 means no new
    // dialog.
    EXPECT_EQ(run.dialogs.runs().size(), 1u);
    ASSERT_EQ(run.dialogs.messages().size(), 2u);
    EXPECT_EQ(run.dialogs.messages()[1].text, run.texts.lookup("[reg_not_now]"));
    EXPECT_TRUE(run.controller().game().frozen()) << "the game holds still after the box";
}

TEST(MainLoop, AFinishedGameAboveTheBestScoreAsksOnce) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.loop->pass();
    // Queued before the game is played, since the question opens in the very pass that sees the
    // game over.
    run.dialogs.queue([](ScriptedDialog& d) { d.press(7); });  // No
    playToGameOver(run, 300);
    ASSERT_EQ(run.dialogs.runs().size(), 1u);
    EXPECT_EQ(run.dialogs.runs()[0].resourceId, 135);
    EXPECT_EQ(run.loop->bestScore().value(), 300);
    // The game is still over with 300 on display, so this pass meets the same score again, and
    // only the rule that equal is not better keeps the question away.
    run.loop->pass();
    EXPECT_EQ(run.dialogs.runs().size(), 1u) << "equal to the best score: no second question";

    // Yes leads straight into the login dialog in the same pass.
    run.controller().game().scoreDisplay().set(301);
    // Two answers for one pass: 6 says yes to the question, and 2 cancels the login that follows.
    // With the earlier question that makes three dialogs.
    run.dialogs.queue([](ScriptedDialog& d) { d.press(6); });
    run.dialogs.queue([](ScriptedDialog& d) { d.press(2); });
    run.loop->pass();
    ASSERT_EQ(run.dialogs.runs().size(), 3u);
    EXPECT_EQ(run.dialogs.runs()[2].resourceId, 131);
    run.loop->pass();
    EXPECT_EQ(run.dialogs.runs().size(), 3u) << "the login was asked for once";
}

// What became of the login is the loop's to apply: a registered score clears the best score and
// the finished game's score on screen; a refused or cancelled one leaves both.
TEST(MainLoop, TheLoginsOutcomeIsAppliedToTheBestScoreAndTheDisplay) {
    namespace dlg = online::dlg;
    struct Case {
        const char* what;
        std::optional<std::string> reply;  // the server's answer; none: Cancel before sending
        bool registered;
    } cases[] = {{"recorded", "0", true}, {"wrong password", "3", false}, {"cancelled", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine;
        machine.writeInt("hasDisplayedInstructions", 1);
        ProgramRun run(machine);
        run.loop->startUp();
        run.loop->pass();
        // With no reply queued, the login has to be cancelled before anything is sent.
        if (c.reply) run.http.queueReply(*c.reply);
        run.dialogs.queue([](ScriptedDialog& d) { d.press(6); });  // Yes: register
        run.dialogs.queue([&](ScriptedDialog& d) {
            if (c.reply) {
                d.type(dlg::loginUser, "me@x.se");
                d.type(dlg::loginPassword, "pw");
                d.press(dlg::loginOk);
                // The server's reply is picked up by the dialog's ticker, so it has to run once
                // after OK. A recorded score ends the dialog there, while a refusal leaves it open
                // for the Cancel below.
                d.runTicker();
            }
            if (!d.ended()) d.press(dlg::loginCancel);
        });
        run.dialogs.queueAnswer(platform::MessageAnswer::Cancel);  // the recorded box
        playToGameOver(run, 300);
        ASSERT_EQ(run.dialogs.runs().size(), 2u);
        EXPECT_EQ(run.dialogs.runs()[1].resourceId, 131);
        // The same outcome is read in three places: the best score, the finished game's display
        // and the record's check cells. They must agree, or a cleared score could be asked about
        // again.
        EXPECT_EQ(run.loop->bestScore().value(), c.registered ? 0 : 300);
        EXPECT_EQ(run.controller().game().scoreValue(), c.registered ? 0 : 300);
        EXPECT_EQ(run.online.record().checks.decode(), c.registered ? 0 : 300) << "the form's stored form";
        run.window.queueCommand(text::command::registerScore);
        // Used only when the score is still there. After a registration the best score is 0, so
        // the command opens no login and this answer is left over.
        run.dialogs.queue([](ScriptedDialog& d) { d.press(dlg::loginCancel); });
        run.loop->pass();
        EXPECT_EQ(run.dialogs.runs().size(), c.registered ? 2u : 3u)
            << "nothing left to register once recorded";
    }
}

TEST(MainLoop, QuitWritesTheStoredTimePlusThisRunWrapping) {
    // The last row goes past the largest 32-bit value: 2147483647 + 1000 - 4294967296 is
    // -2147482649. The sum must wrap to that instead of stopping at the limit.
    struct Case {
        std::int32_t stored;
        std::int32_t played;
        std::int32_t written;
    } cases[] = {{5000, 0, 5000}, {5000, 1234, 6234}, {2147483647, 1000, -2147482649}};
    for (const Case& c : cases) {
        Machine machine;
        machine.writeInt("hasDisplayedInstructions", 1);
        machine.writeInt("time", c.stored);
        ProgramRun run(machine);
        run.loop->startUp();
        EXPECT_EQ(run.loop->storedPlayTime(), c.stored);
        // Set after startUp, so that exactly this many counts as played in the run.
        run.loop->playOutputs().runPlayTime = c.played;
        run.window.queueCommand(40024);
        run.loop->pass();
        // The quit command only marks the window as quitting; the time is read back after
        // shutDown.
        ASSERT_TRUE(run.loop->window()->quitRequested());
        run.loop->shutDown();
        EXPECT_EQ(machine.readInt("time"), c.written) << c.stored << " + " << c.played;
    }
}

TEST(MainLoop, EveryGameOverKeepsThePlayTimeAndTheQuitIsAnnouncedBeforeItsWrite) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    machine.writeInt("time", 5000);
    std::vector<std::int32_t> timeWhenQuitting;
    shell::StartOptions options;
    // Notes the stored time at the moment of the announcement, which shows whether the write came
    // before or after it.
    options.quitting = [&] { timeWhenQuitting.push_back(machine.readInt("time")); };
    ProgramRun run(machine, options);
    run.loop->startUp();
    // A score of 0 does not beat the empty best score, so no question opens and no dialog needs to
    // be queued.
    playToGameOver(run, 0);
    const std::int32_t played = run.loop->playOutputs().runPlayTime;
    ASSERT_GT(played, 0);
    EXPECT_EQ(machine.readInt("time"), 5000 + played) << "kept at the game over";
    run.loop->playOutputs().runPlayTime = 900;
    run.loop->shutDown();
    EXPECT_EQ(timeWhenQuitting, std::vector<std::int32_t>{5000 + played})
        << "announced once, before the write";
    // The total is the time found at start plus this run's, 5000 + 900. Adding to what the game
    // over had already written would count the first game twice.
    EXPECT_EQ(machine.readInt("time"), 5900);
}

TEST(MainLoop, ClosingTheWindowEndsTheLoop) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    run.loop->startUp();
    run.window.queueClose();
    run.loop->pass();
    EXPECT_TRUE(run.loop->window()->quitRequested());
}

TEST(MainLoop, WaitsForReturnToBeReleasedAtStart) {
    // A Return held at launch is released after a few polls.
    struct HeldReturn : platform::fake::ScriptedKeys {
        int queries = 0;
        bool query(platform::Key key) override {
            if (key == platform::Key::Return && ++queries == 5) release(platform::Key::Return);
            return ScriptedKeys::query(key);
        }
    };
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    HeldReturn keys;
    keys.press(platform::Key::Return);
    // The loop under test is built on the run's fakes but with these keys. The run's own loop is
    // dropped before startUp, so that two loops do not drive the same window.
    MainLoop loop({machine.store, run.window, run.display, keys, run.dialogs, run.timer, run.resources,
                   run.soundSystem, run.midi, run.texts, run.online});
    run.loop.reset();
    ASSERT_TRUE(loop.startUp());
    // Exactly five: the wait ends with the first poll that finds the key up.
    EXPECT_EQ(keys.queries, 5);
    // The loop sleeps between its polls instead of spinning.
    EXPECT_GT(run.timer.totalSlept(), 0u);
}

TEST(MainLoop, UnusableSettingsRunWithDefaults) {
    Machine machine;
    // Neither reads nor writes work now, so the first-start mark cannot be kept and the rules come
    // up again.
    machine.store.setUsable(false);
    ProgramRun run(machine);
    run.dialogs.queue(pressOk);
    run.loop->startUp();
    run.loop->pass();
    run.loop->pass();
    EXPECT_EQ(run.dialogs.runs().size(), 1u) << "rules shown, as at every start";
    // A missing text would show as its bare key, so any other label means that a language was
    // loaded.
    EXPECT_NE(run.menu().itemText(0), "[mnu_game]") << "Swedish loaded";
    run.loop->shutDown();
    // Made usable again only to count: no value may have reached the store during the run.
    machine.store.setUsable(true);
    EXPECT_EQ(machine.store.valueCount(), 0u);
}

TEST(MainLoop, RunEndsWithTheQuitCommand) {
    Machine machine;
    machine.writeInt("hasDisplayedInstructions", 1);
    ProgramRun run(machine);
    // Queued before run(), which does the start-up itself, so the loop meets the quit in its first
    // passes and returns 0.
    run.window.queueCommand(40024);
    EXPECT_EQ(run.loop->run(), 0);
    // Nothing was stored and nothing played, yet the time is written, as 0.
    EXPECT_EQ(machine.readInt("time"), 0);
}

TEST(MainLoop, NoWindowMeansNoRun) {
    Machine machine;
    ProgramRun run(machine);
    run.window.setAvailable(false);
    // Without a window run() must return with an error code instead of entering the loop, where
    // this test would hang.
    EXPECT_EQ(run.loop->run(), 1);
}
