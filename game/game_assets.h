// The game-wide objects: created once for the run, refilled by every new Game.
#pragma once

#include <array>
#include <cstdint>

#include "audio/sound_effect.h"
#include "scene/clock.h"
#include "scene/image_set.h"
#include "scene/resource_blob.h"

namespace audio {
class SoundSystem;
}

namespace platform {
class ResourceSource;
class Timer;
}  // namespace platform

namespace scene {
class Sprite;
}

namespace game {

// One of the people of the house. The sprite belongs to the scene, which destroys it at the next
// level set-up; the record only points at it.
struct Tenant {
    Tenant(platform::Timer& timer, bool* tamperFlag) : stayClock(timer, tamperFlag) {}

    scene::Sprite* sprite = nullptr;
    std::int8_t roomKind = 0;     // 1 to 4: the kind of the room the tenant is in; 0: just left one
    std::int8_t floor = 0;        // the floor of that room
    std::uint8_t pauseTicks = 0;  // ticks left of a pause in walking; 0 while walking
    scene::Clock stayClock;       // the stay in the room; never drawn
};

inline constexpr int maxTenants = 10;

// Owned by the GameController; lives for the whole run (after the window exists, since its clocks
// draw onto the screen). Main thread only.
class GameAssets {
public:
    // Nothing is owned; all must outlive the assets. The clocks read `timer` and report to the
    // tamper flag.
    GameAssets(audio::SoundSystem& soundSystem, const platform::ResourceSource& resources,
               platform::Timer& timer, bool* tamperFlag);
    GameAssets(const GameAssets&) = delete;
    GameAssets& operator=(const GameAssets&) = delete;

    // Called by every new Game. A resource that is missing leaves its set as it was (empty at
    // first) or its sound silent; the game runs on without it.
    void loadSounds();
    void loadPictures();

    scene::ImageSet housePictures;   // dark house, lit house, bulb icon, time-up panel
    scene::ImageSet titlePictures;   // background, two title overlays, game-over overlay
    scene::ImageSet quizPictures;    // background, question overlay, right and wrong pictures
    scene::ImageSet fontStrip;       // the text console's glyph strip
    scene::ImageSet digitImages;     // digits 0 to 9 of the score and the clocks
    scene::ImageSet heroImages;      // right, left, switching right, switching left
    std::array<scene::ImageSet, 4> tenantImages;  // three walking images, extended to eight
    scene::ImageSet meterImages;     // meter frame, meter filling
    scene::ImageSet energyBarImages; // the energy bar
    scene::ImageSet answerMarkers;   // 1, X, 2
    scene::ImageSet fiddlerImages;   // playing (2), accident (2)

    audio::SoundEffect switchOffSound;
    audio::SoundEffect energyLossSound;
    audio::SoundEffect accidentSound;
    audio::SoundEffect fiddlerSound;
    audio::SoundEffect warningSound;
    audio::SoundEffect failSound;

    scene::ResourceBlob musicData;  // the MIDI song
    scene::Clock levelClock;        // the countdown of the current level
    std::array<Tenant, maxTenants> tenants;

    // Their low bits make things blink; they count on across games.
    std::uint32_t drawCount = 0;       // every draw
    std::uint32_t houseDrawCount = 0;  // every drawing of the house screen
    bool facingRight = false;          // the hero's last horizontal press; kept across levels

private:
    const platform::ResourceSource& resources_;
};

}  // namespace game
