// The button column's layout and its mapping of clicks to commands.
#include "shell/button_bar.h"

namespace shell {

// Stacks push buttons downward from a start point and finds the command behind a clicked window.
// layout() must run first, as addButton() relies on its position and width. Accepted buttons go
// into both the owning list and buttons_, which the other methods walk or index.
void ButtonBar::layout(int x, int y, int width) {
    nextX_ = x;
    nextY_ = y;
    buttonWidth_ = width;
    laidOut_ = true;
}

void ButtonBar::addButton(PushButton* button, int height) {
    if (!button) return;
    if (!laidOut_) {
        delete button;  // never in a list, so nobody else would free it
        return;
    }
    button->setSize(buttonWidth_, height);
    button->setPositionXY(static_cast<float>(nextX_), static_cast<float>(nextY_));
    // From y = 2, heights 50, 50 and 40 give tops 2, 52 and 102.
    nextY_ += height;
    pushBack(button);
    buttons_.push_back(button);
}

void ButtonBar::createWindows(platform::Window& parent) {
    for (PushButton* b : buttons_) b->createWindow(parent);
}

int ButtonBar::commandFor(const platform::ButtonWindow* sender) const {
    // A null sender would otherwise match a button whose window() is null.
    if (!sender) return 0;
    for (const PushButton* b : buttons_)
        if (b->window() == sender) return b->commandId();
    return 0;
}

void ButtonBar::moveAll(int dx, int dy) {
    for (PushButton* b : buttons_) b->moveWindowBy(dx, dy);
}

std::string ButtonBar::caption(int i) const {
    if (i < 0 || i >= count()) return {};
    return buttons_[static_cast<std::size_t>(i)]->caption();
}

void ButtonBar::setCaption(int i, std::string_view text) {
    // The unchecked operator[] below relies on this range test.
    if (i < 0 || i >= count()) return;
    buttons_[static_cast<std::size_t>(i)]->setCaption(text);
}

}  // namespace shell
