// One of the push buttons beside the play area, as the platform's button.
#pragma once

#include <QRect>
#include <string_view>

#include "platform/window.h"

class QLabel;
class QPushButton;
class QWidget;

namespace platform::qt {

class MainWindow;

// A push button whose caption is a label, so that it can be left-aligned and wrap as the game's
// buttons do. It never takes the focus, so the arrows and Space stay with the game. The Qt
// widgets belong to the parent; the owner lays the buttons out together. Main thread only.
class ButtonWindow : public platform::ButtonWindow {
public:
    ButtonWindow(QWidget* parent, MainWindow& owner, bool multiLine);

    void setText(std::string_view text) override;
    void move(int x, int y, int width, int height) override;

    // The caption's room on the face for the window's current enlargement.
    int faceWidth() const;
    // The largest font size, in pixels, at which every line (on a wrapping button, every word)
    // of the caption fits the face; `from` at most, `to` at least.
    int fittingPixels(int from, int to) const;
    // Places the button for the window's current enlargement, its caption at `pixels`.
    void apply(int pixels);

private:
    MainWindow& owner_;
    QPushButton* button_;
    QLabel* label_;
    QRect logical_;
};

}  // namespace platform::qt
