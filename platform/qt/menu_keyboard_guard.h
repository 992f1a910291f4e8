// Keeps the keyboard with the play area unless the player asked the menu bar for it.
#pragma once

#include <QObject>

class QMenuBar;
class QWidget;

namespace platform::qt {

// The menu bar takes the keyboard only when the player asks for it: F10, or Alt with a title's
// letter. Qt also hands it the keyboard when a menu opened with the mouse is closed with Escape,
// or when Alt is pressed alone; nothing then looks selected, yet the next arrow opens a menu and
// Return runs its item ("New game" throws the running game away). Such a focus goes straight
// back to the play area. Escape ends the menu bar's hold on the keys however it was opened: Qt
// would leave the title selected and the next Down would open its menu again.
// Owned by the bar (its Qt parent); main thread only.
class MenuKeyboardGuard : public QObject {
public:
    MenuKeyboardGuard(QMenuBar* bar, QWidget* playArea);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveBack();
    static bool isPopupOpen(QMenuBar* bar);

    QMenuBar* bar_;
    QWidget* area_;
    bool wanted_ = false;
};

}  // namespace platform::qt
