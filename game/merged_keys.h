// Two key latches read as one: the keyboard and the gamepads press the same game keys.
#pragma once

#include "platform/key_latch.h"

namespace game {

// Neither latch is owned; both must outlive this one. Both are queried every time, so each keeps
// its own pressed-since-query marks in step. The first answers for the foreground.
class MergedKeys : public platform::KeyLatch {
public:
    MergedKeys(platform::KeyLatch& first, platform::KeyLatch& second) : first_(first), second_(second) {}

    bool query(platform::Key key) override {
        const bool a = first_.query(key);
        const bool b = second_.query(key);
        return a || b;
    }
    bool isForeground() override { return first_.isForeground(); }
    std::uint32_t steadyMs() override {
        const std::uint32_t a = first_.steadyMs(), b = second_.steadyMs();
        return a < b ? a : b;
    }

private:
    platform::KeyLatch& first_;
    platform::KeyLatch& second_;
};

}  // namespace game
