// A timer that moves only when told to: deterministic clocks and ticks in tests and the simulator.
#pragma once

#include "platform/timer.h"

namespace platform::fake {

class FakeTimer : public Timer {
public:
    explicit FakeTimer(std::uint32_t start = 0) : now_(start) {}

    std::uint32_t now() override { return now_; }
    // Sleeping advances the fake time, so a wait for a due tick ends without real waiting.
    void sleep(std::uint32_t ms) override {
        if (latest_ != 0) {
            lateSeed_ = lateSeed_ * 1103515245u + 12345u;
            ms += (lateSeed_ >> 16) % (latest_ + 1);
        }
        now_ += ms;
        slept_ += ms;
    }
    // Each later sleep ends 0 to `latestMs` ms late, by amounts drawn from `seed`: a real timer's
    // wake-ups, for recordings that must look like play under one.
    void setLateness(std::uint32_t latestMs, std::uint32_t seed) {
        latest_ = latestMs;
        lateSeed_ = seed;
    }

    void advance(std::uint32_t ms) { now_ += ms; }
    void set(std::uint32_t ms) { now_ = ms; }
    std::uint64_t totalSlept() const { return slept_; }

private:
    std::uint32_t now_;
    std::uint64_t slept_ = 0;
    std::uint32_t latest_ = 0, lateSeed_ = 0;
};

}  // namespace platform::fake
