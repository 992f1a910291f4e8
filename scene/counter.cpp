// Counters: the stored form verified on every access.
#include "scene/counter.h"

namespace scene {

using protocol::CounterCells;

Counter::Counter(bool* tamperFlag) : own_(CounterCells::encode(0)), cells_(&own_), tamperFlag_(tamperFlag) {}

Counter::Counter(CounterCells& external, bool* tamperFlag, bool adopt)
    : cells_(&external), tamperFlag_(tamperFlag) {
    if (adopt)
        check();
    else
        *cells_ = CounterCells::encode(0);
}

std::int32_t Counter::check() const {
    if (!cells_->consistent() && tamperFlag_) *tamperFlag_ = true;
    return cells_->decode();
}

std::int32_t Counter::get() const { return check(); }

void Counter::set(std::int32_t value) {
    check();
    *cells_ = CounterCells::encode(value);
}

void Counter::add(std::int32_t delta) {
    // Wrapping addition: the stored value is a 32-bit cell, and signed overflow must not be UB.
    const std::uint32_t sum = static_cast<std::uint32_t>(check()) + static_cast<std::uint32_t>(delta);
    *cells_ = CounterCells::encode(static_cast<std::int32_t>(sum));
}

}  // namespace scene
