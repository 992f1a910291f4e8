// The game's millisecond timer over the page's clock, performance.now().
#pragma once

#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "platform/timer.h"

namespace platform::web {

class BrowserTimer : public platform::Timer {
public:
    std::uint32_t now() override {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::floor(emscripten_get_now())));
    }
    // A page's main thread must not block: the viewer asks the time and plays the ticks that are
    // due instead of waiting for them.
    void sleep(std::uint32_t) override {}
};

}  // namespace platform::web
