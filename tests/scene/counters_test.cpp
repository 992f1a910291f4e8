// Counters and their tamper flag, number displays in both modes, and the countdown clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/fake_timer.h"
#include "scene/clock.h"
#include "scene/image_set.h"
#include "scene/memory_frame_buffer.h"
#include "scene/number_display.h"

namespace {

// Ten 7 x 10 digits; digit d is filled with the value 100 + d.
void makeDigits(scene::ImageSet& digits) {
    for (int d = 0; d < 10; ++d) digits.appendNew(7, 10)->fill(static_cast<std::uint8_t>(100 + d));
}

// The digits found along row y, as (x of the digit's left edge, digit).
std::vector<std::pair<int, int>> digitsOnRow(const scene::Image& screen, int y) {
    std::vector<std::pair<int, int>> found;
    for (int x = 0; x < screen.width(); ++x) {
        int v = screen.row(y)[x];
        // A digit starts where the pixel value differs from its left neighbour, so two equal
        // digits that touch would count as one. The case that draws 0042 therefore uses a spacing
        // of 1, which leaves a background column between its zeros.
        bool edge = x == 0 || screen.row(y)[x - 1] != v;
        if (v >= 100 && v < 110 && edge) found.push_back({x, v - 100});
    }
    return found;
}

}  // namespace

TEST(Counter, DetectsTamperingWithItsCells) {
    bool tampered = false;
    scene::Counter counter(&tampered);
    counter.set(1234);
    counter.add(-34);
    EXPECT_EQ(counter.get(), 1200);
    EXPECT_EQ(counter.cells().decode(), 1200);
    EXPECT_FALSE(tampered);

    counter.add(2147483647);  // wraps rather than overflowing
    // The sum is formed in unsigned arithmetic because the signed one would overflow, which is
    // undefined. 1200 + 2147483647 = 2147484847, which converts to -2147482449.
    EXPECT_EQ(counter.get(), static_cast<std::int32_t>(1200u + 2147483647u));

    protocol::CounterCells cells;
    scene::Counter external(cells, &tampered);
    external.set(500);
    EXPECT_EQ(cells.decode(), 500) << "the value lives in the external cells";
    cells.first ^= 1;  // a memory editor changes one cell
    // Changing a cell raises nothing by itself; the mismatch is noticed by the next counter
    // operation, here the add.
    EXPECT_FALSE(tampered);
    external.add(1);  // the operation still completes
    EXPECT_TRUE(tampered);
    // The add wrote a matching pair again, so the cells alone no longer show the change and only
    // the flag remembers it.
    EXPECT_TRUE(cells.consistent());

    // All the counters here report through this one flag, and it stays set until cleared by hand.
    tampered = false;
    protocol::CounterCells kept = protocol::CounterCells::encode(77);
    // With the last argument true, the counter takes over the value already in the cells and
    // checks them on construction. Without it, the fresh cells above raised no flag.
    scene::Counter adopted(kept, &tampered, true);
    EXPECT_EQ(adopted.get(), 77);
    EXPECT_FALSE(tampered);
    protocol::CounterCells zero;
    scene::Counter adoptedZero(zero, &tampered, true);  // never written cells are not a valid stored form
    EXPECT_TRUE(tampered);
}

TEST(NumberDisplay, DigitAlignment) {
    scene::MemoryFrameBuffer screen(200, 20);
    scene::ImageSet digits;
    makeDigits(digits);
    // With alignment 1 the number starts at x 100, with 2 it ends there and with 0 it is centred.
    // Value 7 padded to two digits takes 2 * (7 + 1) = 16 pixels, so it starts at 84; 123 without
    // spacing takes 21, so it starts at 100 - 10 = 90. A negative value is drawn as 0.
    const struct {
        int value, minDigits, spacing, alignment;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {7, 2, 1, 2, {{84, 0}, {92, 7}}},
        {123, 0, 0, 0, {{90, 1}, {97, 2}, {104, 3}}},
        {-5, 0, 0, 1, {{100, 0}}},
        {0, 0, 0, 1, {{100, 0}}},
        {42, 4, 1, 1, {{100, 0}, {108, 0}, {116, 4}, {124, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The cases share one screen, so digits left from the previous case would be found again.
        screen.fill(0);
        scene::NumberDisplay display(&digits, &screen);
        display.minDigits = c.minDigits;
        display.spacing = c.spacing;
        display.alignment = c.alignment;
        display.set(c.value);
        display.setPositionXY(100, 5);
        display.draw();
        EXPECT_EQ(digitsOnRow(screen, 5), c.expected);
    }
}

TEST(NumberDisplay, IconsAndPlainCounters) {
    scene::MemoryFrameBuffer screen(200, 20);
    scene::Image icon(4, 4);
    icon.fill(50);
    // Value 5 stops at three icons. Two icons take up 14 pixels, so they start at 100 - 14 = 86
    // with alignment 2 and at 100 - 7 = 93 with alignment 0. Zero and negative values draw
    // nothing, which leaves firstX at -1.
    const struct {
        int value, alignment;
        int firstX, count;
    } cases[] = {{5, 1, 100, 3}, {2, 0, 93, 2}, {2, 2, 86, 2}, {0, 1, -1, 0}, {-3, 1, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        screen.fill(0);
        scene::NumberDisplay lives(&icon, 3, &screen);
        lives.alignment = c.alignment;
        lives.set(c.value);
        lives.setPositionXY(100, 0);
        lives.draw();
        int count = 0, firstX = -1;
        for (int x = 0; x < 200; ++x)
            if (screen.row(0)[x] == 50 && (x == 0 || screen.row(0)[x - 1] != 50)) {
                if (firstX < 0) firstX = x;
                ++count;
            }
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(firstX, c.firstX);
    }

    screen.fill(0);
    // A display without images or a target still keeps its value, and drawing it does nothing.
    scene::NumberDisplay plain;
    plain.set(9);
    plain.draw();
    EXPECT_EQ(plain.get(), 9);
    EXPECT_EQ(plain.target(), nullptr);
    EXPECT_TRUE(digitsOnRow(screen, 0).empty());
}

// Time moves only when a test advances the timer, so the countdowns are exact. Clocks are locals
// of the test bodies and so are destroyed before the timer, screen and digits they use.
class ClockTest : public testing::Test {
protected:
    void SetUp() override { makeDigits(digits); }

    platform::fake::FakeTimer timer{5000};
    scene::MemoryFrameBuffer screen{200, 20};
    scene::ImageSet digits;
};

TEST_F(ClockTest, CountsDownClockSeconds) {
    scene::Clock clock{timer};
    clock.tick();
    clock.start();  // both do nothing before the displays exist
    EXPECT_FALSE(clock.hasDisplays());
    EXPECT_FALSE(clock.expired());
    clock.createDisplays(&digits, &screen);
    clock.setTime(10, 0);
    // Starting moves the display straight into the first second, from 10:00 to 9:59.
    clock.start();
    EXPECT_EQ(clock.minutesDisplay()->get(), 9);
    EXPECT_EQ(clock.secondsDisplay()->get(), 59);
    // A clock second lasts 200 ms by default, so 59 of them bring the seconds to 0 while the
    // minute stays.
    timer.advance(59 * 200);
    clock.tick();
    EXPECT_EQ(clock.minutesDisplay()->get(), 9);
    EXPECT_EQ(clock.secondsDisplay()->get(), 0);
    timer.advance(200);
    clock.tick();
    EXPECT_EQ(clock.minutesDisplay()->get(), 8);
    EXPECT_EQ(clock.secondsDisplay()->get(), 59);

    scene::Clock minute{timer};
    minute.createDisplays(&digits, &screen);
    minute.setTime(1, 0);
    minute.start();
    // One clock minute is 60 * 200 = 12000 ms. The display reaches 0:00 after 11800 ms, but the
    // clock expires only when that last second is over too.
    timer.advance(12000 - 1);
    minute.tick();
    EXPECT_FALSE(minute.expired());
    timer.advance(1);
    minute.tick();
    EXPECT_TRUE(minute.expired());
    EXPECT_EQ(minute.minutesDisplay()->get(), -1);  // drawn as 00
    EXPECT_EQ(minute.secondsDisplay()->get(), 0);
    timer.advance(100000);
    minute.tick();
    EXPECT_EQ(minute.secondsDisplay()->get(), 0);  // frozen once expired
    EXPECT_EQ(minute.minutesDisplay()->get(), -1);
}

TEST_F(ClockTest, EdgeDurationsAndRates) {
    scene::Clock zero{timer};
    zero.createDisplays(&digits, &screen);
    // Negative times are clamped to zero, and a clock of zero length expires in start() itself,
    // without a tick.
    zero.setTime(-3, -5);
    EXPECT_EQ(zero.durationMinutes(), 0);
    EXPECT_EQ(zero.minutesDisplay()->get(), 0);
    EXPECT_EQ(zero.secondsDisplay()->get(), 0);
    zero.start();
    EXPECT_TRUE(zero.expired());

    for (int rate : {0, -20}) {
        scene::Clock odd{timer};
        odd.msPerSecond = rate;  // treated as 1 ms per clock second, never a division by zero
        odd.createDisplays(&digits, &screen);
        odd.setTime(1, 0);
        odd.start();
        timer.advance(30);
        odd.tick();
        // At 1 ms per clock second, 30 ms take the seconds from 59 to 29.
        EXPECT_EQ(odd.secondsDisplay()->get(), 29);
    }

    timer.set(0xFFFFFF00u);  // the millisecond timer wraps during the countdown
    scene::Clock wrapping{timer};
    wrapping.createDisplays(&digits, &screen);
    wrapping.setTime(1, 0);
    wrapping.start();
    // The timer goes from 0xFFFFFF00 to 0x100, yet the elapsed time must still come out as 512 ms.
    // That is two whole clock seconds, so 57 is shown.
    timer.advance(0x200);
    wrapping.tick();
    EXPECT_EQ(wrapping.secondsDisplay()->get(), 59 - 0x200 / 200);
}

TEST_F(ClockTest, DrawsMinutesAndSecondsEndingAtTheirPlaces) {
    scene::Clock clock{timer};
    clock.createDisplays(&digits, &screen);
    clock.setTime(3, 0);
    clock.start();
    clock.setPositionXY(60, 2);
    clock.draw();
    // "02" ends at x 60, "59" at x 105; each digit 7 wide plus spacing 1.
    EXPECT_EQ(digitsOnRow(screen, 2), (std::vector<std::pair<int, int>>{{44, 0}, {52, 2}, {89, 5}, {97, 9}}));
    // Without clearing, the minutes from the first draw would still be on the screen. The seconds
    // must keep their place when the minutes are hidden.
    screen.fill(0);
    clock.showMinutes = false;
    clock.draw();
    EXPECT_EQ(digitsOnRow(screen, 2), (std::vector<std::pair<int, int>>{{89, 5}, {97, 9}}));
}
