// Loading the pictures and sounds from the resources; the run's clocks and tenant records.
#include "game/game_assets.h"

#include <utility>

#include "audio/sound_system.h"
#include "platform/resources.h"

namespace game {

namespace resourceId {
constexpr int font = 246;
constexpr int title = 247;
constexpr int quiz = 248;
constexpr int hero = 249;
constexpr int digits = 250;
// loadPictures adds 0 to 3 to this id, one for each entry of tenantImages, so the four tenant sets
// must keep consecutive ids.
constexpr int tenants = 378;  // to 381
constexpr int meter = 382;
constexpr int energyBar = 383;
constexpr int answerMarkers = 384;
constexpr int fiddler = 385;
constexpr int house = 563;
constexpr int playPalette = 139;
constexpr int titlePalette = 140;
constexpr int quizPalette = 141;
constexpr int switchOffSound = 386;
constexpr int energyLossSound = 387;
constexpr int accidentSound = 388;
constexpr int fiddlerSound = 389;
constexpr int warningSound = 391;
constexpr int failSound = 392;
}  // namespace resourceId

namespace {

// Tenant records are neither copied nor moved, so the array is built in place.
template <std::size_t... index>
std::array<Tenant, maxTenants> makeTenants(platform::Timer& timer, bool* tamperFlag,
                                           std::index_sequence<index...>) {
    // The comma expression discards the index and yields one Tenant for each element of the pack,
    // so indices 0 to 9 give ten initializers. Each Tenant initializes its array element directly,
    // which is why no copy or move constructor is needed.
    return {((void)index, Tenant(timer, tamperFlag))...};
}

}  // namespace

// The sounds get the resource source here, so loadSounds passes them only an id; the pictures and
// palettes are given resources_ at each load.
GameAssets::GameAssets(audio::SoundSystem& soundSystem, const platform::ResourceSource& resources)
    : switchOffSound(soundSystem, resources),
      energyLossSound(soundSystem, resources),
      accidentSound(soundSystem, resources),
      fiddlerSound(soundSystem, resources),
      warningSound(soundSystem, resources),
      failSound(soundSystem, resources),
      resources_(resources) {}

// The level clock and the ten stay clocks share one timer and one tamper flag.
RunState::RunState(platform::Timer& timer, bool* tamperFlag)
    : levelClock(timer, tamperFlag),
      tenants(makeTenants(timer, tamperFlag, std::make_index_sequence<maxTenants>())) {}

// Takes a plain copy of what the next Game would find. Clocks and sprite pointers are left out:
// the clocks are restarted, and a sprite belongs to the scene of one particular game.
RunCarry RunState::carry() const {
    RunCarry c;
    for (std::size_t i = 0; i < tenants.size(); ++i) {
        c.roomKind[i] = tenants[i].roomKind;
        c.floor[i] = tenants[i].floor;
        c.pauseTicks[i] = tenants[i].pauseTicks;
    }
    // The draw counters matter for an exact replay because their bits set the blink phase:
    // drawStatus, for one, tests houseDrawCount & 4.
    c.drawCount = drawCount;
    c.houseDrawCount = houseDrawCount;
    c.facingRight = facingRight;
    return c;
}

// The mirror of carry: a field added to RunCarry has to be handled in both, or a replayed game
// starts from a different state. Sprites and clocks keep their current values.
void RunState::restore(const RunCarry& c) {
    for (std::size_t i = 0; i < tenants.size(); ++i) {
        tenants[i].roomKind = c.roomKind[i];
        tenants[i].floor = c.floor[i];
        tenants[i].pauseTicks = c.pauseTicks[i];
    }
    drawCount = c.drawCount;
    houseDrawCount = c.houseDrawCount;
    facingRight = c.facingRight;
}

void GameAssets::loadSounds() {
    switchOffSound.load(resourceId::switchOffSound);
    energyLossSound.load(resourceId::energyLossSound);
    accidentSound.load(resourceId::accidentSound);
    fiddlerSound.load(resourceId::fiddlerSound);
    warningSound.load(resourceId::warningSound);
    failSound.load(resourceId::failSound);
}

// Every new Game runs this again on the same set and palette objects, so pointers to them, such as
// the one the score display keeps to digitImages, stay valid from game to game.
void GameAssets::loadPictures() {
    const std::pair<scene::ImageSet*, int> sets[] = {
        {&housePictures, resourceId::house},         {&titlePictures, resourceId::title},
        {&quizPictures, resourceId::quiz},           {&fontStrip, resourceId::font},
        {&digitImages, resourceId::digits},          {&heroImages, resourceId::hero},
        {&tenantImages[0], resourceId::tenants},     {&tenantImages[1], resourceId::tenants + 1},
        {&tenantImages[2], resourceId::tenants + 2}, {&tenantImages[3], resourceId::tenants + 3},
        {&meterImages, resourceId::meter},           {&energyBarImages, resourceId::energyBar},
        {&answerMarkers, resourceId::answerMarkers}, {&fiddlerImages, resourceId::fiddler},
    };
    for (auto [set, id] : sets) set->loadFromResource(resources_, id);
    // The palettes come from bitmap resources of their own, not from the image sets loaded above.
    const std::pair<scene::Palette*, int> palettes[] = {{&playPalette, resourceId::playPalette},
                                                        {&titlePalette, resourceId::titlePalette},
                                                        {&quizPalette, resourceId::quizPalette}};
    for (auto [palette, id] : palettes) palette->loadFromBitmap(resources_, id);
}

}  // namespace game
