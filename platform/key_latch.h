// The keyboard as the game polls it: per-key state with "pressed since the last query" latching.
#pragma once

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
};

}  // namespace platform
