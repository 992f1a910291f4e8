// What each state paints, on crafted flat-colour pictures.
#include <algorithm>
#include <utility>
#include <vector>

#include "crafted_art.h"
#include "scene/palette.h"
#include "sim_fixture.h"

namespace {

using namespace gametest;

using game::Game;
using game::GameState;

class DrawTest : public SimTest {
protected:
    void SetUp() override { addCraftedArt(resources); }
    // Read through the const frame: a writable row counts as a write.
    int pixel(int x, int y) { return std::as_const(*sim).frame().row(y)[x]; }
    std::uint32_t writes() const { return std::as_const(*sim).frame().writes(); }
    int paletteRed() {
        const scene::Palette* p = sim->frame().requestedPalette();
        return p ? (*p)[0].r : -1;
    }
};

TEST_F(DrawTest, TitleShowsItsFirstOverlayFor70TicksThenTheSecond) {
    start();
    step();  // not drawn: exactly due
    step();
    EXPECT_EQ(pixel(10, 10), 2);
    EXPECT_EQ(paletteRed(), 140);
    while (game().ticksInState() < 70) step();
    EXPECT_EQ(pixel(10, 10), 1);  // at exactly 70 neither overlay
    step();
    EXPECT_EQ(pixel(10, 10), 3);
}

TEST_F(DrawTest, TheOpeningIsTheFirstTicksPictureAndAStillScreenIsDrawnAgainOnlyOnceOverwritten) {
    start();
    const scene::MemoryFrameBuffer& frame = std::as_const(*sim).frame();
    sim->controller().drawOpening();
    EXPECT_EQ(frame.row(10)[10], 2);
    EXPECT_EQ(paletteRed(), 140);
    EXPECT_EQ(game().run().drawCount, 0u) << "the opening is no draw";
    const std::vector<std::uint8_t> opening(frame.pixels(), frame.pixels() + frame.byteSize());
    steps(2);
    EXPECT_TRUE(std::equal(opening.begin(), opening.end(), frame.pixels()));

    // Nothing changes on the title until tick 70: the frame is not written at all.
    const std::uint32_t still = frame.writes();
    while (game().ticksInState() < 60) step();
    EXPECT_EQ(frame.writes(), still);
    // Something else drew over it (a pause band, say): the next tick puts the title back.
    sim->frame().fill(0);
    step();
    EXPECT_EQ(frame.row(10)[10], 2);
    EXPECT_EQ(frame.row(430)[300], opening[430 * 332 + 300]);
    EXPECT_NE(frame.writes(), still);
    // Past tick 70 the second overlay; the house screen is drawn every tick.
    steps(20);
    EXPECT_EQ(frame.row(10)[10], 3);
    startPlaying();
    const std::uint32_t playing = writes();
    step();
    EXPECT_NE(writes(), playing);
    // The opening is only for a game that has not ticked yet.
    const std::uint32_t afterTick = writes();
    sim->controller().drawOpening();
    EXPECT_EQ(writes(), afterTick);
}

TEST_F(DrawTest, HouseScreenPaintsLitRoomsMetersStatusAndFigures) {
    startPlaying();
    emptyHouse();
    lightEmptyRoom(2, 1, 100);  // kind 2: x 151 to 330, rows 120 to 176
    game().scoreDisplay().set(15);
    play().energy = 4.5f;  // limit 9: the bar shows 97 / 9 * 4.5 = 48 columns
    steps(45);             // past the hero's blinking
    EXPECT_EQ(paletteRed(), 139);

    EXPECT_EQ(pixel(200, 170), 20);  // lit room
    EXPECT_EQ(pixel(150, 170), 10);  // the wall beside it stays dark
    EXPECT_EQ(pixel(200, 200), 10);  // below the floor band

    // The meter of the right room at (320, 159 - 30): its timer has run 45 ticks further, to 55,
    // so (200 - 55) * 0.24 = 34 rows are erased from the top.
    const int y0 = game::floorY[2] - 30;
    EXPECT_EQ(pixel(321, y0 + 33), 20);
    EXPECT_EQ(pixel(321, y0 + 34), 51);
    EXPECT_EQ(pixel(320, y0 + 5), 50);  // the frame over it

    // Score "15" ending at x 205; lives from x 93; the energy bar from x 223.
    EXPECT_EQ(pixel(191, 425), 101);
    EXPECT_EQ(pixel(204, 425), 105);
    EXPECT_EQ(pixel(93, 425), 30);
    EXPECT_EQ(pixel(93 + 3 * 14 - 1, 425), 30);
    EXPECT_EQ(pixel(93 + 3 * 14, 425), 10);
    const int w = static_cast<int>(97.0 / 9 * play().energy);
    EXPECT_EQ(pixel(223 + w - 1, 425), 60);
    EXPECT_EQ(pixel(223 + w, 425), 10);

    // The hero stands in the stairwell of floor 6, facing right, his image centred on (28, 400).
    EXPECT_EQ(pixel(28, 400), 70);
}

TEST_F(DrawTest, FiddlerAndHisBlinkingFuseMeter) {
    startPlaying();
    emptyHouse();
    lightEmptyRoom(3, 1);
    play().fiddlerFloor = 3;
    play().fiddlerCountdown = 60;
    const int y0 = game::floorY[3] - 30;
    bool meterSeen = false, meterHidden = false;
    for (int i = 0; i < 8; ++i) {
        step();
        EXPECT_GE(pixel(275, y0 + 20), 80);
        EXPECT_LE(pixel(275, y0 + 20), 81);
        (pixel(300, y0 + 47) == 50 ? meterSeen : meterHidden) = true;
    }
    EXPECT_TRUE(meterSeen);
    EXPECT_TRUE(meterHidden);
}

TEST_F(DrawTest, TimeUpPanelStaysWhileTheStateDrawsNothing) {
    startPlaying();
    emptyHouse();
    ASSERT_TRUE(stepUntil([&] { return game().state() == GameState::TimeUp; }, 1000));
    for (int i = 0; i < 70; ++i) {
        step();
        ASSERT_EQ(pixel(130 + 100, 129 + 50), 40) << i;
        ASSERT_EQ(pixel(20, 20), 10);
    }
    step();
    EXPECT_EQ(game().state(), GameState::Quiz);
    EXPECT_EQ(paletteRed(), 141);
    EXPECT_EQ(pixel(20, 20), 6);  // the question overlay over the quiz background
}

TEST_F(DrawTest, QuizMarkerFollowsTheCursorAndVerdictShowsItsPicture) {
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Swedish");
        startPlaying();
        sim->menu().englishQuiz = english;
        emptyHouse();
        ASSERT_TRUE(stepUntil([&] { return game().state() == GameState::Quiz; }, 1100));
        EXPECT_EQ(pixel(20, 20), english ? 16 : 6) << "the question overlay in the quiz's language";
        play().quizRotation = 0;
        for (int expected : {1, 2, 0}) {
            tapThenStep(Key::Right);
            EXPECT_EQ(play().quizCursor, expected);
            EXPECT_EQ(pixel(131 + 8, 244 + 9), 90 + expected);
            // The marker ends short of the answer's first column.
            EXPECT_NE(pixel(149, 244 + 9), 90 + expected);
            step();  // released, so the next tap is a new press
        }
        steps(12);
        tapThenStep(Key::Space);
        step();
        EXPECT_EQ(game().state(), GameState::Verdict);
        EXPECT_EQ(pixel(20, 20), 7);  // right-answer picture
        EXPECT_EQ(paletteRed(), 141);
    }
}

TEST_F(DrawTest, TenantImagesAreExtendedOnceToAWalkingCycleAndItsMirror) {
    start();
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            sim->controller().requestNewGame();  // reloads and extends again
            step();
        }
        auto& set = const_cast<scene::ImageSet&>(game().assets().tenantImages[2]);
        ASSERT_EQ(set.count(), 8);
        const int cycle[4] = {0, 1, 2, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(set.get(i)->row(5)[0], 200 + cycle[i]) << i;
            EXPECT_EQ(set.get(i + 4)->row(5)[21], 200 + cycle[i]) << i;  // mirrored
            EXPECT_EQ(set.get(i + 4)->row(5)[0], 110 + cycle[i]) << i;
        }
    }
}

TEST_F(DrawTest, GameOverShowsItsOverlayOnTheTitlePaletteAndTheScoresOnAPlate) {
    startPlaying();
    sim->play().bestOfRun = 70;  // an earlier game of this run
    emptyHouse();
    game().livesDisplay().set(1);
    game().scoreDisplay().set(120);
    play().fiddlerFloor = 1;
    play().fiddlerCountdown = 1;
    ASSERT_TRUE(stepUntil([&] { return game().state() == GameState::GameOver; }, 40));
    step();
    EXPECT_EQ(pixel(20, 20), 4);
    EXPECT_EQ(paletteRed(), 140);
    // The plate at (16, 380): a frame round a face, both unlike the overlay beneath.
    EXPECT_NE(pixel(16, 380), 4);
    EXPECT_NE(pixel(19, 383), pixel(16, 380));
    EXPECT_EQ(pixel(315, 425), pixel(16, 380));
    EXPECT_EQ(sim->play().bestOfRun, 120) << "this game beat the run's best";
    // The screen stands still: drawn again only after something else drew over it.
    const std::uint32_t still = writes();
    steps(3);
    EXPECT_EQ(writes(), still);
    const int face = pixel(315, 425);
    sim->frame().fill(0);
    step();
    EXPECT_EQ(pixel(20, 20), 4);
    EXPECT_EQ(pixel(315, 425), face);
}

TEST_F(DrawTest, ALifeLostIsExplainedOnAPlateThatLeavesTheAccidentInSight) {
    struct Case {
        const char* name;
        int fiddlerFloor;  // -1: lost to waste
        int plateY;
    } cases[] = {{"waste", -1, 186}, {"accident upstairs", 1, 186}, {"accident on the middle floor", 3, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPlaying();
        emptyHouse();
        if (c.fiddlerFloor >= 0) {
            play().fiddlerFloor = c.fiddlerFloor;
            play().fiddlerCountdown = 1;
        } else {
            game().levelCounter().set(10);  // limit 3: three lit empty rooms at the limit
            game().setUpLevel();
            emptyHouse();
            for (int floor = 0; floor < 3; ++floor) lightEmptyRoom(floor, 0);
            play().energy = 3.0f;
        }
        ASSERT_TRUE(stepUntil([&] { return game().state() == GameState::LifeLost; }, 40));
        step();
        ASSERT_EQ(play().accident, c.fiddlerFloor >= 0);
        const int y = c.plateY;
        EXPECT_TRUE(pixel(44, y) != 10 && pixel(46, y + 4) != pixel(44, y) &&
                    pixel(287, y + 55) == pixel(44, y));
        if (c.fiddlerFloor == 3) {
            EXPECT_EQ(pixel(200, 200), 10) << "the middle floor stays in sight";
        }
    }
}

}  // namespace
