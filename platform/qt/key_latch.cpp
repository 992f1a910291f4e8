// Key events to held and pressed-since-query states.
#include "platform/qt/key_latch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "platform/qt/main_window.h"

namespace platform::qt {

namespace {

std::optional<platform::Key> gameKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left: return platform::Key::Left;
    case Qt::Key_Up: return platform::Key::Up;
    case Qt::Key_Right: return platform::Key::Right;
    case Qt::Key_Down: return platform::Key::Down;
    case Qt::Key_Space: return platform::Key::Space;
    case Qt::Key_Return:
    case Qt::Key_Enter: return platform::Key::Return;
    case Qt::Key_F1: return platform::Key::F1;
    default: return std::nullopt;
    }
}

std::size_t index(platform::Key key) { return static_cast<std::size_t>(key); }

}  // namespace

KeyLatch::KeyLatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

KeyLatch::~KeyLatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool KeyLatch::query(platform::Key key) {
    State& k = keys_[index(key)];
    bool result = k.held || k.pressedSinceQuery;
    k.pressedSinceQuery = false;
    return result;
}

QObject* KeyLatch::gameWindow() const {
    QWidget* main = window_ ? window_->widget() : nullptr;
    return main ? main->windowHandle() : nullptr;
}

bool KeyLatch::isForeground() {
    QWidget* main = window_ ? window_->widget() : nullptr;
    return main && QApplication::activeWindow() == main;
}

void KeyLatch::pressed(platform::Key key) {
    State& k = keys_[index(key)];
    if (!k.held) k.pressedSinceQuery = true;
    k.held = true;
}

void KeyLatch::released(platform::Key key) { keys_[index(key)].held = false; }

bool KeyLatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        // A key event reaches the filter once per widget it propagates through; only the
        // window-level delivery is counted, and auto-repeat never is.
        if (!watched->isWindowType() || e->isAutoRepeat()) break;
        if (auto key = gameKey(e->key())) {
            if (event->type() == QEvent::KeyRelease)
                released(*key);
            else if (*key == platform::Key::F1 || watched == gameWindow())
                pressed(*key);
            // Typing in a dialog (a blank in an address, Return on its button) is not play;
            // only F1 there still asks for a new game once the dialog is closed.
        }
        break;
    }
    case QEvent::ApplicationDeactivate:
        // Releases that happen in another program's window never reach us; a press seen before
        // still counts once.
        for (State& k : keys_) k.held = false;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::qt
