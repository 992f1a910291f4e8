// The menu bar's hold on the keyboard, given back to the play area when the player did not ask.
#include "platform/qt/menu_keyboard_guard.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

namespace platform::qt {

MenuKeyboardGuard::MenuKeyboardGuard(QMenuBar* bar, QWidget* playArea)
    : QObject(bar), bar_(bar), area_(playArea) {
    bar->installEventFilter(this);
    for (QAction* a : bar->actions())
        if (QMenu* menu = a->menu()) menu->installEventFilter(this);
    playArea->window()->installEventFilter(this);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), playArea->window());
    QObject::connect(f10, &QShortcut::activated, this, [this] {
        for (QAction* a : bar_->actions())
            if (a->isEnabled() && a->menu()) {
                wanted_ = true;
                bar_->setActiveAction(a);
                break;
            }
    });
}

bool MenuKeyboardGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == bar_ || qobject_cast<QMenu*>(watched))) {
        wanted_ = false;
        giveBack();
        return QObject::eventFilter(watched, event);
    }
    if (watched == bar_) {
        switch (event->type()) {
        case QEvent::Shortcut: wanted_ = true; break;  // Alt and a title's letter
        case QEvent::FocusIn:
            if (!wanted_) giveBack();
            break;
        case QEvent::FocusOut:
            // A popup of the bar takes the focus for a while; anything else ends the wish.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) wanted_ = false;
            break;
        default: break;
        }
    } else if (event->type() == QEvent::WindowActivate) {
        // Back from a dialog or another program: the keys are the game's again.
        wanted_ = false;
        giveBack();
    }
    return QObject::eventFilter(watched, event);
}

void MenuKeyboardGuard::giveBack() {
    // Not from inside the focus change that is under way; the bar's own focus-out then leaves
    // its keyboard mode and clears its selection.
    QTimer::singleShot(0, this, [this] {
        if (wanted_ || isPopupOpen(bar_)) return;
        if (QApplication::focusWidget() != area_ && area_->window()->isActiveWindow())
            area_->setFocus(Qt::OtherFocusReason);
    });
}

bool MenuKeyboardGuard::isPopupOpen(QMenuBar* bar) {
    QAction* a = bar->activeAction();
    return a && a->menu() && a->menu()->isVisible();
}

}  // namespace platform::qt
