// The top-level window's events, handed to the main window.
#include "platform/qt/window_frame.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWindowStateChangeEvent>

#include "platform/qt/main_window.h"

namespace platform::qt {

Frame::Frame(MainWindow& owner) : owner_(owner) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto toggle = [this] { owner_.maximizeRequested(); };
    // Return is the main key and Enter the keypad's; Qt tells them apart, so each needs its own
    // shortcut.
    for (QKeySequence keys : {QKeySequence(Qt::Key_F11), QKeySequence(Qt::ALT | Qt::Key_Return),
                              QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
        auto* s = new QShortcut(keys, this);
        QObject::connect(s, &QShortcut::activated, this, toggle);
    }
    // The window manager normally closes on Alt+F4; without one this keeps the habit.
    auto* quit = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    // close() sends a close event, so this ends in closeEvent as the close box does.
    QObject::connect(quit, &QShortcut::activated, this, [this] { close(); });
}

void Frame::closeEvent(QCloseEvent* e) {
    // The owner is told while the window still exists, and cannot refuse: the event is accepted
    // next.
    owner_.closed();
    e->accept();
}

void Frame::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    owner_.frameResized();
}

void Frame::changeEvent(QEvent* e) {
    // Qt sends this after the change: maximising a normal window gives oldState() WindowNoState
    // and windowState() WindowMaximized. The flag skips only the owner; the base class still gets
    // the event.
    if (e->type() == QEvent::WindowStateChange && !ignoreStateChanges)
        owner_.stateChanged(static_cast<QWindowStateChangeEvent*>(e)->oldState(), windowState());
    QMainWindow::changeEvent(e);
}

}  // namespace platform::qt
