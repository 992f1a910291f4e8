// The main window over an in-memory window and display: buttons, commands, presentation through
// the palette, the pointer, and the full-screen state machine.
#include <gtest/gtest.h>

#include "game/input_devices.h"
#include "platform/fake/fake_display.h"
#include "platform/fake/fake_window.h"
#include "scene/palette.h"
#include "shell/app_window.h"

using platform::fake::FakeDisplay;
using platform::fake::FakeWindow;
using shell::AppWindow;
using shell::ButtonBar;
using shell::PushButton;

namespace {

// A window procedure for tests that look only at the buttons.
struct IgnoredEvents : platform::WindowEvents {
    void onClose() override {}
    void onDeactivate() override {}
    void onMinimize() override {}
    void onRestore() override {}
    void onMaximizeRequest() override {}
    void onCommand(int, const platform::ButtonWindow*) override {}
    void onMouse(const platform::MouseEvent&) override {}
    void onPaint() override {}
};

// The main loop's window: 332 x 440 play area, menu 128, the seven buttons.
struct Rig {
    // The window and the display come before app, which is built on them and so has to be
    // destroyed first.
    FakeWindow window;
    FakeDisplay display{1024, 768};
    AppWindow app{window, display, "Kelvara Energy Saver"};

    Rig() {
        // Menu and image size are set before any test calls create, because they are fixed once
        // the window exists.
        app.setMenu(128);
        app.setImageSize(332, 440);
        ButtonBar& bar = app.buttonBar();
        // Buttons added before the layout is known are dropped, so this has to precede the loop.
        // The arguments are the column's left edge, its top and the button width.
        bar.layout(333, 2, 120);
        // The heights add up to 437; from the top at 2 the column ends at 439. The last button has
        // no caption and command 0, and fills the rest of the column.
        const int heights[] = {50, 50, 50, 40, 40, 50, 157};
        const int commands[] = {40002, 40004, 40007, 40010, 40009, 40031, 0};
        for (int i = 0; i < 7; ++i)
            bar.addButton(new PushButton(i == 6 ? "" : "[key" + std::to_string(i) + "]", commands[i]),
                          heights[i]);
    }
};

// Packs a colour the way the fake window reports it, opaque with red highest: (1, 2, 3) becomes
// 0xFF010203.
std::uint32_t rgb(const scene::Colour& c) {
    return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

}  // namespace

TEST(PushButton, CaptionRule) {
    struct Case {
        std::size_t length;
        bool shown;
    } cases[] = {{0, true}, {49, true}, {50, false}, {200, false}};
    // 49 characters is the longest caption kept. From 50 on the whole text is replaced and not
    // cut, and the replacement is compared letter for letter.
    for (const Case& c : cases) {
        PushButton b(std::string(c.length, 'a'), 1);
        EXPECT_EQ(b.caption(), c.shown ? std::string(c.length, 'a') : "caption to long") << c.length;
    }
}

TEST(PushButton, CaptionReachesTheWindowOnlyOnceItExists) {
    FakeWindow window;
    IgnoredEvents events;
    window.create({"t", 10, 10, {}, {}, {}}, events);

    ButtonBar bar;
    bar.layout(333, 2, 120);
    // The test keeps the pointer after handing the button to the bar, to change its caption before
    // and after its window exists.
    auto* b = new PushButton("[a]", 7);
    bar.addButton(b, 45);
    b->setCaption("before");
    EXPECT_EQ(b->window(), nullptr);
    bar.createWindows(window);
    ASSERT_EQ(window.buttonCount(), 1);
    // The window is created with the caption held at that moment, so the earlier \"[a]\" never
    // gets there. From then on setCaption passes the text straight on.
    EXPECT_EQ(window.button(0).text, "before");
    b->setCaption("after");
    EXPECT_EQ(window.button(0).text, "after");
}

TEST(PushButton, MultiLineFromHeightOrLineFeed) {
    FakeWindow window;
    IgnoredEvents events;
    window.create({"t", 10, 10, {}, {}, {}}, events);
    ButtonBar bar;
    bar.layout(0, 0, 120);
    // Height alone decides for the first two: 45 is still a single line, 46 is not. The third is
    // just 20 high and becomes multi-line through its line feed.
    bar.addButton(new PushButton("one line", 1), 45);
    bar.addButton(new PushButton("tall", 2), 46);
    bar.addButton(new PushButton("two\nlines", 3), 20);
    bar.createWindows(window);
    EXPECT_FALSE(window.button(0).multiLine);
    EXPECT_TRUE(window.button(1).multiLine);
    EXPECT_TRUE(window.button(2).multiLine);
}

TEST(ButtonBar, ButtonsBeforeLayoutAreIgnoredAndUnknownSendersGiveNoCommand) {
    ButtonBar bar;
    bar.addButton(new PushButton("early", 5), 50);
    // Not kept for later either: after layout the count goes to 1, not 2.
    EXPECT_EQ(bar.count(), 0);
    bar.layout(333, 2, 120);
    bar.addButton(new PushButton("late", 6), 50);
    EXPECT_EQ(bar.count(), 1);
    // Two more than the button width. Added to the 332 of the play area this gives the client
    // width of 454 that the window is created with.
    EXPECT_EQ(bar.barWidth(), 122);
    // 0 also means \"no command\" to the window, so an unknown sender has the same effect as no
    // click.
    EXPECT_EQ(bar.commandFor(nullptr), 0);
    platform::fake::FakeButton stranger;
    EXPECT_EQ(bar.commandFor(&stranger), 0);
}

TEST(AppWindow, CreatesTheClientWithMenuAndButtonColumn) {
    Rig rig;
    ASSERT_TRUE(rig.app.create());
    EXPECT_EQ(rig.window.layout().clientWidth, 454);
    EXPECT_EQ(rig.window.layout().clientHeight, 440);
    EXPECT_EQ(rig.window.layout().title, "Kelvara Energy Saver");
    ASSERT_EQ(rig.window.layout().menu.size(), 7u);
    EXPECT_EQ(rig.window.layout().menu[5].text, " ");
    EXPECT_TRUE(rig.window.layout().menu[5].greyed);

    ASSERT_EQ(rig.window.buttonCount(), 7);
    // Each button starts where the one above ends, for example 152 + 40 = 192, with no gap between
    // them.
    const int ys[] = {2, 52, 102, 152, 192, 232, 282};
    const int hs[] = {50, 50, 50, 40, 40, 50, 157};
    for (int i = 0; i < 7; ++i) {
        auto& b = rig.window.button(i);
        EXPECT_EQ(b.x, 333);
        EXPECT_EQ(b.y, ys[i]);
        EXPECT_EQ(b.width, 120);
        EXPECT_EQ(b.height, hs[i]);
    }
    EXPECT_EQ(ys[6] + hs[6], 439);  // the column ends at the play area's last row
    // Size and menu are fixed once the window exists.
    rig.app.setImageSize(10, 10);
    // The width says nothing before the first present, since the frame buffer still has its
    // construction size until then.
    rig.app.present();
    EXPECT_EQ(rig.app.width(), 332);
}

TEST(AppWindow, OnlyTheLaterOfTwoCommandsInOnePumpIsTaken) {
    Rig rig;
    rig.app.create();
    // The menu command comes first and the click on button 1, which stands for 40004, second.
    // There is room for one pending command, so the second replaces the first.
    rig.window.queueCommand(40024);
    rig.window.queueButtonClick(1);
    rig.app.pumpMessages();
    EXPECT_EQ(rig.app.takeCommand(), 40004);
    // Taking a command clears it.
    EXPECT_EQ(rig.app.takeCommand(), 0);

    // The same with the order reversed: which one wins depends on the order of arrival and not on
    // whether it came from a button or the menu.
    rig.window.queueButtonClick(0);
    rig.window.queueCommand(40028);
    rig.app.pumpMessages();
    EXPECT_EQ(rig.app.takeCommand(), 40028);

    rig.window.queueButtonClick(6);  // the blank filler carries no command
    rig.app.pumpMessages();
    EXPECT_EQ(rig.app.takeCommand(), 0);
}

TEST(AppWindow, PresentReselectsOnlyWhenThePaletteChanges) {
    Rig rig;
    rig.app.present();  // no window yet: nothing at all
    EXPECT_EQ(rig.app.reselections(), 0);
    EXPECT_EQ(rig.app.width(), 16) << "the frame buffer keeps its construction size until shown";

    rig.app.create();
    rig.app.present();
    // The first present after create selects the palette even though nobody has set one: the
    // window starts with its own.
    EXPECT_EQ(rig.app.reselections(), 1);
    EXPECT_EQ(rig.app.width(), 332);
    EXPECT_EQ(rig.app.height(), 440);
    EXPECT_EQ(rig.window.colours()[0], 0xFFFFFFFFu) << "the own ramp starts white";
    EXPECT_EQ(rig.window.framesDrawn(), 1);
    EXPECT_EQ(rig.window.lastFrameX(), 0);
    EXPECT_EQ(rig.window.lastFrameY(), 0);

    scene::Palette other;
    other.setGradient(0, 256, 255, 0, 0, 0, 0, 255);
    // Setting the palette that is already selected, through its address, must not count as a
    // change.
    rig.app.setPalette(&rig.app.ownPalette());
    rig.app.present();
    EXPECT_EQ(rig.app.reselections(), 1) << "same palette: no reselection";

    rig.app.setPalette(&other);
    rig.app.present();
    // The second present in a row adds nothing; the count rises once for the new palette.
    rig.app.present();
    EXPECT_EQ(rig.app.reselections(), 2);
    EXPECT_EQ(rig.window.colours()[0], rgb(other[0]));

    // Rewrites entry 0 alone, in place. The pointer is unchanged, so present has to notice the
    // colours themselves.
    other.setGradient(0, 1, 1, 2, 3, 1, 2, 3);  // the same palette with new colours
    rig.app.present();
    EXPECT_EQ(rig.app.reselections(), 3);
    EXPECT_EQ(rig.window.colours()[0], 0xFF010203u);

    // The scene draws straight into the pixels; the paint shows them.
    rig.app.fill(7);
    rig.app.present();
    EXPECT_EQ(rig.window.lastFrame().front(), 7);
    // One byte per pixel with no padding between the rows.
    EXPECT_EQ(rig.window.lastFrame().size(), 332u * 440u);
}

TEST(AppWindow, PresentPaintsOnlyWhatChanged) {
    Rig rig;
    rig.app.create();
    rig.app.present();
    ASSERT_FALSE(rig.window.lastRepaintWasPart()) << "the first frame is painted whole";
    using Parts = std::vector<platform::ClientRect>;
    // The rows 0 to 400 give eleven pixels. Seven keep a part of their own and the eighth part
    // takes in all the rest, the rows 280 to 400, which makes it 121 high.
    std::vector<std::pair<int, int>> scattered;  // one pixel every 40 rows: more parts than allowed
    for (int y = 0; y < 440; y += 40) scattered.push_back({5, y});
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;  // pixels given a new index
        Parts parts;                               // none: nothing painted
    };
    // Parts are x, y, width and height. In the case of the close rows, the columns 10 to 40 and
    // the rows 20 to 30 give 31 by 11. The cases run on one window, each starting from the frame
    // the previous one presented.
    const Case cases[] = {
        {"an unchanged frame", {}, {}},
        {"one pixel", {{10, 20}}, {{10, 20, 1, 1}}},
        {"two far apart", {{5, 7}, {300, 400}}, {{5, 7, 1, 1}, {300, 400, 1, 1}}},
        {"the corners", {{0, 0}, {331, 439}}, {{0, 0, 1, 1}, {331, 439, 1, 1}}},
        {"a row end", {{331, 3}}, {{331, 3, 1, 1}}},
        {"rows close together share a part", {{10, 20}, {40, 30}, {25, 25}}, {{10, 20, 31, 11}}},
        {"scattered wider than the parts allowed",
         scattered,
         {{5, 0, 1, 1},
          {5, 40, 1, 1},
          {5, 80, 1, 1},
          {5, 120, 1, 1},
          {5, 160, 1, 1},
          {5, 200, 1, 1},
          {5, 240, 1, 1},
          {5, 280, 1, 121}}},
    };
    for (const Case& c : cases) {
        // Adding one always gives a different index, even from 255, where the byte wraps to 0. So
        // each listed pixel really differs from the frame last shown.
        for (auto [x, y] : c.changed) ++rig.app.row(y)[x];
        int repaints = rig.window.repaints();
        rig.app.present();
        if (c.parts.empty()) {
            // Without a difference there is no paint at all, not even an empty one.
            EXPECT_EQ(rig.window.repaints(), repaints) << c.what;
            continue;
        }
        ASSERT_EQ(rig.window.repaints(), repaints + 1) << c.what << ": all parts in one paint";
        ASSERT_TRUE(rig.window.lastRepaintWasPart()) << c.what;
        EXPECT_EQ(rig.window.lastParts(), c.parts) << c.what;
        // Compares the entire picture, so a changed pixel outside the painted parts would be found
        // here.
        EXPECT_EQ(rig.window.lastFrame(),
                  std::vector<std::uint8_t>(rig.app.pixels(), rig.app.pixels() + 332 * 440));
    }

    // New colours for the same pixels, and a new place for the frame, paint it whole.
    scene::Palette other;
    // The pixels stay the same, so comparing them would find nothing to paint; the new colours
    // have to force the whole frame.
    rig.app.setPalette(&other);
    rig.app.present();
    EXPECT_FALSE(rig.window.lastRepaintWasPart()) << "after a reselection";
    rig.app.onMaximizeRequest();
    rig.app.present();
    EXPECT_TRUE(rig.app.fullScreenActive());
    int repaints = rig.window.repaints();
    rig.app.present();
    EXPECT_EQ(rig.window.repaints(), repaints) << "full screen, nothing new";
    // A second request leaves full screen again, but just at the next present. The frame's place
    // in the window changes with it, so it is painted whole.
    rig.app.onMaximizeRequest();
    rig.app.present();
    EXPECT_FALSE(rig.window.lastRepaintWasPart()) << "back in the window";
}

TEST(AppWindow, AfterQuitPresentStillSwitchesPalettesButDoesNotPaint) {
    Rig rig;
    rig.app.create();
    rig.app.present();
    int repaints = rig.window.repaints();
    scene::Palette other;
    rig.app.setPalette(&other);
    rig.app.requestQuit();
    rig.app.present();
    EXPECT_TRUE(rig.app.quitRequested());
    // One selection from the first present and one for the new palette, which is still taken up
    // after the quit request.
    EXPECT_EQ(rig.app.reselections(), 2);
    EXPECT_EQ(rig.window.repaints(), repaints);
}

TEST(AppWindow, PointerPositionIsRelativeToThePlayArea) {
    Rig rig;
    game::MouseInput mouse;
    rig.app.setPointer(&mouse);
    rig.app.create();
    // The last two fields are the held state of the left and right button. It is read from each
    // event, a move included, and not put together from presses and releases.
    rig.app.onMouse({platform::MouseAction::Move, 40, 30, true, false});
    EXPECT_EQ(mouse.pointerX, 40);
    EXPECT_EQ(mouse.primaryHeld, 1);
    rig.app.onMouse({platform::MouseAction::LeftUp, 40, 30, false, false});
    EXPECT_EQ(mouse.primaryHeld, 0);
    rig.app.onMouse({platform::MouseAction::Move, 40, 30, true, true});  // two buttons: neither held
    EXPECT_EQ(mouse.primaryHeld, 0);
    EXPECT_EQ(mouse.secondaryHeld, 0);

    // In full screen the play area moves; the pointer follows its origin.
    rig.app.onMaximizeRequest();
    rig.app.present();
    // The play area and its buttons are 454 wide; centred in 640 that leaves (640 - 454) / 2 = 93
    // on the left.
    ASSERT_EQ(rig.app.imageOriginX(), 93);
    rig.app.onMouse({platform::MouseAction::Move, 100, 11, false, false});
    // 100 - 93 = 7 across and 11 - 1 = 10 down.
    EXPECT_EQ(mouse.pointerX, 7);
    EXPECT_EQ(mouse.pointerY, 10);
}

TEST(AppWindow, FullScreenSwitchesThroughTheGameMode) {
    Rig rig;
    rig.app.create();
    rig.app.present();
    int reselections = rig.app.reselections();

    rig.app.onMaximizeRequest();
    // The request is just noted. The display changes at the next present, so between the two
    // wanted and active differ.
    EXPECT_TRUE(rig.app.fullScreenWanted());
    EXPECT_FALSE(rig.app.fullScreenActive());
    rig.app.present();
    EXPECT_TRUE(rig.app.fullScreenActive());
    EXPECT_TRUE(rig.display.inGameMode());
    EXPECT_EQ(rig.app.reselections(), reselections + 1) << "a switch forces a reselection";
    auto p = rig.window.placements();
    ASSERT_GE(p.size(), 2u);
    // The frame around the client adds 6 to the width. 1024 + 6 covers the desktop before the mode
    // changes, and 640 + 6 fits the new mode afterwards; x is -3 so that the left border lies off
    // the screen.
    EXPECT_EQ(p[p.size() - 2].width, 1030);  // first over the whole desktop
    EXPECT_EQ(p.back().x, -3);
    EXPECT_EQ(p.back().width, 646);
    EXPECT_EQ(p.back().height, 486);
    // The 640 x 442 client centres the play area with its buttons: all move by (93, 1).
    EXPECT_EQ(rig.app.imageOriginX(), 93);
    EXPECT_EQ(rig.app.imageOriginY(), 1);
    EXPECT_EQ(rig.window.lastFrameX(), 93);
    EXPECT_EQ(rig.window.button(0).x, 333 + 93);
    EXPECT_EQ(rig.window.button(0).y, 2 + 1);

    // Leaving works the same way: still active until the next present, which also puts the window
    // and its buttons back.
    rig.app.onMaximizeRequest();  // leaving
    EXPECT_FALSE(rig.app.fullScreenWanted());
    EXPECT_TRUE(rig.app.fullScreenActive());
    rig.app.present();
    EXPECT_FALSE(rig.app.fullScreenActive());
    EXPECT_FALSE(rig.display.inGameMode());
    EXPECT_EQ(rig.window.placements().back().x, 10);
    EXPECT_EQ(rig.window.placements().back().y, 10);
    EXPECT_EQ(rig.window.placements().back().width, 460);
    EXPECT_EQ(rig.window.placements().back().height, 484);
    EXPECT_EQ(rig.window.button(0).x, 333);
    EXPECT_EQ(rig.app.imageOriginX(), 0);
}

TEST(AppWindow, FailedSwitchIsRetriedAtEveryPresentation) {
    Rig rig;
    rig.display.setSwitchWorks(false);
    rig.app.create();
    rig.app.onMaximizeRequest();
    rig.app.present();
    // One present may try more than one mode, so the test compares with this count and not with a
    // fixed number.
    int attempts = rig.display.changeAttempts();
    EXPECT_GT(attempts, 0);
    EXPECT_FALSE(rig.app.fullScreenActive());
    EXPECT_TRUE(rig.app.fullScreenWanted());
    EXPECT_EQ(rig.window.placements().back().width, 1030) << "left covering the desktop";
    rig.app.present();
    // The retry goes through the same attempts again, so a failure is not remembered as final.
    EXPECT_EQ(rig.display.changeAttempts(), 2 * attempts);

    rig.display.setSwitchWorks(true);
    rig.app.present();
    EXPECT_TRUE(rig.app.fullScreenActive());

    // Pending and asked again: back to windowed without any switch.
    Rig other;
    other.display.setSwitchWorks(false);
    other.app.create();
    other.app.onMaximizeRequest();
    other.app.present();
    // The switch never succeeded, so this second request withdraws the wish. The display is still
    // in its desktop mode, and present has nothing to change back.
    other.app.onMaximizeRequest();
    int before = other.display.changeAttempts();
    other.app.present();
    EXPECT_EQ(other.display.changeAttempts(), before);
    EXPECT_FALSE(other.app.fullScreenWanted());
}

TEST(AppWindow, RefusedListedModeFallsBackToTheWantedSizeAndDepth) {
    // A driver that lists the mode but refuses any request naming a refresh rate.
    struct Picky : FakeDisplay {
        std::vector<platform::DisplayMode> asked;
        // Records each request before deciding. Those it accepts go on to FakeDisplay, which is
        // what lets the switch really take place.
        bool change(const platform::DisplayMode& mode) override {
            asked.push_back(mode);
            if (mode.fields & platform::displayRefresh) return false;
            return FakeDisplay::change(mode);
        }
    };
    FakeWindow window;
    Picky display;
    // Built by hand because Rig holds a plain FakeDisplay.
    AppWindow app(window, display, "t");
    app.setImageSize(332, 440);
    app.create();
    app.onMaximizeRequest();
    app.present();
    EXPECT_TRUE(app.fullScreenActive());
    // First the listed mode with its refresh rate, then one more try without it. The second names
    // just depth, width and height, so no leftover field can have it refused again.
    ASSERT_EQ(display.asked.size(), 2u);
    EXPECT_EQ(display.asked[1].fields,
              platform::displayBitsPerPixel | platform::displayWidth | platform::displayHeight);
    EXPECT_EQ(display.asked[1].width, 640);
    EXPECT_EQ(display.asked[1].bitsPerPixel, 8);
}

// Unlike the player's own request, these three leave full screen at once: no present comes between
// the event and the checks. Closing is the one that also asks to quit.
TEST(AppWindow, DeactivationCloseAndMinimiseLeaveFullScreen) {
    for (int event = 0; event < 3; ++event) {
        Rig rig;
        rig.app.create();
        rig.app.onMaximizeRequest();
        rig.app.present();
        ASSERT_TRUE(rig.app.fullScreenActive());
        if (event == 0) rig.app.onDeactivate();
        if (event == 1) rig.app.onClose();
        if (event == 2) rig.app.onMinimize();
        EXPECT_FALSE(rig.app.fullScreenActive()) << event;
        EXPECT_FALSE(rig.app.fullScreenWanted()) << event;
        EXPECT_FALSE(rig.display.inGameMode()) << event;
        EXPECT_EQ(rig.app.quitRequested(), event == 1);
    }
}

TEST(AppWindow, RestoringAfterMinimiseInFullScreenReturnsToFullScreen) {
    Rig rig;
    rig.app.create();
    rig.app.onMaximizeRequest();
    rig.app.present();
    rig.app.onMinimize();
    // Minimising dropped the wish for full screen but remembered it. Restoring brings back the
    // wish alone; the switch itself again waits for present.
    rig.app.onRestore();
    EXPECT_TRUE(rig.app.fullScreenWanted());
    rig.app.present();
    EXPECT_TRUE(rig.app.fullScreenActive());

    // Minimised while windowed: restored windowed.
    rig.app.onMaximizeRequest();
    rig.app.present();
    rig.app.onMinimize();
    // Full screen was left by request before this minimise, so what the first round remembered
    // must not bring it back.
    rig.app.onRestore();
    EXPECT_FALSE(rig.app.fullScreenWanted());
}
