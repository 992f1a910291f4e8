// Counters: the value kept disguised beside a keyed check, verified on every access.
#include "scene/counter.h"

namespace scene {

namespace {

// Not a secret: the point is that the value never sits in memory in the clear and that a change
// of one cell alone shows. The two keys only need to differ from each other.
constexpr std::uint32_t disguise = 0x6D2B79F5u;
constexpr std::uint32_t checkKey = 0x1B873593u;

std::uint32_t mix(std::uint32_t u) {
    u ^= checkKey;
    u *= 0x9E3779B1u;
    u ^= u >> 15;
    u *= 0x85EBCA77u;
    u ^= u >> 13;
    return u;
}

}  // namespace

CounterCells Counter::encode(std::int32_t value) {
    const std::uint32_t first = static_cast<std::uint32_t>(value) ^ disguise;
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(mix(first))};
}

std::int32_t Counter::decode(const CounterCells& cells) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(cells.first) ^ disguise);
}

bool Counter::consistent(const CounterCells& cells) {
    return static_cast<std::uint32_t>(cells.second) == mix(static_cast<std::uint32_t>(cells.first));
}

Counter::Counter(bool* tamperFlag) : own_(encode(0)), cells_(&own_), tamperFlag_(tamperFlag) {}

Counter::Counter(CounterCells& external, bool* tamperFlag, bool adopt)
    : cells_(&external), tamperFlag_(tamperFlag) {
    if (adopt)
        check();
    else
        *cells_ = encode(0);
}

std::int32_t Counter::check() const {
    if (!consistent(*cells_) && tamperFlag_) *tamperFlag_ = true;
    return decode(*cells_);
}

std::int32_t Counter::get() const { return check(); }

void Counter::set(std::int32_t value) {
    check();
    *cells_ = encode(value);
}

void Counter::add(std::int32_t delta) {
    // Wrapping addition: the stored value is a 32-bit cell, and signed overflow must not be UB.
    const std::uint32_t sum = static_cast<std::uint32_t>(check()) + static_cast<std::uint32_t>(delta);
    *cells_ = encode(static_cast<std::int32_t>(sum));
}

}  // namespace scene
