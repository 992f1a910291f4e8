// A scene element holding one integer in a tamper-evident stored form.
#pragma once

#include <cstdint>

#include "scene/scene_element.h"

namespace scene {

// The stored form of a counter's value: two 32-bit cells, the value disguised and a keyed check
// of it. Neither holds the value in the clear, so a memory search for the score finds nothing,
// and a change to one cell without the other is detected. Zero-initialised cells are
// inconsistent: give a counter fresh cells through its constructor, which writes its start value.
struct CounterCells {
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// Every get, set and add checks the cells; when they do not agree the operation still completes
// (a read returns the disguised value as it decodes) and the counter's tamper flag is raised.
// The flag (normally the registration record's, which sends it with a score) is not owned and
// must outlive the counter; a counter without one reports to nobody.
class Counter : public SceneElement {
public:
    // Own cells, value 0.
    explicit Counter(bool* tamperFlag = nullptr);
    // Cells kept elsewhere (the registration record's two check fields), which must outlive the
    // counter; they are set to the value 0. Pass adopt = true to keep the value the cells hold.
    Counter(CounterCells& external, bool* tamperFlag, bool adopt = false);

    std::int32_t get() const;
    void set(std::int32_t value);
    void add(std::int32_t delta);

    // The stored form (for the registration record and tests).
    const CounterCells& cells() const { return *cells_; }

    // The stored form of a value, and the value a stored form decodes to (consistent or not).
    static CounterCells encode(std::int32_t value);
    static std::int32_t decode(const CounterCells& cells);
    static bool consistent(const CounterCells& cells);

private:
    std::int32_t check() const;

    CounterCells own_;
    CounterCells* cells_;
    bool* tamperFlag_;
};

}  // namespace scene
