// The keyboard as the game polls it: per-key state with "pressed since the last query" latching.
#pragma once

#include <cstdint>

namespace platform {

enum class Key { Left, Up, Right, Down, Space, Return, F1 };

class KeyLatch {
public:
    virtual ~KeyLatch() = default;

    // True when the key is held now or was pressed at any time since the previous query of the
    // same key (so a tap between two polls counts); the query clears that pressed-since mark.
    // Auto-repeat does not count as a new press. Main thread, once per key per game update.
    virtual bool query(Key key) = 0;

    // True when the game's main window is the active (foreground) window.
    virtual bool isForeground() = 0;

    // For how many milliseconds from now the answers stay as they are unless the window system
    // delivers an event: a latch fed by the window's events alone keeps them forever
    // (steadyForever); one that has to poll its devices answers 0, or the time until it looks
    // next. Lets a loop sleep while nothing can change. Main thread.
    static constexpr std::uint32_t steadyForever = 0xFFFFFFFFu;
    virtual std::uint32_t steadyMs() { return steadyForever; }
};

}  // namespace platform
