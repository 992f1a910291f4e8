// Fiddler: turns up now and then in a lit, empty right room of an odd floor and must be stopped.
#include "game/game.h"
#include "game/game_assets.h"
#include "game/house.h"
#include "scene/frame_buffer.h"
#include "scene/image_set.h"

namespace game {

// Runs the Fiddler's fuse: updateFiddler() starts a countdown at random and wears it down, and at
// 0 a life is lost and accident is set. heroAction() prevents that by zeroing fiddlerCountdown in
// time. The drawing is split on the same fields: drawFiddler() works while the countdown runs,
// drawAccident() once it is 0 with accident set, and both share drawFuseMeter(). While accident
// holds, no new Fiddler can start.
void Game::updateFiddler() {
    // Drawn before the other conditions are tested, so each call takes this number from random_
    // even while he plays; moving it into the condition would shift the later draws.
    const bool chance = random_.below(50) == 0;
    if (chance && play_.fiddlerCountdown == 0 && !play_.accident) {
        const int c = random_.below(floorCount);
        play_.accident = false;
        play_.fiddlerFloor = c;
        // Floors 1, 3 and 5 can light the fuse; an even floor ends the attempt here with 0.
        play_.fiddlerCountdown = (c % 2 == 1) ? 100 : 0;
        Room& room = play_.room(c, 1);
        // Switching this room off then scores 0 / 10 = 0 points in heroAction().
        room.pointsTimer = 0;  // cleared whether or not he turns up
        if (room.occupied || !room.lit) play_.fiddlerCountdown = 0;
        if (play_.fiddlerCountdown == 100) playSound(assets_.fiddlerSound);
    }
    // A fuse lit above already loses its first tick in the same call, 100 to 99, so the accident
    // falls on the 100th call counting that one.
    if (play_.fiddlerCountdown != 0) {
        --play_.fiddlerCountdown;
        if (play_.fiddlerCountdown == 0) {
            nextState_ = GameState::LifeLost;
            loseLife();
            play_.accident = true;
            playSound(assets_.accidentSound);
        }
    }
}

void Game::drawFuseMeter(int y0, int countdown) {
    // The cast drops the fraction: countdown 100 erases 0, 90 erases 4 (from 4.8), 50 erases 24
    // and 0 erases 48.
    const int erased = static_cast<int>((100 - countdown) * 0.48);
    if (eraseTop(meterScratch_, assets_.meterImages, MeterPicture::filling, erased))
        window_.blit(meterScratch_, 300, y0);
    // Drawn after the filling so that the frame lies on top, and drawn even when eraseTop()
    // returns false.
    drawPicture(assets_.meterImages, MeterPicture::frame, 300, y0);
}

void Game::drawFiddler() {
    if (play_.fiddlerCountdown == 0) return;
    const int y0 = at(floorY, play_.fiddlerFloor) - 30;
    // The fuse meter blinks, four ticks shown and four hidden.
    if (play_.fiddlerCountdown & 4) drawFuseMeter(y0, play_.fiddlerCountdown);
    // The two playing pictures change places after every four counts of houseDrawCount.
    drawPicture(assets_.fiddlerImages,
                (run_.houseDrawCount / 4) % 2 ? FiddlerPicture::playingToo : FiddlerPicture::playing, 260,
                y0);
}

void Game::drawAccident() {
    const int floor = play_.fiddlerFloor;
    // The countdown must be 0 here and non-zero in drawFiddler(), so the two never draw in the
    // same pass.
    if (!play_.accident || floor % 2 != 1 || play_.fiddlerCountdown != 0) return;
    const int y0 = at(floorY, floor) - 30;
    // Countdown 0 gives the meter its largest erasure, 48. It blinks on drawCount because the
    // countdown no longer moves.
    if (run_.drawCount & 4) drawFuseMeter(y0, 0);
    drawPicture(assets_.fiddlerImages,
                (run_.drawCount & 2) ? FiddlerPicture::accident : FiddlerPicture::accidentToo, 260, y0);
}

}  // namespace game
