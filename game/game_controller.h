// The fixed-rate clock of the game: one tick every 40 ms, logic always, drawing only when on time.
#pragma once

#include <cstdint>
#include <memory>

namespace scene {
class FrameBuffer;
}

namespace game {

class Game;
class GameAssets;
struct RunState;
struct Services;

// Owned by the main loop for the whole run; it owns the current Game, the pictures and sounds
// that every new Game reloads, and the run state (level clock, tenant records) it reuses.
// Main thread only.
class GameController {
public:
    static constexpr std::uint32_t tickMs = 40;

    // Creates the first game (in its title state) at once. The window and the services are not
    // owned and must outlive the controller.
    GameController(scene::FrameBuffer& window, Services& services);
    virtual ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Called by the main loop once per pass. Waits (through the timer's sleep) until the next tick
    // is due, replaces the game when a new one was requested, runs the game's logic, and draws the
    // frame only when the tick began before it was due. Returns the new tick index. A call made
    // while a tick is running (never done by the main loop) does nothing.
    std::uint32_t tick();

    // Called by the main loop before its first pass: the game's title picture goes into the frame
    // now rather than at the first drawn tick, one tick later. Counts as no draw and changes
    // nothing the ticks see; nothing once the game has ticked.
    void drawOpening();

    // Called by the main loop after every modal dialog: the ticks that fell due meanwhile are
    // dropped instead of being caught up.
    void rebase();

    // Called by the main loop after a pause or a dialog: the game stands still for `ticks` more
    // ticks, so that the player finds the picture again before play goes on.
    void freezeGame(int ticks);

    // The current game; never null. Replaced at the tick after a new-game request.
    Game& game() { return *game_; }
    const Game& game() const { return *game_; }

    std::uint32_t tickIndex() const { return tickIndex_; }
    // The time of the timer at which the next tick is due.
    std::uint32_t nextTickDue() const { return base_ + tickMs * tickIndex_; }
    // How many of the coming ticks change nothing but counters while no input comes (see
    // Game::quietTicks); 0 while a new game is asked for.
    std::uint32_t quietTicks() const;
    // Whether the last tick drew its frame (false for a tick that started late, and for every
    // tick when the services have drawing off).
    bool lastTickDrawn() const { return lastTickDrawn_; }

    // Asked by the main loop (the New game command, F1); the game itself asks after it has ended
    // (Space or Return). The game is replaced at the next tick, which clears the request.
    void requestNewGame() { newGameRequested_ = true; }
    bool newGameRequested() const { return newGameRequested_; }
    // True once the current game has ended and its final freeze has run out, until the next game.
    bool gameOver() const { return gameOver_; }

private:
    void createGame();

    scene::FrameBuffer& window_;
    Services& services_;
    std::unique_ptr<GameAssets> assets_;
    std::unique_ptr<RunState> run_;
    std::unique_ptr<Game> game_;
    bool newGameRequested_ = false;
    bool gameOver_ = false;
    bool busy_ = false;
    bool lastTickDrawn_ = false;
    std::uint32_t tickStart_ = 0;
    std::uint32_t base_ = 0;
    std::uint32_t tickIndex_ = 0;
};

}  // namespace game
