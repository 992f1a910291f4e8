// The game's one random number generator: a seed and a key script replay a game exactly.
#pragma once

#include <cstdint>

namespace game {

// A 32-bit linear congruential generator. The game seeds it from the timer when a game object is
// created; every random draw of the rules comes from it, in a fixed order.
class Random {
public:
    explicit Random(std::uint32_t seed = 0) : state_(seed) {}

    void seed(std::uint32_t seed) { state_ = seed; }
    std::uint32_t state() const { return state_; }

    // The next number, 0 to 32767: bits 16 to 30 of the advanced state.
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    // The next number modulo n; n must be positive.
    int below(int n) { return next() % n; }
    // The lowest bit of the next number.
    bool bit() { return (next() & 1) != 0; }

private:
    std::uint32_t state_;
};

}  // namespace game
