// Relabelling of the menu bar and the buttons over an in-memory menu built from menu 128 and a
// button column like the main window's: the Relabeller reads the table after each load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "build_config.h"
#include "platform/fake/fake_menu.h"
#include "text/button_labels.h"
#include "text/command_ids.h"
#include "text/menu_template.h"
#include "text/relabeller.h"
#include "text/text_table.h"

namespace {

using platform::fake::FakeMenu;
using text::Relabeller;
using text::TextTable;

// Stands in for the shell's button bar with a plain vector. A caption is kept exactly as given,
// without the length rule that a real button applies, so the tests compare what the Relabeller
// wrote.
class FakeButtons : public text::ButtonLabels {
public:
    // Takes the captions by value, so relabelling one bar leaves the shared buttonKeys intact for
    // the next test.
    explicit FakeButtons(std::vector<std::string> captions) : captions_(std::move(captions)) {}
    int count() const override { return static_cast<int>(captions_.size()); }
    // A bad index throws std::out_of_range from at() and fails the test. That covers a negative
    // one too, because the cast turns it into a huge value.
    std::string caption(int i) const override { return captions_.at(static_cast<std::size_t>(i)); }
    void setCaption(int i, std::string_view text) override {
        // assign copies the characters, so the view need only live for the call.
        captions_.at(static_cast<std::size_t>(i)).assign(text);
        ++setCount;
    }
    const std::vector<std::string>& captions() const { return captions_; }
    // Counts writes rather than changes, so a test can tell an untouched bar from one rewritten
    // with the same captions.
    int setCount = 0;

private:
    std::vector<std::string> captions_;
};

// Builds the two menu levels from the template. An entry without items becomes a plain item on the
// bar, which is how the spacer gets its command id and greyed state; an entry with items becomes a
// popup, and only its texts and command ids are passed on.
void buildMenu128(FakeMenu& bar) {
    for (const text::MenuBarItemTemplate& top : text::menu128Template) {
        if (top.items.empty()) {
            bar.addItem(std::string(top.text), top.commandId, top.greyed);
            continue;
        }
        FakeMenu& popup = bar.addPopup(std::string(top.text));
        for (const text::MenuItemTemplate& item : top.items)
            popup.addItem(std::string(item.key), item.commandId);
    }
}

// In walk order: each entry of the bar is followed by the items of its popup. Six popups, their 33
// items and the spacer " " make 40 texts. The English and Swedish lists below match this one
// position by position.
const std::vector<std::string> menuKeys = {
    "[mnu_game]",
    "[mnu_game_new]",
    "[mnu_game_start]",
    "[mnu_game_pause]",
    "[mnu_game_quit]",
    "[mnu_info]",
    "[mnu_info_gamerules]",
    "[mnu_info_comporules]",
    "[mnu_info_ovista]",
    "[mnu_inet]",
    "[mnu_inet_reg]",
    "[mnu_inet_scores]",
    "[mnu_inet_send]",
    "[mnu_inet_ovista]",
    "[mnu_inet_client]",
    "[mnu_settings]",
    "[mnu_settings_mus_on]",
    "[mnu_settings_mus_off]",
    "[mnu_settings_sfx_on]",
    "[mnu_settings_sfx_off]",
    "[mnu_settings_mus_up]",
    "[mnu_settings_mus_down]",
    "[mnu_settings_sfx_up]",
    "[mnu_settings_sfx_down]",
    "[mnu_settings_mute]",
    "[mnu_settings_focus_pause]",
    "[mnu_window]",
    "[mnu_window_1x]",
    "[mnu_window_2x]",
    "[mnu_window_3x]",
    "[mnu_window_4x]",
    "[mnu_window_larger]",
    "[mnu_window_smaller]",
    "[mnu_window_full]",
    "[mnu_window_shot]",
    "[mnu_window_shot_full]",
    " ",
    "[mnu_lang]",
    "[mnu_lang_eng]",
    "[mnu_lang_swe]",
};

// In bar order, with the filler's empty caption last. The order is not the menu's: here
// "[bgrp_send]" follows the two web pages, while the menu has its send item before them.
const std::vector<std::string> buttonKeys = {
    "[bgrp_gamerules]", "[bgrp_comporules]", "[bgrp_reg]", "[bgrp_ovistawww]",
    "[bgrp_clientwww]", "[bgrp_send]",       "",
};

// Must stay above the lists that use it: variables at namespace scope are initialised from top to
// bottom within a file, and the lists below concatenate site and copy client.
const std::string site = buildconfig::siteName;
const std::string client = buildconfig::clientAddress;

// Written out instead of being read from the table, so a text changed in the table fails here
// until both agree.
const std::vector<std::string> englishMenu = {
    "Game",
    "New Game (F1)",
    "Start Game (space)",
    "Pause (P)",
    "Quit (Alt+F4)",
    "Info",
    "How to play",
    "Rules of competition",
    "About " + site,
    "Internet",
    "Register score",
    "High-score List",
    "Send the game to a friend",
    "www." + site,
    client,
    "Settings",
    "Music On",
    "Music Off",
    "Sound Fx On",
    "Sound Fx Off",
    "Music Louder (F6)",
    "Music Softer (F5)",
    "Sound Fx Louder (F8)",
    "Sound Fx Softer (F7)",
    "Mute (M)",
    "Pause in the Background",
    "Window",
    "Size 1x",
    "Size 2x",
    "Size 3x",
    "Size 4x",
    "Larger (Ctrl+Plus)",
    "Smaller (Ctrl+Minus)",
    "Full Screen (F11)",
    "Screenshot (F12)",
    "Screenshot of the Window (Shift+F12)",
    " ",
    "Language",
    "English",
    "Swedish",
};

// The escapes are single Windows-1252 bytes, as in the table. The last three texts equal the
// English ones, because the language menu reads the same in both languages.
const std::vector<std::string> swedishMenu = {
    "Spel",
    "Nytt spel (F1)",
    "Starta spel (mellanslag)",
    "Paus (P)",
    "Avsluta (Alt+F4)",
    "Info",
    "Spelinstruktioner",
    "T\xE4vlingsregler",
    "Om " + site,
    "Internet",
    "Registrera po\xE4ng",
    "Topplista",
    "Skicka spelet till en v\xE4n",
    "www." + site,
    client,
    "Inst\xE4llningar",
    "Musik P\xE5",
    "Musik Av",
    "Ljudeffekter P\xE5",
    "Ljudeffekter Av",
    "Musik H\xF6gre (F6)",
    "Musik L\xE4gre (F5)",
    "Ljudeffekter H\xF6gre (F8)",
    "Ljudeffekter L\xE4gre (F7)",
    "Tyst (M)",
    "Paus i Bakgrunden",
    "F\xF6nster",
    "Storlek 1x",
    "Storlek 2x",
    "Storlek 3x",
    "Storlek 4x",
    "St\xF6rre (Ctrl+Plus)",
    "Mindre (Ctrl+Minus)",
    "Helsk\xE4rm (F11)",
    "Sk\xE4rmbild (F12)",
    "Sk\xE4rmbild av F\xF6nstret (Shift+F12)",
    " ",
    "Language",
    "English",
    "Swedish",
};

// Buttons have keys of their own, so a caption can break where the menu text has a space: "Rules
// of\ncompetition" here, "Rules of competition" in the menu.
const std::vector<std::string> englishButtons = {
    "How to play",
    "Rules of\ncompetition",
    "Register score",
    "www." + site,
    client,
    "Send the game\nto a friend",
    "",
};

const std::vector<std::string> swedishButtons = {
    "Spelinstruktioner",
    "T\xE4vlings-\nregler",
    "Registrera po\xE4ng",
    "www." + site,
    client,
    "Skicka spelet\ntill en v\xE4n",
    "",
};

class Relabelling : public ::testing::Test {
protected:
    // Attaching the menu and the buttons changes no text by itself; until a test calls load() the
    // bracketed keys are showing.
    Relabelling() : buttons(buttonKeys) {
        buildMenu128(menu);
        relabeller.attachWindow(&menu);
        relabeller.setButtonBar(&buttons);
    }

    // A language switch as the shell makes it: the table loads, the relabeller follows.
    void load(void (TextTable::*language)()) {
        (table.*language)();
        relabeller.relabel(table);
    }

    // Command ids and greyed states of the whole tree in walk order: relabelling must not touch them.
    std::vector<std::pair<int, bool>> states() const {
        // Pairs of command id and greyed state, 40 in all for menu 128. A popup's own pair comes
        // before those of its items, so a moved item shows up as well as a changed one.
        std::vector<std::pair<int, bool>> out;
        for (int p = 0; p < menu.itemCount(); ++p) {
            out.emplace_back(menu.item(p).commandId, menu.item(p).greyed);
            if (FakeMenu* popup = menu.popup(p))
                for (int q = 0; q < popup->itemCount(); ++q)
                    out.emplace_back(popup->item(q).commandId, popup->item(q).greyed);
        }
        return out;
    }

    FakeMenu menu;
    FakeButtons buttons;
    TextTable table;
    // Declared last and so destroyed first, while the menu, the buttons and the table it worked
    // with still exist. The teardown test below tries the other orders.
    Relabeller relabeller;
};

TEST_F(Relabelling, TemplateIsMenu128) {
    EXPECT_EQ(menu.walkTexts(), menuKeys);
    ASSERT_EQ(menu.itemCount(), 7);
    EXPECT_EQ(menu.item(5).commandId, text::command::spacer);
    // The plain number pins the value itself; the line above would still pass if the constant and
    // the template changed together.
    EXPECT_EQ(menu.item(5).commandId, 65535);
    EXPECT_TRUE(menu.item(5).greyed);
    EXPECT_EQ(menu.popup(5), nullptr);
    // The ids of the popup items in walk order. Popups themselves and the spacer are left out, so
    // the list has 33 ids against 40 texts in menuKeys.
    const std::vector<int> ids = {40001, 40028, 40040, 40024, 40002, 40004, 40006, 40007, 40062,
                                  40031, 40010, 40009, 40032, 40033, 40034, 40035, 40041, 40042,
                                  40043, 40044, 40045, 40046, 40051, 40052, 40053, 40054, 40055,
                                  40056, 40058, 40060, 40061, 40025, 40026};
    std::vector<int> actual;
    for (int p = 0; p < menu.itemCount(); ++p)
        if (FakeMenu* popup = menu.popup(p))
            for (int q = 0; q < popup->itemCount(); ++q) actual.push_back(popup->item(q).commandId);
    EXPECT_EQ(actual, ids);
}

TEST_F(Relabelling, EachLanguageRelabelsMenuAndButtons) {
    struct Case {
        const char* name;
        void (TextTable::*load)();
        const std::vector<std::string>* menuTexts;
        const std::vector<std::string>* captions;
    };
    const auto before = states();
    // Both languages run on one fixture, so Swedish starts from a menu that reads English. It can
    // only succeed if the lookup uses the saved keys: the entry showing "Game" has to be looked up
    // as "[mnu_game]".
    for (const Case& c : {Case{"English", &TextTable::loadEnglish, &englishMenu, &englishButtons},
                          Case{"Swedish", &TextTable::loadSwedish, &swedishMenu, &swedishButtons}}) {
        SCOPED_TRACE(c.name);
        load(c.load);
        EXPECT_EQ(menu.walkTexts(), *c.menuTexts);
        EXPECT_EQ(buttons.captions(), *c.captions);
        EXPECT_EQ(states(), before);
        EXPECT_TRUE(menu.item(5).greyed);
        EXPECT_EQ(menu.item(5).text, " ");
        // The spacer's " " is among the 40 saved texts although it is never replaced.
        EXPECT_EQ(relabeller.savedMenuTexts(), menuKeys);
        // The filler keeps its empty caption and is not saved.
        EXPECT_EQ(relabeller.savedButtonCaptions(),
                  std::vector<std::string>(buttonKeys.begin(), buttonKeys.end() - 1));
        EXPECT_TRUE(relabeller.buttonsRelabelled());
    }
    // One redraw for each of the two relabels; attaching the menu adds none.
    EXPECT_EQ(menu.redrawCount(), 2);
}

// The opposite order to the test above. Were the second switch to save what is on screen, the
// saved list would begin with "Spel" instead of "[mnu_game]".
TEST_F(Relabelling, SwedishThenEnglishSavesTheKeysNotTheSwedishTexts) {
    load(&TextTable::loadSwedish);
    load(&TextTable::loadEnglish);
    EXPECT_EQ(menu.walkTexts(), englishMenu);
    EXPECT_EQ(buttons.captions(), englishButtons);
    EXPECT_EQ(relabeller.savedMenuTexts(), menuKeys);
    EXPECT_EQ(relabeller.savedButtonCaptions(),
              std::vector<std::string>(buttonKeys.begin(), buttonKeys.end() - 1));
}

TEST_F(Relabelling, LoadingTwiceEqualsLoadingOnce) {
    load(&TextTable::loadSwedish);
    const auto menuOnce = menu.walkTexts();
    const auto captionsOnce = buttons.captions();
    const auto savedOnce = relabeller.savedMenuTexts();
    // The table's keys are compared too: a second load has to replace the entries, not append them
    // again.
    const auto keysOnce = table.keys();
    const auto savedCaptionsOnce = relabeller.savedButtonCaptions();
    load(&TextTable::loadSwedish);
    EXPECT_EQ(menu.walkTexts(), menuOnce);
    EXPECT_EQ(buttons.captions(), captionsOnce);
    EXPECT_EQ(relabeller.savedMenuTexts(), savedOnce);
    EXPECT_EQ(relabeller.savedButtonCaptions(), savedCaptionsOnce);
    EXPECT_EQ(table.keys(), keysOnce);
}

TEST_F(Relabelling, NoTableLoadedLeavesTheKeysShowing) {
    // The languages are 0 for Swedish and 1 for English, so 2 is refused and the table stays
    // empty. That is why the lookup below fails for a key that both languages have.
    EXPECT_FALSE(table.load(2));
    relabeller.restore();
    EXPECT_EQ(menu.walkTexts(), menuKeys);
    EXPECT_EQ(buttons.captions(), buttonKeys);
    // With nothing saved, restore() must not write at all, not even the same texts again; the
    // counters show this where comparing texts could not.
    EXPECT_EQ(menu.setTextCount(), 0);
    EXPECT_EQ(buttons.setCount, 0);
    EXPECT_EQ(table.lookup("[regquery_body]"), "[translation missing]");
}

TEST_F(Relabelling, RestorePutsTheKeysBack) {
    load(&TextTable::loadEnglish);
    relabeller.restore();
    EXPECT_EQ(menu.walkTexts(), menuKeys);
    EXPECT_EQ(buttons.captions(), buttonKeys);
    // Restoring also forgets the saved keys, so the state is again that of a relabeller that has
    // not run.
    EXPECT_TRUE(relabeller.savedMenuTexts().empty());
    EXPECT_TRUE(relabeller.savedButtonCaptions().empty());
    EXPECT_FALSE(relabeller.buttonsRelabelled());
    EXPECT_EQ(table.lookup("[ok]"), "OK") << "the table is left as it was";
}

TEST_F(Relabelling, AttachingAnotherMenuPutsTheKeysBackIntoTheFirst) {
    load(&TextTable::loadEnglish);
    FakeMenu other;
    buildMenu128(other);
    // Attaching a second menu first restores the one attached before. The next load then reaches
    // only the new menu, and the first keeps its keys.
    relabeller.attachWindow(&other);
    EXPECT_EQ(menu.walkTexts(), menuKeys);
    load(&TextTable::loadSwedish);
    EXPECT_EQ(other.walkTexts(), swedishMenu);
    EXPECT_EQ(menu.walkTexts(), menuKeys);
}

// Teardown in any order, with nothing detached first: the table, the relabeller, the menu and
// the buttons each go without reaching the others (under the sanitizers a touch of a destroyed
// one fails the run).
TEST(RelabellingTeardown, AnyOrderIsSafe) {
    enum Part { Table, Relabel, Menu, Buttons };
    // In ascending order, because next_permutation visits every order only from the sorted one.
    // Four parts give 4! = 24 rounds, and each round builds its objects anew.
    std::vector<Part> order = {Table, Relabel, Menu, Buttons};
    do {
        auto table = std::make_unique<TextTable>();
        auto relabeller = std::make_unique<Relabeller>();
        auto menu = std::make_unique<FakeMenu>();
        auto buttons = std::make_unique<FakeButtons>(buttonKeys);
        buildMenu128(*menu);
        relabeller->attachWindow(menu.get());
        relabeller->setButtonBar(buttons.get());
        table->loadSwedish();
        relabeller->relabel(*table);
        table->loadEnglish();
        relabeller->relabel(*table);
        EXPECT_EQ(menu->walkTexts(), englishMenu);
        EXPECT_EQ(buttons->captions(), englishButtons);
        for (Part p : order) {
            switch (p) {
            case Table: table.reset(); break;
            case Relabel: relabeller.reset(); break;
            case Menu: menu.reset(); break;
            case Buttons: buttons.reset(); break;
            }
            // A part already reset is null, so only those still alive are read. They must keep
            // their English texts, even when the relabeller has just gone.
            if (buttons) {
                EXPECT_EQ(buttons->captions(), englishButtons) << "nothing put back at teardown";
            }
            if (menu) {
                EXPECT_EQ(menu->walkTexts(), englishMenu);
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// The relabeller's keys do not depend on the table's life: one table relabels, another one
// (loaded later) relabels again from the same keys.
TEST_F(Relabelling, ATableGoneBeforeTheNextSwitchLeavesTheKeysToTheNext) {
    {
        // Its own scope destroys this table before the next switch. The Swedish texts must stay on
        // the menu after that, so they cannot be views into the table.
        TextTable first;
        first.loadSwedish();
        relabeller.relabel(first);
    }
    EXPECT_EQ(menu.walkTexts(), swedishMenu);
    load(&TextTable::loadEnglish);
    EXPECT_EQ(menu.walkTexts(), englishMenu);
    EXPECT_EQ(buttons.captions(), englishButtons);
    EXPECT_EQ(relabeller.savedMenuTexts(), menuKeys);
}

TEST(RelabellingWithoutMenu, OnlyTheButtonsAreRelabelled) {
    FakeButtons buttons(buttonKeys);
    TextTable table;
    Relabeller relabeller;
    // A null window means that there is no menu: relabelling then saves no menu texts and still
    // handles the buttons, including a second language.
    relabeller.attachWindow(nullptr);
    relabeller.setButtonBar(&buttons);
    table.loadEnglish();
    relabeller.relabel(table);
    EXPECT_EQ(buttons.captions(), englishButtons);
    EXPECT_TRUE(relabeller.savedMenuTexts().empty());
    table.loadSwedish();
    relabeller.relabel(table);
    EXPECT_EQ(buttons.captions(), swedishButtons);
}

TEST(RelabellingOddMenus, TextsThatAreNotKeysAndOverlongTexts) {
    // No button bar is set here, so relabelling must also work with the menu alone.
    FakeMenu menu;
    menu.addItem(" ", text::command::spacer, true);
    menu.addItem("plain", 1);
    FakeMenu& popup = menu.addPopup("[mnu_game]");
    popup.addItem(" ", 2);  // the spacer exception holds on the menu bar only
    popup.addItem(std::string(250, 'x'), 3);
    TextTable table;
    Relabeller relabeller;
    relabeller.attachWindow(&menu);
    table.loadEnglish();
    relabeller.relabel(table);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(menu.walkTexts(), (std::vector<std::string>{" ", "[translation missing]", "Game",
                                                          "[translation missing]", "[translation missing]"}));
    // ASSERT stops the test before the index below could run past the end. Index 4 is the long
    // text: " ", "plain", "[mnu_game]" and the popup's " " come before it in walk order.
    ASSERT_EQ(relabeller.savedMenuTexts().size(), 5u);
    EXPECT_EQ(relabeller.savedMenuTexts()[4], std::string(Relabeller::maxMenuTextLength, 'x'));
    relabeller.restore();
    EXPECT_EQ(menu.item(1).text, "plain");
    EXPECT_EQ(popup.item(0).text, " ");
}

}  // namespace
