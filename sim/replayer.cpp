// The replaying timer and keys, and the loop that drives the controller through the stream.
#include "sim/replayer.h"

#include <algorithm>

#include "game/game.h"
#include "game/game_assets.h"
#include "game/game_controller.h"
#include "game/input_devices.h"
#include "game/services.h"
#include "sim/headless_devices.h"

namespace sim {

namespace {

using replay::Recording;
namespace op = replay::op;

// The cursor over the stream that the timer, the keys and the loop share. Once the game asks for
// something the stream does not hold next, the replay has failed; the timer then runs on by a
// second a reading so that no wait in the controller can hang.
class Stream {
public:
    explicit Stream(const Recording& r) : r_(r) {}

    bool atEnd() const { return pos_ >= r_.ops.size(); }
    std::uint8_t peek() const { return r_.ops[pos_]; }
    void skip() { ++pos_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(std::string why) {
        if (error_.empty()) error_ = std::move(why) + " at event " + std::to_string(pos_);
    }

    std::uint32_t time() {
        if (synthetic_ > 0) {
            --synthetic_;
            return last_;
        }
        if (!failed()) {
            if (atEnd())
                fail("the recording ends inside a tick");
            else if (peek() != op::time)
                fail("the game read the timer where the recording holds another event");
            else {
                ++pos_;
                return last_ = r_.times[ti_++];
            }
        }
        return last_ += 1000;
    }
    bool key(std::uint8_t expected) {
        if (!failed()) {
            if (atEnd())
                fail("the recording ends inside a tick");
            else if ((peek() & ~1u) != expected)
                fail("the game polled a key where the recording holds another event");
            else
                return r_.ops[pos_++] & 1u;
        }
        return false;
    }
    // The reads of a tick that began before the recording did give back the creation time.
    void repeatLastTime(int count) { synthetic_ = count; }

private:
    const Recording& r_;
    std::size_t pos_ = 0;
    std::size_t ti_ = 0;
    std::uint32_t last_ = 0;
    int synthetic_ = 0;
    std::string error_;
};

class ReplayTimer : public platform::Timer {
public:
    explicit ReplayTimer(Stream& s) : s_(s) {}
    std::uint32_t now() override { return s_.time(); }
    void sleep(std::uint32_t) override {}

private:
    Stream& s_;
};

class ReplayKeys : public platform::KeyLatch {
public:
    explicit ReplayKeys(Stream& s) : s_(s) {}
    bool query(platform::Key key) override { return s_.key(op::keyOp(key, false)); }
    bool isForeground() override { return s_.key(op::foreground); }

private:
    Stream& s_;
};

// Puts back what the recorded game found of the games before it, once, before it is built.
class CarryBack : public game::TickObserver {
public:
    explicit CarryBack(const game::RunCarry& carry) : carry_(carry) {}
    void gameCreated(game::RunState& run) override {
        if (!done_) run.restore(carry_);
        done_ = true;
    }
    void tickBegun(bool) override {}
    void tickEnded(bool) override {}
    void rebased() override {}
    void frozen(int) override {}

private:
    const game::RunCarry& carry_;
    bool done_ = false;
};

std::uint64_t fold(std::uint64_t h, std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
        h *= 0x100000001B3ull;
    }
    return h;
}

LevelDigest digestOf(const game::Game& g, std::uint32_t tick) {
    const game::PlayState& p = g.play();
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::int64_t v :
         {std::int64_t{g.level()}, std::int64_t{g.scoreValue()}, std::int64_t{g.lives()},
          std::int64_t{g.litEmptyRooms()}, std::int64_t{tick}, std::int64_t{static_cast<int>(g.state())},
          std::int64_t{p.heroFloor}, std::int64_t{p.heroPlace}, std::int64_t{p.energyLimit},
          static_cast<std::int64_t>(p.energy * 1000.0f)})
        h = fold(h, v);
    return {g.level(), tick, g.scoreValue(), h};
}

}  // namespace

TickTiming tickTiming(const Recording& r) {
    TickTiming t;
    std::size_t ti = 0;
    bool inTick = false, haveReading = false, havePrevious = false;
    std::uint32_t reading = 0, first = 0, previous = 0;
    for (std::uint8_t b : r.ops) {
        if ((b & 0xF0) == op::tick) {
            inTick = true;
            haveReading = false;
        } else if (b == op::time) {
            const std::uint32_t value = r.times[ti++];
            if (inTick) {
                reading = value;
                haveReading = true;
            }
        } else if (b == op::tickEnd && inTick) {
            inTick = false;
            if (!haveReading) continue;
            if (havePrevious) {
                const std::uint32_t gap = reading - previous;
                t.shortestGap = t.ticks == 1 ? gap : std::min(t.shortestGap, gap);
                t.longestGap = std::max(t.longestGap, gap);
            } else {
                first = reading;
                havePrevious = true;
            }
            previous = reading;
            ++t.ticks;
        }
    }
    t.span = previous - first;
    return t;
}

namespace {

ReplayResult play(const Recording& recording, const platform::ResourceSource& resources,
                  const std::function<void(const game::Game&, std::uint32_t, bool)>& eachTick, bool draw) {
    Stream stream(recording);
    ReplayTimer timer(stream);
    ReplayKeys keys(stream);
    game::KeyboardInput keyboard(keys);
    HeadlessDevices devices;
    CarryBack carryBack(recording.carry);
    game::Services services = devices.services(timer, resources, keyboard, &carryBack);

    ReplayResult result;
    services.drawing = draw;
    game::GameController controller(devices.frame, services);
    std::int32_t level = controller.game().level();
    auto afterTick = [&] {
        const game::Game& g = controller.game();
        if (g.level() != level) {
            result.levels.push_back(digestOf(g, result.ticks));
            level = g.level();
        }
        if (eachTick) eachTick(g, result.ticks, controller.lastTickDrawn());
        ++result.ticks;
    };
    auto endOfTick = [&] {
        if (!stream.failed() && (stream.atEnd() || stream.peek() != op::tickEnd))
            stream.fail("the tick read less than was recorded");
        else if (!stream.failed())
            stream.skip();
    };
    if (recording.createdInTick) {
        // The rest of the tick in which the game was created: its start and the wait read the
        // creation time again, as they did when it was recorded.
        devices.switches.startRequest = recording.startRequestAtCreation;
        stream.repeatLastTime(2);
        controller.tick();
        endOfTick();
        afterTick();
    }
    while (!stream.failed() && !stream.atEnd()) {
        const std::uint8_t b = stream.peek();
        if ((b & 0xF0) == op::tick) {
            stream.skip();
            devices.switches.startRequest = b & 1u;
            controller.tick();
            endOfTick();
            afterTick();
        } else if (b == op::rebase) {
            stream.skip();
            controller.rebase();
        } else if ((b & 0xF0) == op::freeze) {
            stream.skip();
            controller.freezeGame(b & 0x0F);
        } else if (b == op::gameOver) {
            stream.skip();
            if (!controller.gameOver())
                stream.fail("the recording ends the game before it is over");
            else
                result.finished = true;
            if (!stream.atEnd()) stream.fail("events after game over");
            break;
        } else {
            stream.fail("the game read less than was recorded");
        }
    }
    const game::Game& g = controller.game();
    result.levels.push_back(digestOf(g, result.ticks));
    result.ok = !stream.failed();
    result.error = stream.error();
    result.score = g.scoreValue();
    result.level = g.level();
    result.playTime = devices.switches.gamePlayTime;
    if (result.ok && recording.finished && !result.finished) {
        result.ok = false;
        result.error = "the recording does not reach game over";
    }
    return result;
}

}  // namespace

ReplayResult replayGame(const Recording& recording, const platform::ResourceSource& resources,
                        const std::function<void(const game::Game&, std::uint32_t, bool)>& eachTick) {
    return play(recording, resources, eachTick, true);
}

ReplayResult checkGame(const Recording& recording, const platform::ResourceSource& resources) {
    return play(recording, resources, {}, false);
}

}  // namespace sim
