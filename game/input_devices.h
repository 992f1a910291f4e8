// The keyboard and the pointer as the game polls them: held states and the edges of one poll.
#pragma once

#include <cstdint>

#include "platform/key_latch.h"

namespace game {

// One device the game polls once per tick. The game reads the output fields directly after
// poll(); the fields keep their values until the next poll or reset.
class InputDevice {
public:
    virtual ~InputDevice() = default;

    // Reads the device and recomputes the outputs. Called by the game at the start of every tick
    // (main thread).
    virtual void poll() = 0;

    // Forgets the edges and the remembered previous state, so that a key still held counts as
    // newly pressed at the next poll (held flags survive). Called by the game at every change of
    // state, so that no press carries over into the new state.
    virtual void reset() { clear(); }

    std::int32_t primaryHeld = 0;       // keyboard: Space down; pointer: left button down
    std::int32_t primaryPressed = 0;    // keyboard: Space went down; pointer: left button released
    std::int32_t secondaryHeld = 0;     // keyboard: Return down; pointer: right button down
    std::int32_t secondaryPressed = 0;  // as primaryPressed, for Return or the right button
    std::int32_t stepY = 0;             // +1 Down, -1 Up newly pressed at this poll, else 0
    std::int32_t stepX = 0;             // +1 Right, -1 Left newly pressed at this poll, else 0
    std::int16_t pointerX = 0;          // pointer position relative to the play area
    std::int16_t pointerY = 0;

protected:
    // Clears the edges and the position; the held flags stay as they are.
    void clear() {
        primaryPressed = secondaryPressed = 0;
        stepX = stepY = 0;
        pointerX = pointerY = 0;
    }
};

// The keyboard through the key-state latch (arrows, Space, Return).
class KeyboardInput : public InputDevice {
public:
    // The latch is not owned and must outlive the device.
    explicit KeyboardInput(platform::KeyLatch& keys) : keys_(keys) {}

    // Does nothing while the game's window is not in the foreground: the outputs of the last poll
    // stay as they were.
    void poll() override;
    void reset() override;

private:
    platform::KeyLatch& keys_;
    bool wasRight_ = false, wasDown_ = false, wasLeft_ = false, wasUp_ = false;
};

// The pointer, fed by the window from its mouse events; a click counts when the button goes up.
class MouseInput : public InputDevice {
public:
    void poll() override;
    void reset() override;

    // Called by the window (main thread) from its mouse events. A move with exactly one button
    // down marks that button held (a move never clears it); x and y are relative to the play area.
    void movedTo(std::int16_t x, std::int16_t y, bool onlyLeftDown, bool onlyRightDown);
    void setPrimaryHeld(bool held) { primaryHeld = held ? 1 : 0; }
    void setSecondaryHeld(bool held) { secondaryHeld = held ? 1 : 0; }

private:
    bool wasPrimary_ = false, wasSecondary_ = false;
};

}  // namespace game
