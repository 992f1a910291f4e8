// Modal dialogs from templates in dialog units, and message boxes, on Qt widgets.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dialog_host.h"

class QFont;
class QWidget;

namespace platform::qt {

class MainWindow;

// Needs a QApplication; without one every run returns -1. Main thread only.
class DialogHost : public platform::DialogHost {
public:
    // Dialogs open over the dialog that is open, else over the main window (which may be created
    // later), else on their own.
    explicit DialogHost(const MainWindow* owner = nullptr) : owner_(owner) {}

    int run(const platform::DialogTemplate& dialog, platform::DialogProcedure& procedure) override;
    platform::MessageAnswer messageBox(std::string_view text, std::string_view caption,
                                       platform::MessageButtons buttons,
                                       const platform::MessageTexts& texts) override;
    // A message box of its own, over no window: for the errors that end the program, which may
    // come while the main window is half built or going.
    platform::MessageAnswer messageBoxWithoutOwner(std::string_view text, std::string_view caption,
                                                   platform::MessageButtons buttons,
                                                   const platform::MessageTexts& texts);
    void setOwnerRepaint(std::function<void()> repaint) override { repaint_ = std::move(repaint); }

    // Pixels per dialog unit for the font named, as the dialog font's average character width and
    // height give them (a quarter of the one, an eighth of the other).
    struct BaseUnits {
        int x = 6;
        int y = 13;
    };
    static BaseUnits baseUnits(const QFont& font);
    // The template's font, `factor` times its size: dialogs grow with the window's factor, as
    // the menu and the buttons do.
    static QFont dialogFont(const platform::DialogTemplate& dialog, int factor = 1);

    // For tests: called with each dialog once it is built and before it is shown, so a test can
    // press its buttons from a timer. Null by default.
    std::function<void(QWidget* dialog)> onShown;

private:
    QWidget* parent() const;
    // The main window's factor now (1 without one).
    int factor() const;
    platform::MessageAnswer showMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                                           platform::MessageButtons buttons,
                                           const platform::MessageTexts& texts);

    const MainWindow* owner_ = nullptr;
    std::function<void()> repaint_;
};

// The box of an error the program cannot go on after (its text and caption, one OK button, over
// no window), then the end of the program with status 0. Without a display the box is skipped and
// the program ends all the same.
[[noreturn]] void endWithMessage(DialogHost& dialogs, std::string_view text, std::string_view caption);

}  // namespace platform::qt
