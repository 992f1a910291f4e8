// The controller's pacing: due ticks, late ticks without drawing, rebase, new-game requests.
#include "sim_fixture.h"

namespace {

using namespace gametest;

TEST_F(SimTest, FirstTickIsNotDrawnAndLaterOnTimeTicksAre) {
    start();
    step();
    EXPECT_FALSE(sim->controller().lastTickDrawn());
    const auto draws = game().run().drawCount;
    steps(5);
    EXPECT_TRUE(sim->controller().lastTickDrawn());
    EXPECT_EQ(game().run().drawCount, draws + 5);
    // Each tick waited for its slot: 40 ms of fake time apiece.
    EXPECT_EQ(sim->timer().now(), 1000u + 5 * 40);
}

TEST_F(SimTest, LateTicksRunTheirLogicButSkipDrawing) {
    startPlaying();
    steps(3);
    const auto draws = game().run().drawCount;
    const auto ticks = game().ticksInState();
    sim->timer().advance(130);  // as if one frame had taken 130 ms more
    for (int i = 0; i < 3; ++i) {
        step();
        EXPECT_FALSE(sim->controller().lastTickDrawn()) << i;
    }
    EXPECT_EQ(game().run().drawCount, draws);
    EXPECT_EQ(game().ticksInState(), ticks + 3);
    step();
    EXPECT_TRUE(sim->controller().lastTickDrawn());
}

TEST_F(SimTest, TicksThatTake10MsStillStartEvery40MsAndAreAllDrawn) {
    startPlaying();
    for (int i = 0; i < 10; ++i) {
        sim->timer().advance(10);  // the previous tick's own work
        const auto before = sim->timer().now();
        step();
        EXPECT_TRUE(sim->controller().lastTickDrawn());
        EXPECT_EQ(sim->timer().now() - before, 30u);  // waited out the rest of the slot
    }
}

TEST_F(SimTest, RebaseAfterALongDialogPreventsCatchUp) {
    for (const bool rebase : {false, true}) {
        SCOPED_TRACE(rebase);
        startPlaying();
        sim->timer().advance(10000);
        if (rebase) sim->controller().rebase();
        int undrawn = 0;
        while (undrawn < 400) {
            step();
            if (sim->controller().lastTickDrawn()) break;
            ++undrawn;
        }
        // Without rebase the 250 ticks that fell due are run back to back, undrawn.
        EXPECT_EQ(undrawn, rebase ? 1 : 250);
    }
}

TEST_F(SimTest, NewGameRequestTakesEffectAtTheNextTickEvenWhileFrozen) {
    startPlaying();
    game().freeze(50);
    sim->controller().requestNewGame();
    step();
    EXPECT_FALSE(sim->controller().newGameRequested());
    EXPECT_EQ(game().state(), game::GameState::Title);
    EXPECT_EQ(sim->controller().tickIndex(), 1u);
    EXPECT_FALSE(sim->controller().lastTickDrawn());
}

TEST_F(SimTest, F1AsTheMainLoopSeesItRequestsANewGame) {
    startPlaying();
    tapThenStep(Key::F1);
    EXPECT_TRUE(sim->controller().newGameRequested());
    step();
    EXPECT_EQ(game().state(), game::GameState::Title);
}

}  // namespace
