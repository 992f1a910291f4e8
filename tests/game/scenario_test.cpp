// Whole-game scenarios through the simulator's core: states, scoring, lives, Fiddler, quiz.
#include <vector>

#include "sim_fixture.h"

namespace {

using namespace gametest;

using game::Game;
using game::GameState;

TEST_F(SimTest, SpaceOnTheTitleStartsPlayInTheNextStateWithoutReachingIt) {
    start();
    step();
    EXPECT_EQ(game().state(), GameState::Title);
    EXPECT_EQ(game().ticksInState(), 0u);

    tapThenStep(Key::Space);
    EXPECT_EQ(game().state(), GameState::Title);
    EXPECT_EQ(game().nextState(), GameState::Playing);

    step();
    EXPECT_EQ(game().state(), GameState::Playing);
    EXPECT_EQ(game().ticksInState(), 0u);
    // The press was cleared by the change of state: nothing in play saw it.
    EXPECT_EQ(sim->keyboard().primaryPressed, 0);
    EXPECT_EQ(game().scoreValue(), 0);
    EXPECT_EQ(game().level(), 1);
    EXPECT_EQ(game().lives(), 3);
}

TEST_F(SimTest, SpaceInTheFirstTitleTickIsIgnoredButTheStartCommandIsNot) {
    start();
    tapThenStep(Key::Space);
    step();
    EXPECT_EQ(game().state(), GameState::Title);

    sim->menu().requestStart();
    step();
    EXPECT_FALSE(game::startRequested(sim->menu(), sim->play())) << "taken by the title";
    step();
    EXPECT_EQ(game().state(), GameState::Playing);
}

TEST_F(SimTest, SwitchOffScoresAtenthOfThePointsTimer) {
    struct Case {
        int pointsTimer;
        int points;
    };
    for (const Case c : {Case{200, 20}, Case{150, 15}, Case{9, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.pointsTimer);
        startPlaying();
        emptyHouse();
        lightEmptyRoom(2, 0, c.pointsTimer);
        placeHero(2, 1);
        tapThenStep(Key::Space);
        EXPECT_EQ(game().scoreValue(), c.points);
        EXPECT_FALSE(play().room(2, 0).lit);
        EXPECT_EQ(play().room(2, 0).pointsTimer, 0);
        EXPECT_EQ(game().litEmptyRooms(), 0);
        EXPECT_EQ(play().poseCountdown, 3);  // four drawn frames of the pose, one shown
    }
}

TEST_F(SimTest, SwitchingOffRightAfterTheTenantLeftScoresTwenty) {
    startPlaying();
    // Wait for a tenant to leave a room, then go there at once.
    int floor = -1, side = -1;
    ASSERT_TRUE(stepUntil(
        [&] {
            for (int f = 0; f < game::floorCount; ++f)
                for (int s = 0; s < 2; ++s)
                    if (play().room(f, s).pointsTimer == 200) {
                        floor = f;
                        side = s;
                        return true;
                    }
            return false;
        },
        2000));
    placeHero(floor, side + 1);
    const int before = game().scoreValue();
    const int litEmpty = game().litEmptyRooms();
    tapThenStep(Key::Space);
    // A Fiddler attempt on that very room would clear its timer first; the seed avoids it.
    EXPECT_EQ(game().scoreValue() - before, 20);
    EXPECT_EQ(game().litEmptyRooms(), litEmpty - 1);
}

TEST_F(SimTest, NoTenantStartsALevelOnTheHerosFloor) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        startPlaying(seed);
        for (int i = 0; i < play().tenantCount; ++i) EXPECT_NE(game().run().tenants[i].floor, 6) << seed;
    }
}

TEST_F(SimTest, SpaceDoesNothingInTheStairwellOrAnOwnedRoom) {
    startPlaying();
    emptyHouse();
    lightEmptyRoom(3, 0, 100);
    play().room(3, 1) = game::Room{true, true, 0};  // a tenant is inside
    placeHero(3, 0);
    tapThenStep(Key::Space);
    placeHero(3, 2);
    tapThenStep(Key::Space);
    EXPECT_EQ(game().scoreValue(), 0);
    EXPECT_TRUE(play().room(3, 0).lit);
    EXPECT_TRUE(play().room(3, 1).lit);
}

TEST_F(SimTest, HeroMovesThroughPlacesAndFloorsWithinTheHouse) {
    startPlaying();
    EXPECT_EQ(play().heroFloor, 6);
    tapThenStep(Key::Down);  // already at the bottom
    EXPECT_EQ(play().heroFloor, 6);
    tapThenStep(Key::Up);
    EXPECT_EQ(play().heroFloor, 5);
    tapThenStep(Key::Right);
    tapThenStep(Key::Up);  // ignored in a room
    EXPECT_EQ(play().heroFloor, 5);
    EXPECT_EQ(play().heroPlace, 1);
    tapThenStep(Key::Right);
    step();
    tapThenStep(Key::Right);  // already in the right room
    EXPECT_EQ(play().heroPlace, 2);
    EXPECT_TRUE(game().run().facingRight);
    tapThenStep(Key::Left);
    EXPECT_EQ(play().heroPlace, 1);
    EXPECT_FALSE(game().run().facingRight);
}

TEST_F(SimTest, FiveLitEmptyRoomsAtLimitFiveWarnAfter16TicksAndCostALifeAfter66) {
    startPlaying();
    game().levelCounter().set(2);
    game().setUpLevel();
    ASSERT_EQ(play().energyLimit, 5);
    emptyHouse();
    for (int floor = 0; floor < 5; ++floor) lightEmptyRoom(floor, 0);

    int warnedAt = -1;
    int lostAt = -1;
    for (int tick = 1; tick <= 70 && lostAt < 0; ++tick) {
        step();
        if (warnedAt < 0 && play().energy >= 5 - 0.95) warnedAt = tick;
        if (game().lives() == 2) lostAt = tick;
    }
    EXPECT_EQ(warnedAt, 16);
    EXPECT_EQ(lostAt, 66);
    EXPECT_EQ(game().nextState(), GameState::LifeLost);
    EXPECT_FALSE(play().accident);
}

TEST_F(SimTest, LostLifeShowsTheLifeLostScreenThenReplaysTheLevel) {
    startPlaying();
    emptyHouse();
    play().fiddlerFloor = 3;
    play().fiddlerCountdown = 1;
    step();
    EXPECT_EQ(game().lives(), 2);
    EXPECT_TRUE(play().accident);
    step();
    EXPECT_EQ(game().state(), GameState::LifeLost);
    steps(61);
    EXPECT_EQ(game().state(), GameState::Restart);
    EXPECT_FALSE(play().accident);
    step();
    EXPECT_EQ(game().state(), GameState::Playing);
    EXPECT_EQ(game().level(), 1);
    EXPECT_EQ(play().heroFloor, 6);
}

TEST_F(SimTest, FiddlerUnstoppedCausesTheAccidentInHis100thTick) {
    startPlaying(4242);
    Appearance seen;
    ASSERT_TRUE(stepUntilFiddlerAppears(seen));
    EXPECT_EQ(seen.floor % 2, 1);
    EXPECT_TRUE(play().room(seen.floor, 1).lit);
    EXPECT_FALSE(play().room(seen.floor, 1).occupied);
    EXPECT_EQ(play().room(seen.floor, 1).pointsTimer, 0);

    const int lives = game().lives();
    steps(98);  // his 2nd to 99th tick
    EXPECT_EQ(play().fiddlerCountdown, 1);
    EXPECT_EQ(game().lives(), lives);
    step();  // the 100th
    EXPECT_EQ(play().fiddlerCountdown, 0);
    EXPECT_TRUE(play().accident);
    EXPECT_EQ(game().lives(), lives - 1);
    EXPECT_EQ(game().nextState(), GameState::LifeLost);
}

TEST_F(SimTest, SpaceInFiddlersRoomStopsHimInTheTickHeAppears) {
    // First run: when and where he turns up with this seed.
    startPlaying(4242);
    Appearance seen;
    ASSERT_TRUE(stepUntilFiddlerAppears(seen));

    // Replay the same game up to the tick before, then stand in his room and press Space. The
    // hero's floor is read only after Fiddler's turn, so the replay stays exact up to him.
    startPlaying(4242);
    while (sim->ticksRun() < seen.tick) step();
    placeHero(seen.floor, 2);
    const int litEmpty = game().litEmptyRooms();
    const int score = game().scoreValue();
    tapThenStep(Key::Space);
    EXPECT_EQ(play().fiddlerFloor, seen.floor);
    EXPECT_EQ(play().fiddlerCountdown, 0);
    EXPECT_FALSE(play().room(seen.floor, 1).lit);
    EXPECT_EQ(game().scoreValue(), score);  // his attempt cleared the room's points timer
    EXPECT_EQ(game().litEmptyRooms(), litEmpty - 1);
    steps(120);
    EXPECT_FALSE(play().accident);
}

TEST_F(SimTest, LosingTheLastLifeGoesStraightToGameOver) {
    startPlaying();
    emptyHouse();
    game().livesDisplay().set(1);
    play().fiddlerFloor = 5;
    play().fiddlerCountdown = 1;
    step();
    EXPECT_EQ(game().lives(), 0);
    EXPECT_EQ(game().nextState(), GameState::GameOver);
    EXPECT_TRUE(game().frozen());
    std::vector<GameState> states;
    for (int i = 0; i < 31; ++i) {
        step();
        states.push_back(game().state());
    }
    EXPECT_EQ(states.front(), GameState::Playing);
    EXPECT_EQ(states.back(), GameState::GameOver);
    for (GameState s : states) EXPECT_NE(s, GameState::LifeLost);
    EXPECT_TRUE(game().ended());
}

TEST_F(SimTest, AccidentAndEnergyInOneTickWithOneLifeLeftEndAtZeroLives) {
    startPlaying();
    emptyHouse();
    game().livesDisplay().set(1);
    for (int floor = 0; floor < 7; ++floor) lightEmptyRoom(floor, 0);
    for (int floor = 0; floor < 2; ++floor) lightEmptyRoom(floor, 1);
    play().energy = 9.0f;  // at the limit of level 1
    play().fiddlerFloor = 1;
    play().fiddlerCountdown = 1;
    step();
    EXPECT_EQ(game().lives(), 0);
    EXPECT_EQ(game().nextState(), GameState::GameOver);
}

TEST_F(SimTest, GameOverWaits20FrozenTicksThenSpaceOrReturnStartsANewGame) {
    for (Key key : {Key::Space, Key::Return}) {
        startPlaying();
        emptyHouse();
        game().scoreDisplay().set(240);
        game().livesDisplay().set(1);
        play().fiddlerFloor = 1;
        play().fiddlerCountdown = 1;
        ASSERT_TRUE(stepUntil([&] { return game().state() == GameState::GameOver; }, 40));
        EXPECT_TRUE(game().ended());
        // A press in every other tick (taps in successive polls would look like a held key).
        for (int i = 1; i <= 20; ++i) {
            EXPECT_FALSE(sim->controller().gameOver());
            if (i % 2 == 0)
                tapThenStep(key);
            else
                step();
        }
        EXPECT_FALSE(sim->controller().newGameRequested());
        step();
        EXPECT_TRUE(sim->controller().gameOver());
        EXPECT_FALSE(sim->controller().newGameRequested());
        tapThenStep(key);
        EXPECT_TRUE(sim->controller().newGameRequested());
        EXPECT_EQ(game().scoreValue(), 240);  // still the old game, for the best score

        step();
        EXPECT_FALSE(sim->controller().gameOver());
        EXPECT_EQ(game().state(), GameState::Title);
        EXPECT_EQ(game().scoreValue(), 0);
        EXPECT_EQ(game().level(), 1);
        EXPECT_EQ(game().lives(), 3);
        EXPECT_FALSE(game().ended());
    }
}

// Runs a level with an empty house until its clock runs out.
class TimeUpTest : public SimTest {
protected:
    void playUntilTimeUp() {
        startPlaying();
        emptyHouse();
        // The level clock started when Space was seen, one tick before play began.
        const std::uint32_t startedAt = sim->timer().now() - 40;
        ASSERT_TRUE(stepUntil([&] { return game().timeUp(); }, 1000));
        timeUpAfterMs = sim->timer().now() - startedAt;
    }
    std::uint32_t timeUpAfterMs = 0;
};

TEST_F(TimeUpTest, After36SecondsOfPlayTheLevelIsSurvived) {
    playUntilTimeUp();
    EXPECT_EQ(timeUpAfterMs, 36000u);
    EXPECT_EQ(game().scoreValue(), 100);
    EXPECT_EQ(game().level(), 2);
    EXPECT_EQ(game().nextState(), GameState::TimeUp);
    step();
    EXPECT_EQ(game().state(), GameState::TimeUp);
    EXPECT_EQ(game().scoreValue(), 100);  // once per level
    EXPECT_EQ(game().level(), 2);
    steps(70);
    EXPECT_EQ(game().state(), GameState::TimeUp);
    step();
    EXPECT_EQ(game().state(), GameState::Quiz);
    // The measurement runs from the second tick of play to the first unfrozen tick after it, so
    // the time-up panel's freeze counts as well.
    EXPECT_EQ(sim->play().gamePlayTime, (900u - 2u + 1u + 71u) * 40u);
    EXPECT_EQ(static_cast<std::uint32_t>(sim->play().runPlayTime), sim->play().gamePlayTime);
}

TEST_F(TimeUpTest, QuizCursorWrapsAndAnswersCountFromThe12thTick) {
    playUntilTimeUp();
    ASSERT_TRUE(stepUntil([&] { return game().state() == GameState::Quiz; }, 100));
    EXPECT_EQ(game().ticksInState(), 0u);
    play().quizRotation = 7;  // the right answer is at position 2

    tapThenStep(Key::Left);
    EXPECT_EQ(play().quizCursor, 2);
    tapThenStep(Key::Down);
    EXPECT_EQ(play().quizCursor, 0);
    tapThenStep(Key::Up);
    EXPECT_EQ(play().quizCursor, 2);
    tapThenStep(Key::Right);
    EXPECT_EQ(play().quizCursor, 0);
    tapThenStep(Key::Left);
    ASSERT_EQ(play().quizCursor, 2);

    while (game().ticksInState() < 9) step();
    tapThenStep(Key::Space);  // tick 10 of the state (ticksInState 10)
    tapThenStep(Key::Return);
    EXPECT_EQ(game().ticksInState(), 11u);
    EXPECT_EQ(game().nextState(), GameState::Verdict);
    EXPECT_TRUE(play().quizAnsweredRight);
}

TEST_F(TimeUpTest, RightAnswerEarns100AndWrongNothing) {
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        playUntilTimeUp();
        ASSERT_TRUE(stepUntil([&] { return game().state() == GameState::Quiz; }, 100));
        play().quizRotation = right ? 0 : 1;
        steps(11);
        tapThenStep(Key::Space);
        EXPECT_EQ(play().quizAnsweredRight, right);
        step();
        EXPECT_EQ(game().state(), GameState::Verdict);
        EXPECT_EQ(game().scoreValue(), right ? 200 : 100);
        EXPECT_TRUE(game().frozen());
        steps(30);
        EXPECT_EQ(game().state(), GameState::Verdict);
        step();
        EXPECT_EQ(game().state(), GameState::Playing);
        EXPECT_EQ(game().level(), 2);
        EXPECT_EQ(play().energyLimit, 5);
        EXPECT_EQ(play().tenantCount, 4);
    }
}

// Without lives the level is not set up, and the tenants of the old level go on as they were:
// none is counted that has no sprite.
TEST_F(SimTest, SettingUpALevelWithoutLivesLeavesTheTenantsAsTheyWere) {
    startPlaying();
    ASSERT_EQ(play().tenantCount, 3);
    game().livesDisplay().set(0);
    game().levelCounter().set(12);  // a level of eight tenants
    game().setUpLevel();
    EXPECT_EQ(play().tenantCount, 3);
    for (int i = 0; i < play().tenantCount; ++i) EXPECT_NE(game().run().tenants[i].sprite, nullptr);
    step();
    EXPECT_EQ(game().nextState(), GameState::GameOver);
}

TEST_F(SimTest, FreezeSuspendsLogicForExactlyThatManyTicks) {
    startPlaying();
    const auto ticks = game().ticksInState();
    game().freeze(3);
    steps(3);
    EXPECT_EQ(game().ticksInState(), ticks);
    step();
    EXPECT_EQ(game().ticksInState(), ticks + 1);
}

TEST_F(SimTest, SameSeedAndKeysReplayTheSameGame) {
    auto run = [&](std::uint32_t seed) {
        start(seed);
        sim->setMonkey(0.3, 77);
        std::vector<std::string> trace;
        for (int i = 0; i < 1500; ++i) {
            step();
            trace.push_back(sim->traceLine());
        }
        return trace;
    };
    const auto first = run(5);
    EXPECT_EQ(first, run(5));
    EXPECT_NE(first, run(6));
}

// Games share no state: two simulators stepped in turn play exactly as each does alone.
TEST_F(SimTest, TwoSimulatorsSteppedInTurnPlayAsEachAlone) {
    auto alone = [&](std::uint32_t seed) {
        sim::Simulator one(resources, seed);
        one.setMonkey(0.3, seed);
        std::vector<std::string> trace;
        for (int i = 0; i < 1500; ++i) {
            one.step();
            trace.push_back(one.traceLine());
        }
        return trace;
    };
    sim::Simulator a(resources, 5), b(resources, 6);
    a.setMonkey(0.3, 5);
    b.setMonkey(0.3, 6);
    std::vector<std::string> traceA, traceB;
    for (int i = 0; i < 1500; ++i) {
        a.step();
        b.step();
        traceA.push_back(a.traceLine());
        traceB.push_back(b.traceLine());
    }
    EXPECT_EQ(traceA, alone(5));
    EXPECT_EQ(traceB, alone(6));
    EXPECT_NE(traceA, traceB);
}

}  // namespace
