// Records what the game reads: a timer and a key latch that pass every call through and note it.
#pragma once

#include "game/tick_observer.h"
#include "platform/key_latch.h"
#include "platform/timer.h"
#include "replay/recording.h"

namespace replay {

// Put between the game and its timer and keys (its Services' timer, the latch of its
// KeyboardInput, and its observer). One recording per game object: it starts when the controller
// creates a game and stops at that game's game over; the next game starts a new one. Only what the
// game itself reads is recorded, so the main loop keeps its own reads outside (its F1 and Return
// checks go to the real latch). Main thread only; the timer and latch are not owned.
class Recorder : public game::TickObserver {
public:
    Recorder(platform::Timer& timer, platform::KeyLatch& keys) : timer_(*this, timer), keys_(*this, keys) {}
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    platform::Timer& timer() { return timer_; }
    platform::KeyLatch& keys() { return keys_; }

    // The game being recorded, or the last one once it has ended; empty before the first game.
    const Recording& current() const { return current_; }

    void gameCreated(game::RunState& run) override;
    void tickBegun(bool startRequest) override;
    void tickEnded(bool gameOver) override;
    void rebased() override;
    void frozen(int ticks) override;

private:
    class Timer : public platform::Timer {
    public:
        Timer(Recorder& owner, platform::Timer& inner) : owner_(owner), inner_(inner) {}
        std::uint32_t now() override;
        void sleep(std::uint32_t ms) override { inner_.sleep(ms); }

    private:
        Recorder& owner_;
        platform::Timer& inner_;
    };
    class Keys : public platform::KeyLatch {
    public:
        Keys(Recorder& owner, platform::KeyLatch& inner) : owner_(owner), inner_(inner) {}
        bool query(platform::Key key) override;
        bool isForeground() override;

    private:
        Recorder& owner_;
        platform::KeyLatch& inner_;
    };

    void note(std::uint8_t op) {
        if (active_) current_.ops.push_back(op);
    }

    Timer timer_;
    Keys keys_;
    Recording current_;
    bool active_ = false;
    bool inTick_ = false;
    bool tickStartRequest_ = false;
};

}  // namespace replay
