// What a game reuses across games: the pictures and sounds, and the run's clocks and tenants.
#pragma once

#include <array>
#include <cstdint>

#include "audio/sound_effect.h"
#include "scene/clock.h"
#include "scene/image_set.h"
#include "scene/palette.h"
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

// The pictures of each image set, by index.
struct HousePicture {
    static constexpr int dark = 0, lit = 1, bulbIcon = 2, timeUpPanel = 3;
};
struct TitlePicture {
    static constexpr int background = 0, firstOverlay = 1, secondOverlay = 2, gameOverOverlay = 3;
};
struct QuizPicture {
    static constexpr int background = 0, question = 1, rightAnswer = 2, wrongAnswer = 3;
    // The board and the question overlay with English texts; image 4 is the font.
    static constexpr int englishBackground = 5, englishQuestion = 6;
};
struct MeterPicture {
    static constexpr int frame = 0, filling = 1;
};
struct FiddlerPicture {
    static constexpr int playing = 0, playingToo = 1, accident = 2, accidentToo = 3;
};
struct HeroPicture {
    static constexpr int right = 0, left = 1, switchingRight = 2, switchingLeft = 3;
};
// A tenant's set once extended: four walking images to the left, then their mirrors.
struct TenantPicture {
    static constexpr int walkingLeft = 0, standing = 1, lastWalkingLeft = 3, walkingRight = 4,
                         lastWalkingRight = 7;
};

// The pictures, sounds and song of the game: created once for the run, reloaded by every new
// Game from the resources. Owned by the GameController. Main thread only.
class GameAssets {
public:
    // Neither is owned; both must outlive the assets.
    GameAssets(audio::SoundSystem& soundSystem, const platform::ResourceSource& resources);
    GameAssets(const GameAssets&) = delete;
    GameAssets& operator=(const GameAssets&) = delete;

    // Called by every new Game. A resource that is missing leaves its set or palette as it was
    // (empty or the default ramp at first) or its sound silent; the game runs on without it.
    void loadSounds();
    void loadPictures();

    scene::ImageSet housePictures;                // HousePicture
    scene::ImageSet titlePictures;                // TitlePicture
    scene::ImageSet quizPictures;                 // QuizPicture
    scene::ImageSet fontStrip;                    // the text console's glyph strip
    scene::ImageSet digitImages;                  // digits 0 to 9 of the score and the clocks
    scene::ImageSet heroImages;                   // HeroPicture
    std::array<scene::ImageSet, 4> tenantImages;  // TenantPicture, once extended by the game
    scene::ImageSet meterImages;                  // MeterPicture
    scene::ImageSet energyBarImages;              // the energy bar
    scene::ImageSet answerMarkers;                // 1, X, 2: by the quiz cursor
    scene::ImageSet fiddlerImages;                // FiddlerPicture

    // The colours of the three screens. They live as long as the assets, so the window never
    // holds a palette of a game already replaced.
    scene::Palette playPalette;
    scene::Palette titlePalette;
    scene::Palette quizPalette;

    audio::SoundEffect switchOffSound;
    audio::SoundEffect energyLossSound;
    audio::SoundEffect accidentSound;
    audio::SoundEffect fiddlerSound;
    audio::SoundEffect warningSound;
    audio::SoundEffect failSound;

    scene::ResourceBlob musicData;  // the MIDI song

private:
    const platform::ResourceSource& resources_;
};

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

// What a new Game finds of the games before it in the run state, beyond the clocks it restarts:
// enough to play a game again exactly without playing the ones before it.
struct RunCarry {
    std::array<std::int8_t, maxTenants> roomKind{};
    std::array<std::int8_t, maxTenants> floor{};
    std::array<std::uint8_t, maxTenants> pauseTicks{};
    std::uint32_t drawCount = 0;
    std::uint32_t houseDrawCount = 0;
    bool facingRight = false;

    bool operator==(const RunCarry&) const = default;
};

// What of the run outlives each Game: the clocks and tenant records every new Game reuses, and
// counters that go on across games. Owned by the GameController. Main thread only.
struct RunState {
    // The clocks read `timer` and report to the tamper flag; neither is owned, both must outlive
    // the state.
    RunState(platform::Timer& timer, bool* tamperFlag);
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    scene::Clock levelClock;  // the countdown of the current level
    std::array<Tenant, maxTenants> tenants;

    // Their low bits make things blink; they count on across games.
    std::uint32_t drawCount = 0;       // every draw
    std::uint32_t houseDrawCount = 0;  // every drawing of the house screen
    bool facingRight = false;          // the hero's last horizontal press; kept across levels

    RunCarry carry() const;
    void restore(const RunCarry& carry);
};

}  // namespace game
