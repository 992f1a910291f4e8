// A keyboard driven by the test: press, release and tap keys between polls.
#pragma once

#include <array>

#include "platform/key_latch.h"

namespace platform::fake {

class ScriptedKeys : public KeyLatch {
public:
    bool query(Key key) override {
        auto& k = keys_[index(key)];
        bool result = k.held || k.pressedSinceQuery;
        k.pressedSinceQuery = false;
        return result;
    }
    bool isForeground() override { return foreground_; }

    void press(Key key) {
        auto& k = keys_[index(key)];
        if (!k.held) k.pressedSinceQuery = true;
        k.held = true;
    }
    void release(Key key) { keys_[index(key)].held = false; }
    // Down and up before the next poll: counts as one press.
    void tap(Key key) {
        press(key);
        release(key);
    }
    void setForeground(bool foreground) { foreground_ = foreground; }
    bool held(Key key) const { return keys_[index(key)].held; }

private:
    struct State {
        bool held = false;
        bool pressedSinceQuery = false;
    };
    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }

    std::array<State, 7> keys_{};
    bool foreground_ = true;
};

}  // namespace platform::fake
