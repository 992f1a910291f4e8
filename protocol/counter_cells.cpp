// The counter cells' codec: the value kept disguised beside a keyed check.
#include "protocol/counter_cells.h"

namespace protocol {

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

CounterCells CounterCells::encode(std::int32_t value) {
    const std::uint32_t first = static_cast<std::uint32_t>(value) ^ disguise;
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(mix(first))};
}

std::int32_t CounterCells::decode() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) ^ disguise);
}

bool CounterCells::consistent() const {
    return static_cast<std::uint32_t>(second) == mix(static_cast<std::uint32_t>(first));
}

}  // namespace protocol
