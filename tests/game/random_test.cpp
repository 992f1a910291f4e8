// The game's random numbers follow the classic linear congruential sequence exactly.
#include <gtest/gtest.h>

#include "game/random.h"

namespace {

TEST(Random, SequenceFromSeedOne) {
    game::Random random(1);
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(random.next(), expected);
}

TEST(Random, BelowAndBitUseOneDrawEach) {
    game::Random a(12345), b(12345);
    EXPECT_EQ(a.below(7), b.next() % 7);
    EXPECT_EQ(a.bit(), (b.next() & 1) != 0);
    EXPECT_EQ(a.state(), b.state());
}

}  // namespace
