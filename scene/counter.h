// A scene element holding one integer in a tamper-evident stored form.
#pragma once

#include <cstdint>

#include "protocol/counter_cells.h"
#include "scene/scene_element.h"

namespace scene {

// The value lives in protocol::CounterCells, the form the score form carries the best score in.
// Zero-initialised cells are inconsistent: a counter's constructor writes its start value.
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
    Counter(protocol::CounterCells& external, bool* tamperFlag, bool adopt = false);

    std::int32_t get() const;
    void set(std::int32_t value);
    void add(std::int32_t delta);

    // The stored form (for the registration record and tests).
    const protocol::CounterCells& cells() const { return *cells_; }

private:
    std::int32_t check() const;

    protocol::CounterCells own_;
    protocol::CounterCells* cells_;
    bool* tamperFlag_;
};

}  // namespace scene
