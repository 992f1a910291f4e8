// The stored form of a counter's value: the game keeps its counters in it, and the score form
// carries the best score in it (fe, ff), where the server checks it against the score.
#pragma once

#include <cstdint>

namespace protocol {

// Two 32-bit cells, the value disguised and a keyed check of it. Neither holds the value in the
// clear, so a memory search for the score finds nothing, and a change to one cell without the
// other is detected. Zero-initialised cells are inconsistent: take fresh ones from encode.
struct CounterCells {
    std::int32_t first = 0;
    std::int32_t second = 0;

    // The stored form of a value.
    static CounterCells encode(std::int32_t value);
    // The value these cells decode to, consistent or not.
    std::int32_t decode() const;
    // Whether the check cell agrees with the value cell.
    bool consistent() const;
};

}  // namespace protocol
