// The hero: moved place by place with the arrow keys, switching lights off with Space.
#include <algorithm>
#include <limits>

#include "game/game.h"
#include "game/game_assets.h"
#include "game/services.h"
#include "scene/counter.h"
#include "scene/frame_buffer.h"
#include "scene/number_display.h"
#include "scene/sprite.h"

namespace game {

// Keeps the hero as two numbers, heroPlace and heroFloor, and turns them into a sprite position
// and a picture. moveHero() changes the numbers from the keyboard's steps, heroAction() uses them
// to find the room whose light goes out, and placeHero() carries them over to the sprite. The
// switching pose is shared: heroAction() starts poseCountdown and drawHeroPose() uses it up.
// createHero() must run before the methods that touch heroSprite_.
void Game::createHero() {
    auto* sprite = new scene::Sprite(&assets_.heroImages, &window_);
    sprite->setBlinking(true);
    sprite->setBlinkPeriod(5);
    sprite->setFrameRange(HeroPicture::right, HeroPicture::right);
    // countDownBlink() tests before it subtracts, so its 41st call after this, not the 40th, ends
    // the blinking.
    play_.blinkCountdown = 40;
    heroSprite_ = sprite;
    // Added before the tenants at the same depth, so it is drawn after them, in front.
    add(sprite);
}

void Game::moveHero() {
    const int stepX = services_.keyboard.stepX;
    const int stepY = services_.keyboard.stepY;
    // Tested against the place before this step. From place 0 on floor 3, Right and Down together
    // lead to place 1 on floor 4, while from place 1, Left and Down together only reach the
    // stairwell.
    if (play_.heroPlace == 0) play_.heroFloor += stepY;  // floors change only in the stairwell
    play_.heroPlace += stepX;
    // A step past either end is lost: place 2 plus 1 gives 3 and goes back to 2. The floors below
    // are held to 0 to 6 in the same way.
    play_.heroPlace = std::clamp(play_.heroPlace, 0, placeCount - 1);
    play_.heroFloor = std::clamp(play_.heroFloor, 0, floorCount - 1);
    // The hero turns even when the clamp stopped him. With stepX 0 the picture and the facing stay
    // as they are.
    if (stepX == 1) {
        heroSprite_->setFrameRange(HeroPicture::right, HeroPicture::right);
        run_.facingRight = true;
    } else if (stepX == -1) {
        heroSprite_->setFrameRange(HeroPicture::left, HeroPicture::left);
        run_.facingRight = false;
    }
}

// Acts on the press itself, not on a held key, and does nothing in the stairwell, which has no
// room to switch off.
void Game::heroAction() {
    if (!services_.keyboard.primaryPressed || play_.heroPlace == 0) return;
    // Places 1 and 2 become sides 0 and 1, the room index within the floor.
    const int side = play_.heroPlace - 1;
    Room& room = play_.room(play_.heroFloor, side);
    // A light whose tenant is still in the room cannot be switched off.
    if (room.lit && !room.occupied) {
        // Whole tens count: a timer of 200 gives 20 points, 137 gives 13 and anything below 10
        // gives 0. This must come before the timer is cleared below.
        scoreDisplay_->add(room.pointsTimer / 10);
        // Balances the add(1) that updateTenants() makes when an owner leaves the light on.
        litEmptyRooms_->add(-1);
        // Dark and unoccupied, the room can be taken again by enterRoom().
        room.lit = false;
        play_.poseCountdown = 4;
        room.pointsTimer = 0;
        playSound(assets_.switchOffSound);
    }
    // Outside the light test above, so Space in the right room of his floor stops the Fiddler
    // whatever the state of the light. With no fuse burning this changes nothing.
    if (side == 1 && play_.heroFloor == play_.fiddlerFloor) play_.fiddlerCountdown = 0;
}

void Game::placeHero() {
    // Both numbers index tables through at(), which does no range check, so they are held in range
    // again here whoever set them.
    play_.heroPlace = std::clamp(play_.heroPlace, 0, placeCount - 1);
    play_.heroFloor = std::clamp(play_.heroFloor, 0, floorCount - 1);
    // Place 0 on floor 6, the default in PlayState, gives x 28 and y 400.
    heroSprite_->setPositionXY(static_cast<float>(at(heroPlaceX, play_.heroPlace)),
                               static_cast<float>(at(floorY, play_.heroFloor)));
}

void Game::drawHeroPose() {
    if (play_.poseCountdown == 0) return;
    // Read anew on each call, so turning around during the pose turns the pose too.
    const bool right = run_.facingRight;
    const int switching = right ? HeroPicture::switchingRight : HeroPicture::switchingLeft;
    // Set on each call, which also overrides a standing picture that moveHero() chose in the
    // meantime.
    heroSprite_->setFrameRange(switching, switching);
    --play_.poseCountdown;
    const int standing = right ? HeroPicture::right : HeroPicture::left;
    // From 4, the first three calls leave the switching picture set, and the fourth brings the
    // count to 0 and puts the standing one back.
    if (play_.poseCountdown == 0) heroSprite_->setFrameRange(standing, standing);
}

void Game::countDownBlink() {
    // Acts on exactly 0, so blinking is switched off once per countdown and not again on the
    // negative counts that follow.
    if (play_.blinkCountdown == 0) heroSprite_->setBlinking(false);
    // Counts on below 0 without further effect.
    if (play_.blinkCountdown != std::numeric_limits<std::int32_t>::min()) --play_.blinkCountdown;
}

}  // namespace game
