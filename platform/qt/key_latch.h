// The game's keys as GetAsyncKeyState reported them, from an application-wide key event filter.
#pragma once

#include <QObject>
#include <array>

#include "platform/key_latch.h"

namespace platform::qt {

class MainWindow;

// Installed on the QApplication, so it sees the keys whatever widget or dialog has the focus.
// Presses count in the game's window (F1 anywhere); releases count everywhere. Auto-repeated
// presses are not new presses. Main thread only.
class KeyLatch : public QObject, public platform::KeyLatch {
public:
    KeyLatch();
    ~KeyLatch() override;

    // The game's window for the foreground test (it may be created later); until it is set and
    // exists nothing is in the foreground.
    void setMainWindow(const MainWindow* window) { window_ = window; }

    bool query(platform::Key key) override;
    bool isForeground() override;

    // For tests: what a key event would do.
    void pressed(platform::Key key);
    void released(platform::Key key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* gameWindow() const;

    struct State {
        bool held = false;
        bool pressedSinceQuery = false;
    };
    std::array<State, 7> keys_{};
    const MainWindow* window_ = nullptr;
};

}  // namespace platform::qt
