// The main window's client widget: the play area and the button column.
#pragma once

#include <QWidget>

#include "platform/window.h"

namespace platform::qt {

class MainWindow;

// Painted by the owner, its resizes and mouse events passed to it; it takes the keyboard focus
// the game's keys come through. Main thread only.
class PlayArea : public QWidget {
public:
    PlayArea(QWidget* parent, MainWindow& owner);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void send(platform::MouseAction action, QMouseEvent* e);

    MainWindow& owner_;
};

}  // namespace platform::qt
