// The fixed 40 ms tick: wait until due, replace the game on request, logic always, draw if on time.
#include "game/game_controller.h"

#include "game/game.h"
#include "game/game_assets.h"
#include "game/services.h"
#include "platform/timer.h"

namespace game {

GameController::GameController(scene::FrameBuffer& window, Services& services)
    : window_(window), services_(services) {
    busy_ = true;
    assets_ = std::make_unique<GameAssets>(services_.soundSystem, services_.resources);
    run_ = std::make_unique<RunState>(services_.timer, &services_.tampered);
    createGame();
    base_ = tickStart_ = services_.timer.now();
    tickIndex_ = 0;
    busy_ = false;
}

GameController::~GameController() {
    game_.reset();  // before the assets and the run state its elements point into
}

void GameController::createGame() {
    if (services_.observer) services_.observer->gameCreated(*run_);
    game_ = std::make_unique<Game>(window_, services_, *assets_, *run_);
}

std::uint32_t GameController::tick() {
    if (busy_) return tickIndex_;
    busy_ = true;
    if (services_.observer) services_.observer->tickBegun(startRequested(services_.menu, services_.play));
    platform::Timer& timer = services_.timer;

    // Unsigned arithmetic throughout: the timer's wrap after 49.7 days does no harm.
    tickStart_ = timer.now();
    // Sleep until the slot is due rather than in 1 ms steps: the same wake-up time, without
    // waking forty times a tick.
    for (std::uint32_t elapsed = timer.now() - base_; tickMs * tickIndex_ > elapsed;
         elapsed = timer.now() - base_)
        timer.sleep(tickMs * tickIndex_ - elapsed);

    if (newGameRequested_) {
        game_.reset();
        createGame();
        base_ = tickStart_ = timer.now();
        tickIndex_ = 0;
        newGameRequested_ = false;
        gameOver_ = false;
    }

    game_->beginTick();
    game_->update();
    if (game_->requestsNewGame()) newGameRequested_ = true;

    // Drawn only when the tick began before it was due: a late tick runs its logic alone, so the
    // game keeps its speed on a slow machine.
    lastTickDrawn_ = services_.drawing && tickMs * tickIndex_ > tickStart_ - base_;
    if (lastTickDrawn_) game_->draw();

    if (game_->ended() && !game_->frozen()) gameOver_ = true;
    if (services_.observer) services_.observer->tickEnded(gameOver_);

    busy_ = false;
    return ++tickIndex_;
}

std::uint32_t GameController::quietTicks() const {
    // The tick that finds the game over changes what the main loop sees.
    if (busy_ || newGameRequested_ || (game_->ended() && !gameOver_)) return 0;
    return game_->quietTicks();
}

void GameController::drawOpening() { game_->drawOpening(); }

void GameController::freezeGame(int ticks) {
    if (services_.observer) services_.observer->frozen(ticks);
    game_->freeze(ticks);
}

void GameController::rebase() {
    if (services_.observer) services_.observer->rebased();
    tickIndex_ = (services_.timer.now() - base_) / tickMs;
}

}  // namespace game
