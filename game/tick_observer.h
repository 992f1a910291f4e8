// What the controller tells a watcher of the game's inputs: where games and ticks begin and end.
#pragma once

namespace game {

struct RunState;

// Called by GameController on the main thread, synchronously, at the points below; a recorder of
// the game's timer readings and key polls uses them to cut its stream into games and ticks.
// Nothing here may change the game, but for the replay's one write named below.
class TickObserver {
public:
    virtual ~TickObserver() = default;

    // Just before a new Game object is built over `run` (its constructor reads the timer for the
    // seed and sets up the first level from what earlier games left in `run`). Only a replay,
    // which must start from what the recorded game found there, writes to it.
    virtual void gameCreated(RunState& run) = 0;
    // At the start of every tick that runs, with the Start Game request the tick will see.
    virtual void tickBegun(bool startRequest) = 0;
    // At the end of every tick that ran; `gameOver` once the game has ended for good.
    virtual void tickEnded(bool gameOver) = 0;
    // At the start of rebase(), which reads the timer.
    virtual void rebased() = 0;
    // When the main loop freezes the game for `ticks` ticks (after a pause or a dialog).
    virtual void frozen(int ticks) = 0;
};

}  // namespace game
