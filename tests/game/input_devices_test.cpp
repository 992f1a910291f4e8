// The edge rules of the keyboard and the pointer.
#include <gtest/gtest.h>

#include "game/input_devices.h"
#include "platform/fake/scripted_keys.h"

namespace {

using platform::Key;

// Drives the keyboard through scripted keys and the mouse through direct calls, then reads the
// step, pressed and held fields they leave behind. A key change reaches those fields only when
// poll runs, so each test sets up keys first, polls, then checks. The fixture declares keys before
// keyboard because members are built in that order and keyboard is constructed from keys.
struct KeyboardTest : ::testing::Test {
    platform::fake::ScriptedKeys keys;
    game::KeyboardInput keyboard{keys};
};

TEST_F(KeyboardTest, HeldArrowStepsOnlyAtTheFirstPoll) {
    keys.press(Key::Right);
    keyboard.poll();
    EXPECT_EQ(keyboard.stepX, 1);
    keyboard.poll();
    EXPECT_EQ(keyboard.stepX, 0);
    keys.release(Key::Right);
    // This poll sees the arrow up, so the press after it is a new edge: stepX reads 1, 0, then 1
    // again.
    keyboard.poll();
    keys.press(Key::Right);
    keyboard.poll();
    EXPECT_EQ(keyboard.stepX, 1);
}

TEST_F(KeyboardTest, LeftAndUpWinOverRightAndDownInOnePoll) {
    keys.tap(Key::Left);
    keys.tap(Key::Right);
    keys.tap(Key::Up);
    keys.tap(Key::Down);
    keyboard.poll();
    EXPECT_EQ(keyboard.stepX, -1);
    EXPECT_EQ(keyboard.stepY, -1);
}

TEST_F(KeyboardTest, TapBetweenPollsCountsAsPressAndHeldSpaceDoesNotRepeat) {
    keys.tap(Key::Space);
    keyboard.poll();
    EXPECT_EQ(keyboard.primaryPressed, 1);
    EXPECT_EQ(keyboard.primaryHeld, 1);  // the latch reported it down at this query
    keyboard.poll();
    EXPECT_EQ(keyboard.primaryPressed, 0);
    EXPECT_EQ(keyboard.primaryHeld, 0);

    keys.press(Key::Return);
    keyboard.poll();
    // The first poll uses up the press of Return; by the second only the held flag is left.
    keyboard.poll();
    EXPECT_EQ(keyboard.secondaryPressed, 0);
    EXPECT_EQ(keyboard.secondaryHeld, 1);
}

TEST_F(KeyboardTest, BackgroundPollKeepsTheLastOutputs) {
    keys.tap(Key::Down);
    keyboard.poll();
    keys.setForeground(false);
    // Up would turn stepY to -1 if it were read; the 1 left by Down shows that the outputs are
    // neither updated nor cleared.
    keys.tap(Key::Up);
    keyboard.poll();
    EXPECT_EQ(keyboard.stepY, 1);
}

TEST_F(KeyboardTest, ResetMakesHeldArrowsNewButNotHeldSpace) {
    keys.press(Key::Left);
    keys.press(Key::Space);
    keyboard.poll();
    // Reset forgets that Left was down, so the next poll steps again, while Space still counts as
    // down and gives no second press.
    keyboard.reset();
    EXPECT_EQ(keyboard.stepX, 0);
    EXPECT_EQ(keyboard.primaryPressed, 0);
    EXPECT_EQ(keyboard.primaryHeld, 1);
    keyboard.poll();
    EXPECT_EQ(keyboard.stepX, -1);
    EXPECT_EQ(keyboard.primaryPressed, 0);
}

TEST(MouseInput, ClickCountsWhenTheButtonGoesUp) {
    game::MouseInput mouse;
    mouse.setPrimaryHeld(true);
    mouse.poll();
    EXPECT_EQ(mouse.primaryPressed, 0);
    mouse.setPrimaryHeld(false);
    mouse.poll();
    EXPECT_EQ(mouse.primaryPressed, 1);
    mouse.poll();
    EXPECT_EQ(mouse.primaryPressed, 0);
}

TEST(MouseInput, MoveWithOneButtonMarksItHeldAndNeverClears) {
    game::MouseInput mouse;
    mouse.movedTo(10, -4, false, true);
    EXPECT_EQ(mouse.secondaryHeld, 1);
    EXPECT_EQ(mouse.pointerX, 10);
    EXPECT_EQ(mouse.pointerY, -4);
    // False flags leave the held state as it was; only a true one sets it.
    mouse.movedTo(11, 0, false, false);
    EXPECT_EQ(mouse.secondaryHeld, 1);
    mouse.reset();
    EXPECT_EQ(mouse.pointerX, 0);
    EXPECT_EQ(mouse.secondaryHeld, 1);
}

}  // namespace
