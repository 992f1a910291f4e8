// Polling of the keyboard and the pointer, with the edge rules the game relies on.
#include "game/input_devices.h"

namespace game {

void KeyboardInput::poll() {
    if (!keys_.isForeground()) return;
    using platform::Key;
    // Queried in a fixed order, once each: every query consumes that key's pressed-since mark.
    const bool right = keys_.query(Key::Right);
    const bool down = keys_.query(Key::Down);
    const bool left = keys_.query(Key::Left);
    const bool up = keys_.query(Key::Up);
    const bool space = keys_.query(Key::Space);
    const bool enter = keys_.query(Key::Return);

    stepX = 0;
    stepY = 0;
    // Later assignments win, so Left beats Right and Up beats Down when both are new.
    if (right && !wasRight_) stepX = 1;
    if (down && !wasDown_) stepY = 1;
    if (left && !wasLeft_) stepX = -1;
    if (up && !wasUp_) stepY = -1;

    primaryPressed = (space && !primaryHeld) ? 1 : 0;
    secondaryPressed = (enter && !secondaryHeld) ? 1 : 0;
    primaryHeld = space ? 1 : 0;
    secondaryHeld = enter ? 1 : 0;

    wasRight_ = right;
    wasDown_ = down;
    wasLeft_ = left;
    wasUp_ = up;
}

void KeyboardInput::reset() {
    clear();
    wasRight_ = wasDown_ = wasLeft_ = wasUp_ = false;
}

void MouseInput::poll() {
    primaryPressed = (wasPrimary_ && !primaryHeld) ? 1 : 0;
    secondaryPressed = (wasSecondary_ && !secondaryHeld) ? 1 : 0;
    wasPrimary_ = primaryHeld != 0;
    wasSecondary_ = secondaryHeld != 0;
}

void MouseInput::reset() {
    clear();
    wasPrimary_ = wasSecondary_ = false;
}

void MouseInput::movedTo(std::int16_t x, std::int16_t y, bool onlyLeftDown, bool onlyRightDown) {
    if (onlyLeftDown)
        primaryHeld = 1;
    else if (onlyRightDown)
        secondaryHeld = 1;
    pointerX = x;
    pointerY = y;
}

}  // namespace game
