// The Qt backend headless (offscreen): the real window with its menu and buttons, relabelling in
// both languages, commands, painting through the palette, waiting for events, the key latch, full
// screen, and the dialog host running the info box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/cp1252.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/display_modes.h"
#include "platform/qt/frame_conversion.h"
#include "platform/qt/key_latch.h"
#include "platform/qt/main_window.h"
#include "platform/qt/quit_signals.h"
#include "scene/palette.h"
#include "shell/app_window.h"
#include "shell/info_box.h"
#include "text/relabeller.h"
#include "text/text_table.h"

using platform::qt::fromCp1252;
using platform::qt::toCp1252;

namespace {

// Checks the Qt backend with real widgets on Qt's offscreen platform. The environment registered
// here makes the one QApplication before the tests run; most tests then build a QtRig, which joins
// a MainWindow, its DisplayModes and an AppWindow. Input enters as Qt events, triggered actions or
// clicks, pumpMessages delivers what is queued, takeCommand reads the command that resulted, and
// present brings the frame to the window. Pictures are read back from grabs or from the window's
// backing store. Dialog tests run modal boxes and steer them by zero-delay timers started in
// onShown.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Has to come before the QApplication, whose constructor picks the platform plugin. The 1
        // replaces a value already set, so a desktop session's own choice does not count.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QApplication keeps using argc and argv for as long as it lives, so they are static and
        // not locals of SetUp.
        static int argc = 1;
        static char name[] = "shell_qt_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    // Runs after the last test, when the rigs are gone, and so does not leave the application to
    // static destruction.
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

// GoogleTest takes ownership of the environment. The variable exists so that the registration
// happens during static initialisation, before main runs the tests.
const auto* const environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Entry i of captions, commands and heights together describes button i, counted from the top. The
// last entry is the filler below the real buttons, with no caption and command 0.
const char* captions[] = {"[bgrp_gamerules]",
                          "[bgrp_comporules]",
                          "[bgrp_reg]",
                          "[bgrp_ovistawww]",
                          "[bgrp_clientwww]",
                          "[bgrp_send]",
                          ""};
const int commands[] = {40002, 40004, 40007, 40010, 40009, 40031, 0};
// Stacked from y 2, the heights add up to 437, so the filler ends at 439 in a client 440 high.
const int heights[] = {50, 50, 50, 40, 40, 50, 157};

// The game's window on the Qt backend, built as start-up builds it.
struct QtRig {
    platform::qt::MainWindow window;
    platform::qt::DisplayModes display{window};
    shell::AppWindow app{window, display, "Kelvara Energy Saver"};

    QtRig() {
        // The image covers columns 0 to 331 and the buttons columns 333 to 452, which leaves one
        // free column on each side of the buttons in a client 454 wide.
        app.setMenu(128);
        app.setImageSize(332, 440);
        app.buttonBar().layout(333, 2, 120);
        for (int i = 0; i < 7; ++i)
            app.buttonBar().addButton(new shell::PushButton(captions[i], commands[i]), heights[i]);
        // EXPECT and not ASSERT, since GoogleTest's fatal checks cannot be used in a constructor.
        // A failure is recorded and the test still goes on.
        EXPECT_TRUE(app.create());
        // Lets the events raised by creating the window run, so that a test starts with a settled
        // one.
        window.pumpMessages();
    }

    QMainWindow& frame() { return *window.widget(); }
    // Takes direct children of the central widget only, and the tests rely on their order matching
    // the tables above. The list is built anew at each call.
    std::vector<QPushButton*> buttons() {
        auto list =
            frame().centralWidget()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
        return {list.begin(), list.end()};
    }
    // The caption stands on a QLabel inside the button, not in the button's own text. An index
    // past the end throws from at().
    QString buttonText(int i) {
        return buttons().at(static_cast<std::size_t>(i))->findChild<QLabel*>()->text();
    }
    QList<QAction*> topActions() { return frame().menuBar()->actions(); }
};

// Looks one level down, in the drop-downs of the title bar, and compares the whole text, a
// mnemonic's '&' included. The first match wins; without one the result is null, which callers
// check.
QAction* actionWithCommandText(QtRig& rig, const QString& text) {
    for (QAction* top : rig.topActions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == text) return a;
    return nullptr;
}

// Black to white, with index 9 green.
void greyWithGreenAt9(scene::Palette& palette) {
    palette.setGradient(0, 256, 0, 0, 0, 255, 255, 255);
    // A single entry with equal ends is a plain colour. It is set after the ramp, which would
    // otherwise overwrite it. Entry 0 stays black, so a test can mark one pixel by writing 0 into
    // a field of 9.
    palette.setGradient(9, 1, 10, 200, 30, 10, 200, 30);
}

}  // namespace

TEST(QtWindow, ClientIsFixedAndButtonsStandInTheirPlaces) {
    QtRig rig;
    EXPECT_EQ(rig.frame().centralWidget()->size(), QSize(454, 440));
    EXPECT_EQ(rig.frame().minimumSize(), rig.frame().maximumSize()) << "not resizable";
    auto buttons = rig.buttons();
    ASSERT_EQ(buttons.size(), 7u);
    // The buttons follow each other without gaps, so y takes the values 2, 52, 102, 152, 192, 232
    // and 282.
    int y = 2;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(buttons[i]->geometry(), QRect(333, y, 120, heights[i])) << i;
        // A push button with the focus would react to Space, which is also one of the keys the
        // latch watches for the game.
        EXPECT_EQ(buttons[i]->focusPolicy(), Qt::NoFocus);
        // Nothing has been relabelled yet, so the raw text keys are on show.
        EXPECT_EQ(rig.buttonText(i), QString::fromLatin1(captions[i]));
        y += heights[i];
    }
    EXPECT_TRUE(buttons[0]->findChild<QLabel*>()->wordWrap()) << "50 pixels high: multi-line";
    EXPECT_FALSE(buttons[3]->findChild<QLabel*>()->wordWrap()) << "40 pixels high: one line";
    EXPECT_EQ(rig.frame().windowTitle(), "Kelvara Energy Saver");

    // A caption of 50 characters is not shown; this fixed text takes its place, compared letter
    // for letter.
    rig.app.buttonBar().setCaption(0, std::string(50, 'x'));
    EXPECT_EQ(rig.buttonText(0), "caption to long");
}

TEST(QtWindow, MenuAndButtonCommandsReachTheLoopAndTheLaterWins) {
    QtRig rig;
    QAction* quit = actionWithCommandText(rig, "[mnu_game_quit]");
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    rig.window.pumpMessages();
    EXPECT_EQ(rig.app.takeCommand(), 40024);

    // Two commands arrive before one is taken: the button's 40007 replaces the menu's 40024.
    quit->trigger();
    rig.buttons()[2]->click();
    rig.window.pumpMessages();
    EXPECT_EQ(rig.app.takeCommand(), 40007);

    // The same the other way round, and without a pump in between: clicks and triggers deliver
    // their command at once.
    rig.buttons()[1]->click();
    quit->trigger();
    EXPECT_EQ(rig.app.takeCommand(), 40024);

    // The filler carries command 0 and the 40024 before it has been taken, so nothing is waiting.
    rig.buttons()[6]->click();
    EXPECT_EQ(rig.app.takeCommand(), 0);
}

// The captions share one size, each fits its face with room to the edge in both languages, and
// the blank filler is styled as a panel of its own.
TEST(QtWindow, ButtonCaptionsShareOneSizeAndFitTheirFaces) {
    QtRig rig;
    text::TextTable table;
    text::Relabeller relabeller;
    relabeller.attachWindow(rig.app.menuBar());
    relabeller.setButtonBar(&rig.app.buttonBar());
    for (bool english : {true, false}) {
        if (english)
            table.loadEnglish();
        else
            table.loadSwedish();
        relabeller.relabel(table);
        auto buttons = rig.buttons();
        ASSERT_EQ(buttons.size(), 7u);
        // The first button's size is the measure for the other five captions. It is read again for
        // each language, so the size itself may differ between the two.
        const int pixels = buttons[0]->findChild<QLabel*>()->font().pixelSize();
        for (int i = 0; i < 6; ++i) {
            auto* label = buttons[static_cast<std::size_t>(i)]->findChild<QLabel*>();
            EXPECT_EQ(label->font().pixelSize(), pixels) << label->text().toStdString();
            QFontMetrics metrics(label->font());
            // A wrapping label can break at spaces, so only its single words must fit. A label of
            // one line has to fit whole. Line feeds in the caption break in both cases and are
            // split off first.
            for (const QString& line : label->text().split('\n'))
                for (const QString& part : label->wordWrap() ? line.split(' ') : QStringList{line})
                    EXPECT_LE(metrics.horizontalAdvance(part), label->width()) << part.toStdString();
            EXPECT_GE(label->x(), 6) << "room to the left edge";
            // right() is the last column inside the rectangle: on a face 120 wide it may be 114 at
            // most, which leaves five free columns.
            EXPECT_LE(label->geometry().right(), buttons[static_cast<std::size_t>(i)]->width() - 6);
            EXPECT_FALSE(buttons[static_cast<std::size_t>(i)]->property("filler").toBool());
        }
        // A button without this property reads as false, so the check on the six real ones holds
        // whether it is unset or set to false.
        EXPECT_TRUE(buttons[6]->property("filler").toBool());
        EXPECT_FALSE(buttons[0]->styleSheet().isEmpty());
    }
}

TEST(QtWindow, RelabellingInBothLanguagesKeepsSpacerFillerAndKeys) {
    QtRig rig;
    text::TextTable table;
    text::Relabeller relabeller;
    relabeller.attachWindow(rig.app.menuBar());
    relabeller.setButtonBar(&rig.app.buttonBar());

    // The titles carry a mnemonic each (Alt and the letter open them), one letter per title.
    auto checkMnemonics = [&] {
        QString letters;
        for (QAction* a : rig.topActions()) {
            qsizetype at = a->text().indexOf('&');
            // The title made of one space is the spacer between the menus. It has no mnemonic, so
            // it must be passed over before the check for one.
            if (a->text() == " ") continue;
            // A failure here leaves the lambda, not the test, and keeps the index below from being
            // worked out from -1.
            ASSERT_GE(at, 0) << a->text().toStdString();
            QChar c = a->text()[at + 1].toLower();
            EXPECT_FALSE(letters.contains(c)) << a->text().toStdString();
            letters.append(c);
        }
    };
    // text() returns a copy, so removing the '&' from it leaves the action's mnemonic in place.
    // The table's texts are compared without one.
    auto shown = [](QAction* a) { return a->text().remove('&'); };

    table.loadSwedish();
    relabeller.relabel(table);
    checkMnemonics();
    QString swedishGame = shown(rig.topActions()[0]);
    EXPECT_EQ(swedishGame, fromCp1252(table.lookup("[mnu_game]")));

    table.loadEnglish();
    relabeller.relabel(table);
    relabeller.relabel(table);  // relabelling twice changes nothing
    checkMnemonics();
    auto top = rig.topActions();
    ASSERT_EQ(top.size(), 7);
    EXPECT_EQ(shown(top[0]), fromCp1252(table.lookup("[mnu_game]")));
    EXPECT_NE(top[0]->text(), swedishGame);
    EXPECT_EQ(top[5]->text(), " ");
    EXPECT_FALSE(top[5]->isEnabled());
    EXPECT_EQ(shown(top[0]->menu()->actions()[3]), fromCp1252(table.lookup("[mnu_game_quit]")));
    // After three passes the saved texts are still keys. That is what lets a change of language
    // start from the key and not from the label of the language before.
    EXPECT_EQ(relabeller.savedMenuTexts().front(), "[mnu_game]");
    // Seven titles and 33 entries below them, 40 texts in all.
    EXPECT_EQ(relabeller.savedMenuTexts().size(), 7u + 4 + 3 + 5 + 10 + 9 + 2);
    EXPECT_EQ(relabeller.savedButtonCaptions().size(), 6u) << "the filler is not relabelled";
    EXPECT_EQ(relabeller.savedButtonCaptions()[0], "[bgrp_gamerules]");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rig.buttonText(i), fromCp1252(table.lookup(captions[i]))) << i;
    EXPECT_EQ(rig.buttonText(6), "");
    EXPECT_TRUE(rig.buttonText(1).contains('\n')) << "multi-line caption keeps its line feed";

    // A relabelled item still sends its command.
    QAction* quit = actionWithCommandText(rig, fromCp1252(table.lookup("[mnu_game_quit]")));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_EQ(rig.app.takeCommand(), 40024);
}

TEST(QtWindow, PaintsTheFrameThroughThePalette) {
    QtRig rig;
    scene::Palette palette;
    greyWithGreenAt9(palette);
    rig.app.setPalette(&palette);
    rig.app.present();  // the first presentation builds the frame buffer
    // Drawing has to wait for the first presentation above, as there is no frame buffer to draw
    // into before it.
    rig.app.fill(9);
    rig.app.row(100)[50] = 0;
    rig.app.present();
    QImage shot = rig.frame().centralWidget()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(10, 200, 30));
    // Column 331 and row 439 are the last of the image; column 332 already belongs to the gap.
    EXPECT_EQ(QColor(shot.pixel(331, 439)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(shot.pixel(50, 100)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(332, 439)), QColor(Qt::black)) << "the gap beside the buttons";
}

TEST(QtWindow, AChangedFramePaintsOnlyItsChangesIntoTheWindowsSurface) {
    QtRig rig;
    scene::Palette palette;
    greyWithGreenAt9(palette);
    rig.app.setPalette(&palette);
    rig.app.present();
    rig.app.fill(9);
    rig.app.present();
    // The test looks at the window's own surface because a grab would draw the whole widget afresh
    // and hide which pixels a paint had touched.
    auto* surface = dynamic_cast<QImage*>(rig.frame().backingStore()->paintDevice());
    ASSERT_NE(surface, nullptr) << "the offscreen platform paints into an image";
    // The backing store covers the whole frame, menu bar included, so positions in the client are
    // moved by this offset before a pixel is read or set.
    QPoint at = rig.frame().centralWidget()->mapTo(&rig.frame(), QPoint(0, 0));
    auto pixel = [&](int x, int y) { return QColor(surface->pixel(at.x() + x, at.y() + y)); };
    ASSERT_EQ(pixel(50, 100), QColor(10, 200, 30));

    // A mark far from the change survives: the unchanged pixels are not painted again.
    surface->setPixel(at.x() + 300, at.y() + 400, qRgb(255, 0, 0));
    rig.app.row(100)[50] = 0;
    rig.app.present();
    EXPECT_EQ(pixel(50, 100), QColor(0, 0, 0)) << "the change reached the surface";
    EXPECT_EQ(pixel(51, 100), QColor(10, 200, 30));
    EXPECT_EQ(pixel(300, 400), QColor(255, 0, 0));
    // paints() counts paints, so an equal count after present shows that no paint took place,
    // which the pixels alone could not tell.
    int paints = rig.app.paints();
    rig.app.present();
    EXPECT_EQ(rig.app.paints(), paints) << "an unchanged frame is not painted";

    // Two changes far apart are painted in one paint, and what lies between them is left alone.
    surface->setPixel(at.x() + 150, at.y() + 200, qRgb(255, 0, 0));
    // The red mark at 150, 200 lies inside the rectangle that spans both changes, 40 to 250 across
    // and 120 to 300 down. It survives only if the paint covers two separate areas and not the box
    // around them.
    rig.app.row(120)[40] = 0;
    rig.app.row(300)[250] = 0;
    rig.app.present();
    EXPECT_EQ(rig.app.paints(), paints + 1);
    EXPECT_EQ(pixel(40, 120), QColor(0, 0, 0));
    EXPECT_EQ(pixel(250, 300), QColor(0, 0, 0));
    EXPECT_EQ(pixel(150, 200), QColor(255, 0, 0));
}

TEST(FrameConversion, MatchesAPlainLookupAtEveryScaleAndWidth) {
    std::array<std::uint32_t, 256> table{};
    // Each index gets an opaque colour of its own, so a wrong lookup shows as a wrong pixel. Index
    // 2, for example, gives 0xFF02060E.
    for (std::uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | (i * 0x010307u);
    for (int scale : {1, 2, 3, 4}) {
        // The small widths lie on both sides of four and eight, which catches a conversion that
        // works in groups of pixels and gets the remainder wrong. 332 is the width of the play
        // area.
        for (int width : {1, 3, 4, 7, 8, 9, 13, 332}) {
            // Source and target rows are both longer than the picture. Using the row width where
            // the pitch belongs would slant the result, and writing past the row's end would hit
            // the filled padding.
            const int height = 3, pitch = width + 5, stride = width * scale + 3;
            std::vector<std::uint8_t> src(static_cast<std::size_t>(pitch * height));
            for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + 11);
            std::vector<std::uint32_t> dst(static_cast<std::size_t>(stride * height * scale), 0xDEADBEEF);
            // The target stride is passed in bytes, hence the 4 for 32-bit pixels; the test itself
            // counts it in pixels.
            platform::qt::convertFrame(src.data(), pitch, width, height, dst.data(), stride * 4, scale,
                                       table.data());
            for (int y = 0; y < height * scale; ++y)
                for (int x = 0; x < stride; ++x) {
                    // Works back from the target pixel to its source by whole division. At scale
                    // 3, target 7, 4 comes from source 2, 1, which for width 4 and pitch 9 is byte
                    // 11. Past the picture the fill value must still stand.
                    std::uint32_t want =
                        x < width * scale
                            ? table[src[static_cast<std::size_t>((y / scale) * pitch + x / scale)]]
                            : 0xDEADBEEF;
                    ASSERT_EQ(dst[static_cast<std::size_t>(y * stride + x)], want)
                        << "scale " << scale << " width " << width << " at " << x << "," << y;
                }
        }
    }
}

TEST(QtWindow, FullScreenEnlargesAndCentresTheContent) {
    QtRig rig;
    rig.app.present();
    // The request only notes the wish. The next present switches the mode, the pump delivers the
    // resize, and the present after it lays out the content for the new size.
    rig.app.onMaximizeRequest();
    rig.app.present();
    rig.window.pumpMessages();
    rig.app.present();
    ASSERT_TRUE(rig.window.inFullScreen());
    EXPECT_TRUE(rig.app.fullScreenActive());
    QSize area = rig.frame().centralWidget()->size();
    int k = rig.window.scale();
    // The largest whole factor at which the client fits both ways, but at least 1. An area of 1920
    // by 1080 allows 4 across and 2 down, so the factor is 2.
    EXPECT_EQ(k, std::max(1, std::min(area.width() / 454, area.height() / 440)));
    EXPECT_EQ(rig.window.clientWidth(), area.width() / k);
    // Play area and buttons move together to the centre.
    int x = (rig.window.clientWidth() - 454) / 2;
    EXPECT_EQ(rig.app.imageOriginX(), x);
    // Origins are in game pixels and widget geometry in screen pixels. With 1920 across at factor
    // 2 the client is 960 wide, x is 253, and the button starts at (253 + 333) * 2 = 1172. Half of
    // what the division leaves over goes to the left.
    EXPECT_EQ(rig.buttons()[0]->geometry().topLeft().x(), (x + 333) * k + (area.width() % k) / 2);
    EXPECT_TRUE(rig.frame().menuBar()->isVisible());

    // The same request switches back, and again takes effect at the next present.
    rig.app.onMaximizeRequest();
    rig.app.present();
    rig.window.pumpMessages();
    EXPECT_FALSE(rig.window.inFullScreen());
    EXPECT_EQ(rig.frame().centralWidget()->size(), QSize(454, 440));
    rig.app.present();
    EXPECT_EQ(rig.buttons()[0]->geometry(), QRect(333, 2, 120, 50));
}

TEST(QtWindow, AWholeFactorEnlargesPictureButtonsAndMenuWithSharpPixels) {
    QtRig rig;
    scene::Palette palette;
    palette.setGradient(0, 256, 0, 0, 0, 255, 255, 255);
    rig.app.setPalette(&palette);
    rig.app.present();
    // Neighbouring pixels get different palette indices, so smoothing or a shift by one pixel
    // would change the colours compared below.
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 332; ++x) rig.app.row(y)[x] = static_cast<std::uint8_t>(x + y);
    // QFontInfo tells the size really in use; QFont::pixelSize is -1 for a font set in points.
    const int menuFont = QFontInfo(rig.frame().menuBar()->font()).pixelSize();

    rig.window.setScale(2);
    rig.app.present();
    EXPECT_EQ(rig.frame().centralWidget()->size(), QSize(908, 880));
    EXPECT_EQ(rig.window.clientWidth(), 454) << "the game keeps its own pixels";
    // Position and size are both doubled: 333, 2, 120 and 50 become 666, 4, 240 and 100.
    EXPECT_EQ(rig.buttons()[0]->geometry(), QRect(666, 4, 240, 100));
    EXPECT_EQ(QFontInfo(rig.frame().menuBar()->font()).pixelSize(), 2 * menuFont);
    EXPECT_EQ(QFontInfo(rig.topActions()[0]->menu()->font()).pixelSize(), 2 * menuFont);
    QImage shot = rig.frame().centralWidget()->grab().toImage();
    // One game pixel fills a block of two by two. The loop compares the block's first and last
    // pixel with the palette colour; for 331, 439 these are 662, 878 and 663, 879.
    for (auto [x, y] : {std::pair{0, 0}, {17, 3}, {331, 439}, {200, 100}})
        for (int d : {0, 1}) {
            const auto& c = palette[rig.app.row(y)[x]];
            EXPECT_EQ(QColor(shot.pixel(2 * x + d, 2 * y + d)), QColor(c.r, c.g, c.b)) << x << "," << y;
        }

    // The window as shown, at its factor.
    const std::string path = testing::TempDir() + "qt_window_shot.png";
    std::string error;
    ASSERT_TRUE(rig.window.saveClientPicture(path, error)) << error;
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(908, 880));
    std::remove(path.c_str());

    // Going back to factor 1 must restore the exact starting geometry, with nothing left over from
    // the doubling.
    rig.window.setScale(1);
    rig.app.present();
    EXPECT_EQ(rig.frame().centralWidget()->size(), QSize(454, 440));
    EXPECT_EQ(rig.buttons()[0]->geometry(), QRect(333, 2, 120, 50));
    EXPECT_GE(rig.window.largestScale(), 1);
}

TEST(QtWindow, AWindowMadeLargerFromOutsideCentresTheContentOnBlack) {
    struct Case {
        int factor, extraWidth, extraHeight;
    };
    // The second case has odd extras, so the area does not divide evenly by the factor and the
    // leftover pixel has to be handled as well.
    for (Case c : {Case{1, 200, 150}, Case{2, 101, 71}}) {
        SCOPED_TRACE(c.factor);
        QtRig rig;
        scene::Palette palette;
        greyWithGreenAt9(palette);
        rig.app.setPalette(&palette);
        rig.window.setScale(c.factor);
        rig.window.pumpMessages();
        rig.app.present();
        rig.app.fill(9);
        rig.app.present();
        const int k = c.factor;
        const QSize fitting(454 * k, 440 * k);
        ASSERT_EQ(rig.frame().centralWidget()->size(), fitting);

        // What a window manager that ignores the size hints, or an X client without one, does:
        // the native window is resized past the widget's own limits.
        QWindow* native = rig.frame().windowHandle();
        // The central widget takes up the whole growth of the frame, as the check on its size
        // below confirms.
        native->resize(native->size() + QSize(c.extraWidth, c.extraHeight));
        // Qt's own event processing is used here because the window's pump would take it back to
        // its factor's size, as the end of the test shows.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 0);
        QSize area = rig.frame().centralWidget()->size();
        ASSERT_EQ(area, fitting + QSize(c.extraWidth, c.extraHeight));
        rig.app.present();
        const int x = (area.width() / k - 454) / 2, y = (area.height() / k - 440) / 2;
        // Centre in game pixels first, then convert to screen pixels. For the second case the area
        // is 1009 by 951, so the client is 504 by 475, the origin is 25, 17, and the picture's
        // corner falls on 50, 34.
        const QPoint at((area.width() % k) / 2 + x * k, (area.height() % k) / 2 + y * k);
        EXPECT_EQ(QPoint(rig.app.imageOriginX(), rig.app.imageOriginY()), QPoint(x, y));
        EXPECT_EQ(rig.buttons()[0]->geometry(), QRect(at + QPoint(333 * k, 2 * k), QSize(120 * k, 50 * k)));
        QImage shot = rig.frame().centralWidget()->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(at)), QColor(10, 200, 30)) << "the play area's corner";
        EXPECT_EQ(QColor(shot.pixel(at + QPoint(332 * k - 1, 440 * k - 1))), QColor(10, 200, 30));
        // The window's two outer corners and the pixel diagonally next to the play area must be
        // black, so the green may not spill over its edge.
        for (QPoint p : {QPoint(0, 0), at - QPoint(1, 1), QPoint(area.width() - 1, area.height() - 1)})
            EXPECT_EQ(QColor(shot.pixel(p)), QColor(Qt::black))
                << "the surround at " << p.x() << "," << p.y();

        // Without a window manager the window then goes back to its factor's size.
        rig.window.pumpMessages();
        rig.window.pumpMessages();
        rig.app.present();
        EXPECT_EQ(rig.frame().centralWidget()->size(), fitting);
        EXPECT_EQ(QPoint(rig.app.imageOriginX(), rig.app.imageOriginY()), QPoint(0, 0));
        EXPECT_EQ(rig.buttons()[0]->geometry(), QRect(333 * k, 2 * k, 120 * k, 50 * k));
    }
}

TEST(QtWindow, CheckMarksAndTheMaximiseButtonsCommand) {
    QtRig rig;
    platform::Menu* game = rig.window.menuBar()->submenu(0);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->setItemChecked(2, true));
    // Index 2 is the same entry through the platform menu and through Qt's list of actions, so a
    // change made on one side can be checked on the other.
    QAction* pause = rig.topActions()[0]->menu()->actions()[2];
    EXPECT_TRUE(pause->isCheckable());
    EXPECT_TRUE(pause->isChecked());
    game->setItemText(2, "Pause (P)");
    EXPECT_TRUE(pause->isChecked()) << "relabelling keeps the mark";
    // An index past the last entry is refused with false.
    EXPECT_FALSE(game->setItemChecked(99, true));

    // An open popup is what holds the game still while the player chooses.
    EXPECT_FALSE(rig.window.menuOpen());
    QMenu* popup = rig.topActions()[0]->menu();
    // popup() returns at once where exec() would wait for a choice, so the test can ask about the
    // open menu and close it itself.
    popup->popup(QPoint(0, 0));
    EXPECT_TRUE(rig.window.menuOpen());
    popup->close();
    EXPECT_FALSE(rig.window.menuOpen());

    // Maximising asks for the command instead of maximising the window.
    rig.window.setMaximizeCommand(40057);
    rig.frame().setWindowState(Qt::WindowMaximized);
    rig.window.pumpMessages();
    // The state change came in as a command like those of the menu, and the window is not left
    // maximised.
    EXPECT_EQ(rig.app.takeCommand(), 40057);
    EXPECT_FALSE(rig.frame().windowState() & Qt::WindowMaximized);
}

TEST(QtWindow, MinimisedInFullScreenComesBackInFullScreen) {
    QtRig rig;
    rig.app.present();
    rig.app.onMaximizeRequest();
    rig.app.present();
    ASSERT_TRUE(rig.window.inFullScreen());
    // Adding the flag to the present state keeps the full screen flag, as when a window manager
    // minimises a full screen window.
    rig.frame().setWindowState(rig.frame().windowState() | Qt::WindowMinimized);
    EXPECT_FALSE(rig.app.fullScreenActive());
    EXPECT_FALSE(rig.window.inFullScreen());
    EXPECT_TRUE(rig.frame().isMinimized()) << "leaving full screen keeps the window minimised";
    rig.frame().setWindowState(Qt::WindowNoState);
    // Leaving by minimising ends the active mode but not the wish for it, and the next present
    // acts on that wish.
    EXPECT_TRUE(rig.app.fullScreenWanted());
    rig.app.present();
    EXPECT_TRUE(rig.window.inFullScreen());

    // The window manager's maximise asks for the same toggle and never maximises.
    rig.app.onMaximizeRequest();
    // Leaves full screen first, so that the maximise that follows has to turn the wish on again.
    rig.app.present();
    rig.frame().setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(rig.frame().isMaximized());
    EXPECT_TRUE(rig.app.fullScreenWanted());
}

TEST(QtKeyLatch, HeldOrPressedSinceTheLastQuery) {
    QtRig rig;
    platform::qt::KeyLatch keys;
    keys.setMainWindow(&rig.window);
    QWindow* target = rig.frame().windowHandle();
    ASSERT_NE(target, nullptr);
    // sendEvent delivers before it returns, so a query right after it needs no pump.
    auto send = [&](QEvent::Type type, int key, bool repeat = false) {
        QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(target, &e);
    };
    using platform::Key;

    EXPECT_FALSE(keys.query(Key::Right));
    send(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(keys.query(Key::Right));
    // The first query used up the press itself; this one is true because no release has come yet.
    EXPECT_TRUE(keys.query(Key::Right)) << "still held";
    send(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_FALSE(keys.query(Key::Right));

    // A tap between two queries counts once.
    send(QEvent::KeyPress, Qt::Key_Space);
    send(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(keys.query(Key::Space));
    EXPECT_FALSE(keys.query(Key::Space));

    // Auto-repeat is no new press.
    send(QEvent::KeyPress, Qt::Key_Up);
    EXPECT_TRUE(keys.query(Key::Up));
    // Qt reports a held key as pairs of release and press marked as repeats. Counting the repeated
    // press would make the query after the real release answer true.
    send(QEvent::KeyRelease, Qt::Key_Up, true);
    send(QEvent::KeyPress, Qt::Key_Up, true);
    send(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_FALSE(keys.query(Key::Up));

    // The keypad's Enter is Return; other keys are not watched.
    send(QEvent::KeyPress, Qt::Key_Enter);
    EXPECT_TRUE(keys.query(Key::Return));
    send(QEvent::KeyRelease, Qt::Key_Enter);
    // A key outside the watched set must not show up under another key's name.
    send(QEvent::KeyPress, Qt::Key_A);
    for (Key k : {Key::Left, Key::Down, Key::F1}) EXPECT_FALSE(keys.query(k));
}

TEST(QtWindow, AWaitEndsWhenSomethingArrivesAndLeavesItToThePump) {
    QtRig rig;
    platform::qt::KeyLatch keys;
    keys.setMainWindow(&rig.window);
    // Empties the queue so that no leftover event can end the wait below. The limit of 100 rounds
    // keeps the loop finite if events go on arriving.
    for (int i = 0; i < 100 && rig.window.pumpMessages(); ++i) {
    }
    using Clock = std::chrono::steady_clock;
    auto waitLong = [&] {
        const auto start = Clock::now();
        // The limit is ten seconds and callers accept less than five, so a wait that merely ran
        // out cannot pass even on a slow machine.
        EXPECT_TRUE(rig.window.waitForEvents(10000));
        return Clock::now() - start;
    };

    // A key press: the wait ends long before its limit, and only the pump hands the key over.
    QCoreApplication::postEvent(rig.frame().windowHandle(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
    EXPECT_LT(waitLong(), std::chrono::seconds(5));
    // The key was posted, not sent, so it is still queued: waiting must notice it without
    // delivering it.
    EXPECT_FALSE(keys.query(platform::Key::Space));
    EXPECT_TRUE(rig.window.pumpMessages());
    EXPECT_TRUE(keys.query(platform::Key::Space));

    // A quit signal wakes it too, and is handled at the pump.
    int quits = 0;
    platform::qt::QuitSignals quit([&] { ++quits; });
    ASSERT_TRUE(quit.installed());
    // raise returns after the signal handler has run. The callback still waits, as the count of 0
    // after the wait shows, until the pump calls it.
    std::raise(SIGTERM);
    EXPECT_LT(waitLong(), std::chrono::seconds(5));
    EXPECT_EQ(quits, 0);
    rig.window.pumpMessages();
    EXPECT_EQ(quits, 1);
}

TEST(QtKeyLatch, KeysTypedIntoADialogAreNoPlayButF1Counts) {
    QtRig rig;
    platform::qt::KeyLatch keys;
    keys.setMainWindow(&rig.window);
    QWidget dialog;
    // The widget has no native window until it is shown, and the events below are sent to that
    // window.
    dialog.show();
    QWindow* other = dialog.windowHandle();
    ASSERT_NE(other, nullptr);
    auto send = [](QWindow* to, QEvent::Type type, int key) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &e);
    };
    using platform::Key;

    // Press and release both go to the dialog. In the game's window such a tap would be kept for
    // the next query; here that may hold for F1 alone.
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Left, Qt::Key_F1}) {
        send(other, QEvent::KeyPress, key);
        send(other, QEvent::KeyRelease, key);
    }
    for (Key k : {Key::Space, Key::Return, Key::Left}) EXPECT_FALSE(keys.query(k));
    EXPECT_TRUE(keys.query(Key::F1));

    // A key held down in the game's window and let go in a dialog is up again.
    send(rig.frame().windowHandle(), QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(keys.query(Key::Right));
    // A release has to count whichever window gets it, or the key would seem held for good.
    send(other, QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_FALSE(keys.query(Key::Right));
}

TEST(QtKeyLatch, ForegroundIsTheGameWindowOnly) {
    platform::qt::KeyLatch keys;
    EXPECT_FALSE(keys.isForeground()) << "no window yet";
    QtRig rig;
    keys.setMainWindow(&rig.window);
    rig.frame().activateWindow();
    // Sets the active window through Qt itself, so the answer does not depend on a window manager.
    QApplication::setActiveWindow(&rig.frame());
    rig.window.pumpMessages();
    EXPECT_TRUE(keys.isForeground());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(keys.isForeground());
}

TEST(QtDialogHost, InfoBoxFromItsTemplate) {
    QtRig rig;
    text::TextTable table;
    table.loadEnglish();
    platform::qt::DialogHost host(&rig.window);
    int repaints = 0;
    host.setOwnerRepaint([&] { ++repaints; });

    // The bytes are Windows-1252, the encoding of the game's texts; the title checked below is the
    // same word in Unicode.
    std::optional<std::string> head = "Rules \xe5\xe4\xf6";
    std::optional<std::string> body = "Line one\r\nLine two";
    shell::InfoBox box(head, body, table);
    bool checked = false;
    host.onShown = [&](QWidget* dialog) {
        // run() blocks in an event loop of its own, so the checks are queued for that loop. With
        // the dialog as context the timer is dropped if the dialog is destroyed first. The pointer
        // is captured by value, since the parameter is gone when the timer fires.
        QTimer::singleShot(0, dialog, [&, dialog] {
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Rules åäö"));
            auto* text = dialog->findChild<QPlainTextEdit*>("control1007");
            ASSERT_NE(text, nullptr);
            // The carriage returns are gone from the shown text; each pair of line end bytes
            // counts as one line break.
            EXPECT_EQ(text->toPlainText(), "Line one\nLine two");
            EXPECT_TRUE(text->isReadOnly());
            auto* ok = dialog->findChild<QPushButton*>("control1");
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), fromCp1252(table.lookup("[ok]")));
            EXPECT_TRUE(ok->isDefault());
            // Template units through the dialog font: 217 x 108 units.
            auto u = platform::qt::DialogHost::baseUnits(dialog->font());
            // Template units are quarters of the font's base width and eighths of its base height,
            // cut to whole pixels. A base of 6 by 13 would make the dialog 325 by 175.
            EXPECT_EQ(dialog->size(), QSize(217 * u.x / 4, 108 * u.y / 8));
            EXPECT_EQ(ok->geometry(), QRect(83 * u.x / 4, 89 * u.y / 8, 50 * u.x / 4, 14 * u.y / 8));

            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &escape);
            EXPECT_TRUE(dialog->isVisible()) << "Escape does not close the info box";
            // Proves after run() that the queued checks were reached; without it a dialog that
            // ended early would pass unnoticed.
            checked = true;
            ok->click();
        });
    };
    EXPECT_EQ(host.run(shell::infoBoxTemplate(), box), 0);
    EXPECT_TRUE(checked);
    // The box takes the texts out of the caller's optionals, so both are empty afterwards.
    EXPECT_FALSE(head);
    EXPECT_FALSE(body);
    EXPECT_GE(repaints, 1) << "the play area is painted again once the box is gone";
}

TEST(QtDialogHost, DialogsGrowWithTheWindowsFactor) {
    QtRig rig;
    text::TextTable table;
    table.loadEnglish();
    platform::qt::DialogHost host(&rig.window);
    QSize sizes[2];
    for (int factor : {1, 2}) {
        rig.window.setScale(factor);
        std::optional<std::string> head = "Rules", body = "Text";
        shell::InfoBox box(head, body, table);
        host.onShown = [&](QWidget* dialog) {
            QTimer::singleShot(0, dialog, [&, dialog] {
                // Eight points at factor 1 and sixteen at factor 2. The layout follows from the
                // font, so the box grows with it.
                EXPECT_EQ(dialog->font().pointSize(), 8 * factor);
                sizes[factor - 1] = dialog->size();
                dialog->findChild<QPushButton*>("control1")->click();
            });
        };
        host.run(shell::infoBoxTemplate(), box);
    }
    // A font's letters do not grow quite in proportion: twice the font makes nearly twice the box.
    EXPECT_GE(sizes[1].width() * 4, sizes[0].width() * 7);
    // Whole numbers for a growth of at least 1.75: a box 160 high has to reach 280.
    EXPECT_GE(sizes[1].height() * 4, sizes[0].height() * 7);
}

TEST(QtDialogHost, AQuitFromOutsideEndsTheOpenDialogsAndClosesTheWindow) {
    QtRig rig;
    text::TextTable table;
    table.loadEnglish();
    platform::qt::DialogHost host(&rig.window);
    // The rules box answers neither Escape nor its close box; a message box stands over it.
    std::optional<std::string> head = "Rules", body = "Text";
    shell::InfoBox box(head, body, table);
    int shown = 0;
    host.onShown = [&](QWidget* dialog) {
        // onShown is called for both boxes. The first call opens the message box from inside the
        // rules box's loop, which nests a second modal loop; the second call asks the window to
        // close over the two of them.
        if (++shown == 1) {
            QTimer::singleShot(0, dialog,
                               [&] { host.messageBox("Over it", "Box", platform::MessageButtons::Ok, {}); });
            return;
        }
        QTimer::singleShot(0, dialog, [&] { rig.window.closeOverDialogs(); });
    };
    // The same box answers 0 when its OK button is clicked, so -1 tells the two endings apart.
    EXPECT_EQ(host.run(shell::infoBoxTemplate(), box), -1) << "ended without an answer";
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    rig.window.pumpMessages();
    EXPECT_TRUE(rig.app.quitRequested());
}

TEST(QtDialogHost, MessageBoxUsesTheGivenButtonTexts) {
    platform::qt::DialogHost host;
    // The texts stand in the order OK, Cancel, Yes, No, and the last two must appear on a yes and
    // no box instead of Qt's own.
    platform::MessageTexts texts{"OK", "Avbryt", "Ja", "Nej"};
    host.onShown = [](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [dialog] {
            QStringList labels;
            for (auto* b : dialog->findChildren<QPushButton*>()) labels << b->text();
            EXPECT_TRUE(labels.contains("Ja"));
            EXPECT_TRUE(labels.contains("Nej"));
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->text() == "Nej") b->click();
        });
    };
    EXPECT_EQ(host.messageBox("Skickat!\r\nEn till?", "Skicka", platform::MessageButtons::YesNo, texts),
              platform::MessageAnswer::No);

    // Closing the box without choosing a button counts as Cancel when there is one.
    host.onShown = [](QWidget* dialog) { QTimer::singleShot(0, dialog, [dialog] { dialog->close(); }); };
    EXPECT_EQ(host.messageBox("x", "y", platform::MessageButtons::OkCancel, texts),
              platform::MessageAnswer::Cancel);
}

TEST(Cp1252, ConvertsBothWays) {
    EXPECT_EQ(fromCp1252("\x80\x8a\x9f\xe5\xe4\xf6"), QString::fromUtf8("€ŠŸåäö"));
    EXPECT_EQ(toCp1252(QString::fromUtf8("€ŠŸåäö")), "\x80\x8a\x9f\xe5\xe4\xf6");
    // Each character without a Windows-1252 code becomes one question mark, however many bytes it
    // has in UTF-8: two for the first word, one for the tick.
    EXPECT_EQ(toCp1252(QString::fromUtf8("日本 ok ✓")), "?? ok ?");
    std::string all;
    // One character for each byte value, zero included, so position b in the result belongs to
    // byte b.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string back = toCp1252(fromCp1252(all));
    for (int b = 0; b < 256; ++b) {
        // These five values have no character in Windows-1252, so they cannot survive the round
        // trip; the other 251 must come back unchanged.
        bool undefined = b == 0x81 || b == 0x8d || b == 0x8f || b == 0x90 || b == 0x9d;
        EXPECT_EQ(back[static_cast<std::size_t>(b)], undefined ? '?' : static_cast<char>(b)) << b;
    }
}

TEST(QtQuitSignals, TermAndIntArriveThroughTheEventLoop) {
    int calls = 0;
    {
        // Lives in a block of its own, so that its destructor has run before the signal's action
        // is looked at below.
        platform::qt::QuitSignals quit([&] { ++calls; });
        ASSERT_TRUE(quit.installed());
        std::raise(SIGTERM);
        EXPECT_EQ(calls, 0) << "never from inside the handler";
        // The callback runs here, from ordinary event handling, where it may do things a signal
        // handler must not.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        std::raise(SIGINT);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 2);
    }
    // Gone: the default action is back (checked without raising it).
    struct sigaction now {};
    // With null for the new action, sigaction only reports the current one and changes nothing.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
