// Scene elements, image elements and sprites: ageing, positions, movement, animation, blinking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/image_set.h"
#include "scene/memory_frame_buffer.h"
#include "scene/sprite.h"

namespace {

// An image set of n 2 x 2 frames; frame i is filled with the value 10 + i.
void fillFrames(scene::ImageSet& set, int n) {
    // The fill value lets a test tell from one pixel which frame is shown or drawn.
    for (int i = 0; i < n; ++i) set.appendNew(2, 2)->fill(static_cast<std::uint8_t>(10 + i));
}

}  // namespace

TEST(SceneElement, ExpiresOnceAgeExceedsLifetime) {
    // The age has to pass the lifetime, not just reach it: with 3 the fourth expire kills the
    // element, and with 0 the first one does.
    for (std::uint32_t lifetime : {0u, 3u}) {
        scene::SceneElement e;
        e.setLifetime(lifetime);
        for (std::uint32_t i = 0; i < lifetime; ++i) e.expire();
        EXPECT_FALSE(e.dead());
        e.expire();
        EXPECT_TRUE(e.dead()) << "lifetime " << lifetime;
    }
    scene::SceneElement forever;
    for (int i = 0; i < 1000; ++i) forever.expire();
    EXPECT_EQ(forever.age(), 1000u);
    EXPECT_FALSE(forever.dead());
}

TEST(SceneElement, PositionsTruncateTowardZero) {
    scene::SceneElement e;
    // Rounding down would give -1 and -2 here instead of 0 and -1.
    e.setPosition(-0.5f, -1.5f, 2.9f);
    EXPECT_EQ(e.x(), 0);
    EXPECT_EQ(e.y(), -1);
    EXPECT_EQ(e.z(), 2);
    e.setPosition(0, 0, 7);
    // The fraction is kept between moves: 0.6 still reads as 0, but the second step reaches 1.2
    // and reads as 1.
    e.moveBy(0.6f, 0);
    EXPECT_EQ(e.x(), 0);
    e.moveBy(0.6f, 0);
    EXPECT_EQ(e.x(), 1);
    EXPECT_EQ(e.posZ(), 7);
    e.setPositionXY(-2.9f, 1e20f);  // far outside int: held at the end, no undefined conversion
    EXPECT_EQ(e.x(), -2);
    EXPECT_EQ(e.y(), 2147483647);
}

TEST(Sprite, MovesByItsVelocity) {
    // Each x is read after a move, so the first case starts from 100.5, read as 100. Truncation
    // makes the negative case stay at 0 for -0.5 and first show -1 at -1.0.
    const struct {
        float start, velocity;
        std::vector<int> xs;
    } cases[] = {
        {100.0f, 0.5f, {100, 101, 101, 102, 102}},
        {0.0f, -0.5f, {0, -1, -1, -2}},
    };
    for (const auto& c : cases) {
        scene::Sprite s(nullptr, nullptr);
        s.setPosition(c.start, 0, 0);
        s.setVelocityX(c.velocity);
        std::vector<int> xs;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            s.move();
            xs.push_back(s.x());
        }
        EXPECT_EQ(xs, c.xs);
    }
}

TEST(Sprite, AnimatesThroughItsRange) {
    scene::ImageSet set;
    fillFrames(set, 8);
    scene::Sprite s(&set, nullptr);
    // A new sprite's range ends at the last image of its set.
    EXPECT_EQ(s.lastFrame(), 7);
    s.setFrameRange(0, 3);
    s.setAnimating(true);
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        s.update();
        frames.push_back(s.currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0, 1, 2}));  // delay 0: every tick
    EXPECT_EQ(s.frame()->pixels()[0], 12);

    s.setFrameRange(0, 3);  // the same range: no restart
    EXPECT_EQ(s.currentFrame(), 2);
    // Frame 2 is two past the start of the old range, so it becomes 4 + 2 = 6.
    s.setFrameRange(4, 7);  // same length: the phase is kept
    EXPECT_EQ(s.currentFrame(), 6);
    EXPECT_EQ(s.frame()->pixels()[0], 16);
    s.setFrameRange(1, 1);
    for (int i = 0; i < 3; ++i) s.update();
    EXPECT_EQ(s.currentFrame(), 1);

    // The length changes, so the animation restarts at frame 0 although frame 1 also lies in the
    // new range.
    s.setFrameRange(0, 7);
    s.setFrameDelay(4);  // each frame for 5 ticks
    std::vector<int> slow;
    for (int i = 0; i < 10; ++i) {
        s.update();
        slow.push_back(s.currentFrame());
    }
    EXPECT_EQ(slow, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2}));
}

TEST(Sprite, BlinkCycle) {
    // Visibility flips on every update whose number is a multiple of the period. With 5 the first
    // visible stretch is therefore only four updates long, as the fifth already hides the sprite.
    const struct {
        int period;
        std::string pattern;  // visibility after each update, 1 = visible
    } cases[] = {
        {1, "010101"},
        {5, "1111000001111100000"},
    };
    for (const auto& c : cases) {
        scene::Sprite s(nullptr, nullptr);
        s.setBlinkPeriod(c.period);
        s.setBlinking(true);
        std::string seen;
        for (std::size_t i = 0; i < c.pattern.size(); ++i) {
            s.update();
            seen += s.visible() ? '1' : '0';
        }
        EXPECT_EQ(seen, c.pattern) << "period " << c.period;
        // The second pattern ends hidden, so this shows that switching blinking off makes the
        // sprite visible again.
        s.setBlinking(false);
        EXPECT_TRUE(s.visible());
    }
}

TEST(Sprite, DrawsWithItsHotSpotAndNeverAges) {
    scene::MemoryFrameBuffer screen(20, 20);
    scene::ImageSet set;
    fillFrames(set, 1);
    scene::Sprite s(&set, &screen);
    s.setPosition(5, 5, 0);  // hot-spot (1, 1): top-left at (4, 4)
    // A plain element with lifetime 0 would be dead after this one expire.
    s.setLifetime(0);
    s.expire();
    EXPECT_FALSE(s.dead());
    s.draw();
    EXPECT_EQ(screen.row(4)[4], 10);
    EXPECT_EQ(screen.row(5)[5], 10);
    // The 2 x 2 frame covers 4 and 5 in both directions, so 6 is the first pixel outside it.
    EXPECT_EQ(screen.row(6)[6], 0);
    s.setVisible(false);
    screen.fill(0);
    s.draw();
    EXPECT_EQ(screen.row(4)[4], 0);
}
