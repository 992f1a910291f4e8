// Loading the game-wide pictures and sounds from the resources.
#include "game/game_assets.h"

#include "audio/sound_system.h"
#include "platform/resources.h"

namespace game {

namespace resourceId {
constexpr int font = 246;
constexpr int title = 247;
constexpr int quiz = 248;
constexpr int hero = 249;
constexpr int digits = 250;
constexpr int tenants = 378;  // to 381
constexpr int meter = 382;
constexpr int energyBar = 383;
constexpr int answerMarkers = 384;
constexpr int fiddler = 385;
constexpr int house = 563;
constexpr int switchOffSound = 386;
constexpr int energyLossSound = 387;
constexpr int accidentSound = 388;
constexpr int fiddlerSound = 389;
constexpr int warningSound = 391;
constexpr int failSound = 392;
}  // namespace resourceId

GameAssets::GameAssets(audio::SoundSystem& soundSystem, const platform::ResourceSource& resources)
    : switchOffSound(soundSystem, resources),
      energyLossSound(soundSystem, resources),
      accidentSound(soundSystem, resources),
      fiddlerSound(soundSystem, resources),
      warningSound(soundSystem, resources),
      failSound(soundSystem, resources) {}

void GameAssets::loadSounds() {
    switchOffSound.load(resourceId::switchOffSound);
    energyLossSound.load(resourceId::energyLossSound);
    accidentSound.load(resourceId::accidentSound);
    fiddlerSound.load(resourceId::fiddlerSound);
    warningSound.load(resourceId::warningSound);
    failSound.load(resourceId::failSound);
}

void GameAssets::loadPictures() {
    housePictures.loadFromResource(resourceId::house);
    titlePictures.loadFromResource(resourceId::title);
    quizPictures.loadFromResource(resourceId::quiz);
    fontStrip.loadFromResource(resourceId::font);
    digitImages.loadFromResource(resourceId::digits);
    heroImages.loadFromResource(resourceId::hero);
    for (int i = 0; i < 4; ++i) tenantImages[i].loadFromResource(resourceId::tenants + i);
    meterImages.loadFromResource(resourceId::meter);
    energyBarImages.loadFromResource(resourceId::energyBar);
    answerMarkers.loadFromResource(resourceId::answerMarkers);
    fiddlerImages.loadFromResource(resourceId::fiddler);
}

}  // namespace game
