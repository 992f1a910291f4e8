// The recorder's bookkeeping: where a game's stream begins, where its ticks fall, where it ends.
#include "replay/recorder.h"

#include <algorithm>

#include "game/game_assets.h"

namespace replay {

// Writes what a game reads into one ordered list of events, while passing the real answers through
// unchanged. Each timer reading adds an event and its value together, so the nth time event
// belongs to the nth value. Events are kept only between a game's creation and its game over.
std::uint32_t Recorder::Timer::now() {
    const std::uint32_t t = inner_.now();
    if (owner_.active_) {
        owner_.current_.ops.push_back(op::time);
        owner_.current_.times.push_back(t);
    }
    return t;
}

bool Recorder::Keys::query(platform::Key key) {
    const bool down = inner_.query(key);
    owner_.note(op::keyOp(key, down));
    return down;
}

bool Recorder::Keys::isForeground() {
    const bool yes = inner_.isForeground();
    owner_.note(static_cast<std::uint8_t>(op::foreground | (yes ? 1 : 0)));
    return yes;
}

// Drops the previous recording. A game created inside a tick misses that tick's opening event,
// which came before it, so the two creation flags keep that fact instead.
void Recorder::gameCreated(game::RunState& run) {
    current_ = Recording{};
    current_.carry = run.carry();
    current_.createdInTick = inTick_;
    current_.startRequestAtCreation = inTick_ && tickStartRequest_;
    active_ = true;
}

void Recorder::tickBegun(bool startRequest) {
    inTick_ = true;
    tickStartRequest_ = startRequest;
    note(static_cast<std::uint8_t>(op::tick | (startRequest ? 1 : 0)));
}

// The tick's end is noted first, because game over closes the recording.
void Recorder::tickEnded(bool gameOver) {
    inTick_ = false;
    note(op::tickEnd);
    if (gameOver && active_) {
        current_.ops.push_back(op::gameOver);
        current_.finished = true;
        active_ = false;
    }
}

void Recorder::rebased() { note(op::rebase); }

// The count shares its byte with the event kind, so it is clamped: -1 is noted as 0.
void Recorder::frozen(int ticks) {
    note(static_cast<std::uint8_t>(op::freeze | static_cast<unsigned>(std::clamp(ticks, 0, op::maxFreeze))));
}

}  // namespace replay
