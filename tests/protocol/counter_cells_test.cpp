// The counter cells' codec: what the game stores its counters in and the form carries.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "protocol/counter_cells.h"

using protocol::CounterCells;

TEST(CounterCells, EveryValueComesBackAndNeitherCellHoldsIt) {
    for (std::int32_t value : {0, 1, -1, 1200, 777, std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(value);
        const CounterCells cells = CounterCells::encode(value);
        EXPECT_EQ(cells.decode(), value);
        EXPECT_TRUE(cells.consistent());
        EXPECT_NE(cells.first, value);
        EXPECT_NE(cells.second, value);
    }
}

TEST(CounterCells, AChangeToOneCellShowsAndZeroCellsAreNoStoredForm) {
    const CounterCells good = CounterCells::encode(500);
    for (std::int32_t flip : {1, 0x100, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(flip);
        CounterCells first = good, second = good;
        first.first ^= flip;
        second.second ^= flip;
        EXPECT_FALSE(first.consistent());
        EXPECT_FALSE(second.consistent());
        EXPECT_EQ(second.decode(), 500) << "the value cell still decodes";
    }
    EXPECT_FALSE(CounterCells{}.consistent());
}

TEST(CounterCells, TheStoredFormIsFixed) {
    // The server checks forms sent by every released game: the codec may never change.
    const CounterCells cells = CounterCells::encode(1234);
    EXPECT_EQ(cells.first, 1831566631);
    EXPECT_EQ(cells.second, -1325053200);
}
