// Energy, score and lives: the smoothed waste reading, the points timers and the status line.
#include <algorithm>
#include <cstring>

#include "game/game.h"
#include "game/game_assets.h"
#include "game/services.h"
#include "scene/counter.h"
#include "scene/frame_buffer.h"
#include "scene/number_display.h"

namespace game {

// All four counters report to the same tamper flag. A game starts with no lit empty rooms, score
// 0, level 1 and three lives.
void Game::createCounters() {
    litEmptyRooms_ = std::make_unique<scene::Counter>(&services_.tampered);
    litEmptyRooms_->set(0);

    scoreDisplay_ =
        std::make_unique<scene::NumberDisplay>(&assets_.digitImages, &window_, &services_.tampered);
    scoreDisplay_->spacing = 0;
    scoreDisplay_->alignment = scene::NumberDisplay::endsAtX;
    scoreDisplay_->minDigits = 0;
    scoreDisplay_->set(0);

    levelCounter_ = std::make_unique<scene::Counter>(&services_.tampered);
    levelCounter_->set(1);

    // Index 2 exists only when the set holds at least three images; otherwise the lives display is
    // given null in place of a picture.
    scene::Image* bulb = assets_.housePictures.count() > HousePicture::bulbIcon
                             ? assets_.housePictures.get(HousePicture::bulbIcon)
                             : nullptr;
    livesDisplay_ = std::make_unique<scene::NumberDisplay>(bulb, 3, &window_, &services_.tampered);
    livesDisplay_->spacing = 0;
    livesDisplay_->alignment = scene::NumberDisplay::startsAtX;
    livesDisplay_->set(3);
}

// Only the count changes here; the change of state is up to the caller, as in updateEnergy.
void Game::loseLife() {
    // Two losses in one tick (an accident and the energy limit) end the game at 0, not below.
    livesDisplay_->set(std::max(livesDisplay_->get() - 1, 0));
}

// Each call moves the energy a tenth of the way towards the number of lit empty rooms. With 5 such
// rooms and energy 0 it reads 0.5, 0.95, 1.355 and so on, so a light left on briefly costs little.
void Game::updateEnergy() {
    const double waste = litEmptyRooms_->get();
    play_.energy = static_cast<float>(play_.energy + 0.1 * (waste - play_.energy));
    const double limit = play_.energyLimit;
    // With a limit of 5 the warning sounds from 4.05 on, in each call while the energy stays
    // there. A steady count of 4 settles at 4 and so ends up below it.
    if (play_.energy >= limit - 0.95) playSound(assets_.warningSound);
    // The smoothed value only creeps up on a steady count, so the small margin lets a count equal
    // to the limit lose the life in reasonable time: from 0 to a limit of 5 takes 66 calls.
    if (play_.energy >= limit - 0.005) {
        play_.accident = false;  // the life-lost screen shows no accident
        nextState_ = GameState::LifeLost;
        playSound(assets_.energyLossSound);
        loseLife();
    }
}

// A timer stops at 0, which drawPointsMeters takes as no meter to show.
void Game::countDownPointsTimers() {
    for (auto& floor : play_.rooms)
        for (auto& room : floor)
            if (room.pointsTimer != 0) --room.pointsTimer;
}

void Game::levelSurvived() {
    scoreDisplay_->add(100);
    levelCounter_->add(1);
}

void Game::drawPointsMeters() {
    // The float nearest to 0.24, as the meters have always been scaled.
    const double rowsPerPoint = static_cast<double>(0.24f);
    for (int floor = 0; floor < floorCount; ++floor) {
        for (int side = 0; side < sideCount; ++side) {
            const int timer = play_.room(floor, side).pointsTimer;
            if (timer == 0) continue;
            // The filling loses rows from the top as the timer runs down: 200 erases none, 1
            // erases 47. The cast truncates, so the scale matters: 100 gives 23 rows, where a
            // double 0.24 would give 24.
            const int erased = static_cast<int>((200 - timer) * rowsPerPoint);
            const int x = side == 0 ? 74 : 320;
            const int y = at(floorY, floor) - 30;
            if (eraseTop(meterScratch_, assets_.meterImages, MeterPicture::filling, erased))
                window_.blit(meterScratch_, x, y);
            // The frame goes on after the filling, so that it lies on top.
            drawPicture(assets_.meterImages, MeterPicture::frame, x, y);
        }
    }
}

void Game::drawScore() {
    scoreDisplay_->setPositionXY(205, 423);
    scoreDisplay_->draw();
}

void Game::drawStatus() {
    auto& bars = assets_.energyBarImages;
    // Without a bar picture only the bar is skipped; the clock and the lives are still drawn.
    if (bars.count() > 0) {
        const scene::Image& bar = *bars.get(0);
        if (barScratch_.width() != bar.width() || barScratch_.height() != bar.height())
            barScratch_.reset(bar.width(), bar.height());
        // The limit corresponds to 97 columns: energy 2.5 of 5 gives 48.5, cut to 48. The clamp
        // covers energy beyond the limit, and the bar's width bounds the copy below so it cannot
        // run past a row.
        const double shown = std::clamp(97.0 / play_.energyLimit * play_.energy, 0.0, 97.0);
        const int w = std::min(static_cast<int>(shown), bar.width());
        for (int y = 0; y < bar.height(); ++y) {
            std::memcpy(barScratch_.row(y), bar.row(y), static_cast<std::size_t>(w));
            std::memset(barScratch_.row(y) + w, scene::transparentIndex,
                        static_cast<std::size_t>(bar.width() - w));
        }
        // The rows were written directly, so a run list built for an earlier width would no longer
        // match the pixels.
        barScratch_.freeRunList();
        barScratch_.setHasTransparency(true);
        // Close to the limit the bar blinks, four drawings on and four off.
        const bool blinking = play_.energy > static_cast<float>(play_.energyLimit - 1);
        // The bit is set for counts 4 to 7, 12 to 15 and so on. Away from the limit the count is
        // not consulted and the bar shows in every drawing.
        if (!blinking || (run_.houseDrawCount & 4)) window_.blit(barScratch_, 223, 422);
    }

    run_.levelClock.setPositionXY(30, 423);
    run_.levelClock.draw();

    livesDisplay_->setPositionXY(93, 419);
    livesDisplay_->draw();
}

}  // namespace game
