// The main window's top-level Qt window.
#pragma once

#include <QMainWindow>

namespace platform::qt {

class MainWindow;

// Closing, minimising, resizing and the maximise request (the box, F11, Alt+Enter) reach the
// owner; Alt+F4 closes it without a window manager too. Main thread only.
class Frame : public QMainWindow {
public:
    explicit Frame(MainWindow& owner);

    // Set by the owner around its own state changes, which must not come back to it.
    bool ignoreStateChanges = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    MainWindow& owner_;
};

}  // namespace platform::qt
