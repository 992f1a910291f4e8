// One hour of monkey play on the real resources, with the invariants checked at every tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/game.h"
#include "game/game_controller.h"
#include "resources/embedded.h"
#include "sim/simulator.h"

namespace {

TEST(GameSoak, AnHourOfMonkeyPlayKeepsTheInvariants) {
    constexpr std::uint32_t ticks = 90000;  // 25 ticks a second
    sim::Simulator sim(resources::embedded(), 20261220);
    sim.setMonkey(0.3, 4711);
    // Now and then a new game in the middle of whatever is going on.
    sim::KeyScript script;
    for (std::uint32_t t = 7001; t < ticks; t += 9973) script.presses[t] = {platform::Key::F1};
    sim.setKeyScript(script);

    std::set<int> states;
    int games = 1;
    int bestLevel = 1;
    for (std::uint32_t t = 0; t < ticks; ++t) {
        const bool replacing = sim.controller().newGameRequested();
        sim.step();
        if (replacing) ++games;
        states.insert(static_cast<int>(sim.game().state()));
        bestLevel = std::max(bestLevel, static_cast<int>(sim.game().level()));
        auto broken = sim.violation();
        ASSERT_FALSE(broken) << *broken;
        // The counters' stored forms stay consistent: only outside meddling raises the flag.
        ASSERT_FALSE(sim.tampered()) << "tick " << t;
    }
    // The monkey got through every state, over several games and levels.
    EXPECT_EQ(states, (std::set<int>{0, 1, 2, 3, 12, 13, 14, 20}));
    EXPECT_GT(games, 10);
    EXPECT_GE(bestLevel, 2);
}

}  // namespace
