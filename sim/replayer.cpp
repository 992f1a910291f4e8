// The replaying timer and keys, and the loop that drives the controller through the stream.
#include "sim/replayer.h"

#include <algorithm>

#include "game/game.h"
#include "game/game_assets.h"
#include "game/game_controller.h"
#include "game/input_devices.h"
#include "game/services.h"
#include "scene/palette.h"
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
    // Keeps the first reason only: what goes wrong after it is a consequence, and its position
    // would mislead.
    void fail(std::string why) {
        if (error_.empty()) error_ = std::move(why) + " at event " + std::to_string(pos_);
    }

    // Answers from three sources in order: the repeats still owed by repeatLastTime, the next
    // recorded reading, and after a failure the made-up clock. The call that detects the failure
    // already falls through to that clock.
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
                // Readings lie apart from the events, so pos_ and ti_ advance together here and
                // nowhere else does ti_ move. The recording must hold one entry in times for each
                // op::time.
                return last_ = r_.times[ti_++];
            }
        }
        return last_ += 1000;
    }
    // The lowest bit of a key event is the recorded answer and the rest says which query it was,
    // so `expected` must come with that bit clear. After a failure the answer is false, as if no
    // key were pressed.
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
    // The latest reading given out. The reads made while the controller is constructed set it,
    // which is what makes it the creation time when step() asks for repeats.
    std::uint32_t last_ = 0;
    int synthetic_ = 0;
    std::string error_;
};

class ReplayTimer : public platform::Timer {
public:
    explicit ReplayTimer(Stream& s) : s_(s) {}
    std::uint32_t now() override { return s_.time(); }
    // Returns at once: replayed time moves through the recorded readings, so a replay runs as fast
    // as the machine allows.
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
        // Restores for the first game only; a later gameCreated leaves the run as the replayed
        // games before it made it.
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

// Mixes the eight bytes of v into h, lowest first. Shifting instead of reading memory gives the
// same digest on machines of either byte order, and the multiply after each byte makes the order
// of the values count.
std::uint64_t fold(std::uint64_t h, std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
        h *= 0x100000001B3ull;
    }
    return h;
}

// The order and choice of the values are part of the digest: changing either makes new digests
// differ from stored ones for the same play. Energy goes in as whole thousandths, so 13.5 enters
// as 13500 and smaller differences are dropped.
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

// Walks the events once without playing the game. Only ticks opened by an op::tick count: the tail
// of a tick in which the game was created has a tickEnd but no opening event, so it is passed over
// together with its readings.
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
                // Each later reading replaces the one before, so at tickEnd this holds the tick's
                // last.
                reading = value;
                haveReading = true;
            }
        } else if (b == op::tickEnd && inTick) {
            inTick = false;
            // A tick that never read the timer has no place in time, so it is neither counted nor
            // used as the end of a gap.
            if (!haveReading) continue;
            if (havePrevious) {
                // Unsigned subtraction gives the right gap even when the timer wrapped between the
                // two ticks.
                const std::uint32_t gap = reading - previous;
                // ticks is still 1 at the first gap, which is taken as it is; a minimum against
                // the initial 0 would stay 0 for good.
                t.shortestGap = t.ticks == 1 ? gap : std::min(t.shortestGap, gap);
                t.longestGap = std::max(t.longestGap, gap);
                // A gap of 50 ms counts in entry 50, one of 350 ms in the last entry, 200.
                ++t.gapCounts[std::min<std::size_t>(gap, t.gapCounts.size() - 1)];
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

// Members are built in the order they are declared, and that order matters: the timer and keys
// need the stream, the services need the devices, and the controller needs the services. The
// services point into this object, so it must stay where it was built; Replayer keeps it on the
// heap.
struct Replayer::State {
    State(const Recording& r, const platform::ResourceSource& resources, platform::SoundOutput* sound,
          platform::MidiOutput* midi, bool drawing)
        : recording(r),
          stream(r),
          timer(stream),
          keys(stream),
          keyboard(keys),
          carryBack(r.carry),
          soundSystem(sound ? *sound : devices.soundOutput),
          services{timer,         resources,    keyboard,
                   devices.mouse, soundSystem,  midi ? *midi : devices.midi,
                   devices.menu,  devices.play, devices.tampered,
                   &carryBack,    drawing},
          controller(devices.frame, services),
          level(controller.game().level()) {}

    // The recording says whether a Start Game request was waiting at the tick's start; the
    // replayer stands in for the menu that gave it.
    void requestStart(bool waiting) {
        // A request waits while startRequests is ahead of the number taken. With 3 taken, 4 means
        // one is waiting and 3 means none. It is set anew before each tick, so no request is left
        // over from the tick before.
        devices.menu.startRequests = devices.play.startRequestsTaken + (waiting ? 1u : 0u);
    }
    // Compares levels before counting the tick, so a digest carries the zero-based number of the
    // tick that left the level. Its values are those after the change, with the new level's
    // number.
    void afterTick() {
        const game::Game& g = controller.game();
        if (g.level() != level) {
            result.levels.push_back(digestOf(g, result.ticks));
            level = g.level();
        }
        ++result.ticks;
    }
    // Catches a tick that asked for too little; one that asks for too much fails inside Stream.
    // Must follow each controller tick, as it also steps over the tickEnd event.
    void endOfTick() {
        if (!stream.failed() && (stream.atEnd() || stream.peek() != op::tickEnd))
            stream.fail("the tick read less than was recorded");
        else if (!stream.failed())
            stream.skip();
    }
    // The last digest is added even when the replay failed, to show how far it got. Its tick is
    // the number of ticks played: after 10 ticks it says 10, while a level left in the last of
    // them says 9.
    void finish() {
        done = true;
        const game::Game& g = controller.game();
        result.levels.push_back(digestOf(g, result.ticks));
        result.ok = !stream.failed();
        result.error = stream.error();
        result.score = g.scoreValue();
        result.level = g.level();
        result.playTime = devices.play.gamePlayTime;
        // Covers a stream that ran out cleanly without its game-over event. An earlier error is
        // kept, since this is tested only when all went well so far.
        if (result.ok && recording.finished && !result.finished) {
            result.ok = false;
            result.error = "the recording does not reach game over";
        }
    }

    const Recording& recording;
    Stream stream;
    ReplayTimer timer;
    ReplayKeys keys;
    game::KeyboardInput keyboard;
    HeadlessDevices devices;
    CarryBack carryBack;
    // Used in place of the one inside devices, so that a caller's sound output can be put
    // underneath.
    audio::SoundSystem soundSystem;
    game::Services services;
    game::GameController controller;
    ReplayResult result;
    std::int32_t level;
    bool begun = false;
    bool done = false;
};

Replayer::Replayer(const Recording& recording, const platform::ResourceSource& resources, bool drawing)
    : s_(std::make_unique<State>(recording, resources, nullptr, nullptr, drawing)) {}

Replayer::Replayer(const Recording& recording, const platform::ResourceSource& resources,
                   platform::SoundOutput& sound, platform::MidiOutput& midi)
    : s_(std::make_unique<State>(recording, resources, &sound, &midi, true)) {}

// Defined here because State is an incomplete type in the header, where the unique_ptr could not
// delete it.
Replayer::~Replayer() = default;

// Handles the events between ticks until one tick has been played. A failure inside a tick still
// returns true for that tick; the next call finds the stream failed, finishes and returns false.
// After that, calls return false without touching the result.
bool Replayer::step() {
    State& s = *s_;
    if (s.done) return false;
    if (!s.begun) {
        s.begun = true;
        if (s.recording.createdInTick) {
            // The rest of the tick in which the game was created: its start and the wait read the
            // creation time again, as they did when it was recorded.
            s.requestStart(s.recording.startRequestAtCreation);
            // Two reads are answered with the creation time; any further ones in this tick come
            // from the stream. No op::tick is skipped, since the recording began after the tick
            // did.
            s.stream.repeatLastTime(2);
            s.controller.tick();
            s.endOfTick();
            s.afterTick();
            return true;
        }
    }
    while (!s.stream.failed() && !s.stream.atEnd()) {
        const std::uint8_t b = s.stream.peek();
        if ((b & 0xF0) == op::tick) {
            s.stream.skip();
            s.requestStart(b & 1u);
            s.controller.tick();
            s.endOfTick();
            s.afterTick();
            return true;
        } else if (b == op::rebase) {
            s.stream.skip();
            s.controller.rebase();
        } else if ((b & 0xF0) == op::freeze) {
            s.stream.skip();
            // The low four bits of the event are the argument, so it ranges from 0 to 15.
            s.controller.freezeGame(b & 0x0F);
        } else if (b == op::gameOver) {
            s.stream.skip();
            if (!s.controller.gameOver())
                s.stream.fail("the recording ends the game before it is over");
            else
                s.result.finished = true;
            if (!s.stream.atEnd()) s.stream.fail("events after game over");
            break;
        } else {
            // An event that belongs inside a tick turned up between two. The failure ends the loop
            // at its next test.
            s.stream.fail("the game read less than was recorded");
        }
    }
    s.finish();
    return false;
}

bool Replayer::done() const { return s_->done; }
const game::Game& Replayer::game() const { return s_->controller.game(); }
const scene::Image& Replayer::frame() const { return s_->devices.frame; }
const scene::Palette* Replayer::palette() const { return s_->devices.frame.requestedPalette(); }
bool Replayer::lastTickDrawn() const { return s_->controller.lastTickDrawn(); }
std::uint32_t Replayer::ticks() const { return s_->result.ticks; }
ReplayResult Replayer::result() const { return s_->result; }

std::uint64_t frameDigest(const scene::Image& frame, const scene::Palette* palette) {
    // Built once, on the first call, and shared by later ones.
    static const scene::Palette ramp;
    const scene::Palette& colours = palette ? *palette : ramp;
    std::uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](std::uint8_t b) {
        h ^= b;
        h *= 0x100000001B3ull;
    };
    // Takes width() bytes from the start of each row, so whatever may lie between rows does not
    // enter the digest.
    for (int y = 0; y < frame.height(); ++y)
        for (const std::uint8_t* p = frame.row(y); p != frame.row(y) + frame.width(); ++p) add(*p);
    for (const scene::Colour& c : colours.colours()) {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    return h;
}

ReplayResult replayGame(const Recording& recording, const platform::ResourceSource& resources,
                        const std::function<void(const game::Game&, std::uint32_t, bool)>& eachTick) {
    Replayer replayer(recording, resources);
    // step() has already counted the tick, so one is taken off: the first call gets tick number 0.
    while (replayer.step())
        if (eachTick) eachTick(replayer.game(), replayer.ticks() - 1, replayer.lastTickDrawn());
    return replayer.result();
}

ReplayResult checkGame(const Recording& recording, const platform::ResourceSource& resources) {
    Replayer replayer(recording, resources, false);
    // The body is empty because step() does the work; the result is complete once it returns
    // false.
    while (replayer.step()) {
    }
    return replayer.result();
}

}  // namespace sim
