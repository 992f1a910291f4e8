// One game from the title screen to game over: its states, its per-game objects and its rules.
#pragma once

#include <initializer_list>
#include <string_view>

#include <cstdint>
#include <memory>

#include "game/play_state.h"
#include "game/random.h"
#include "scene/image.h"
#include "scene/scene.h"

namespace audio {
class MusicPlayer;
class SoundEffect;
}  // namespace audio

namespace scene {
class Palette;
class Counter;
class FrameBuffer;
class ImageSet;
class NumberDisplay;
class Sprite;
class TextConsole;
}  // namespace scene

namespace game {

// The song (an RcData resource); the app also reads it to load only the instruments it plays.
inline constexpr int songId = 393;

class GameAssets;
struct RunState;

// The states of a game. The numbers are the ones the trace prints; the main loop reads the state
// (registration is allowed only in Title or after the game is over).
enum class GameState {
    None = -1,  // before the first tick
    Title = 0,
    Quiz = 1,
    Playing = 2,
    GameOver = 3,
    Verdict = 12,
    LifeLost = 13,
    Restart = 14,
    TimeUp = 20,
};

struct Services;

// A volume setting of 0 to 100 as the attenuation a sound effect plays with.
std::int32_t volumeToHundredthsOfDecibel(int percent);

// Created by the GameController for every new game and driven by it with beginTick, update and,
// unless the frame is skipped, draw, once per 40 ms tick. The Scene's master list holds the hero
// and the tenants; everything else is painted straight into the window. Main thread only.
class Game : public scene::Scene {
public:
    // Reloads `assets` from the resources, seeds the random numbers from the timer, clears the
    // tamper flag and the game's play time and starts the song. Missing resources leave empty
    // pictures and silent sounds. Nothing is owned but the game's own counters, displays, text
    // console and music player; the run state's clocks and tenant records are reused.
    Game(scene::FrameBuffer& window, Services& services, GameAssets& assets, RunState& run);
    ~Game() override;

    // The controller's three calls per tick, in this order.
    void beginTick();  // input, freeze countdown, play-time accounting, state change
    void update();     // music, then the logic of the current state
    void draw();       // the picture of the current state, then the figures
    // Before the first tick: the title's picture as the first drawn tick shows it, so that the
    // window has it at once. Not counted as a draw; nothing once a tick has run.
    void drawOpening();

    // How many of the coming ticks are sure to change nothing but the game's own counters (no
    // picture, sound, state or switch) while no key, button or command comes: the title once
    // its picture stands, and the game-over screen once its figures stand. Such ticks may be run
    // later, one after another, on the times they were due at, with the same result. Unbounded
    // is quietForever.
    static constexpr std::uint32_t quietForever = 0xFFFFFFFFu;
    std::uint32_t quietTicks() const;

    // Suspends the logic of the next `ticks` ticks; drawing goes on. The main loop calls
    // freeze(3) after every modal dialog that interrupts play.
    void freeze(int ticks);

    GameState state() const { return state_; }
    GameState nextState() const { return nextState_; }
    std::uint32_t ticksInState() const { return ticksInState_; }
    bool ended() const { return ended_; }
    bool frozen() const { return frozen_; }
    int freezeCountdown() const { return freezeCountdown_; }
    bool timeUp() const { return timeUp_; }

    // Set once Space or Return is pressed after the game has ended; the controller then replaces
    // the game at its next tick.
    bool requestsNewGame() const { return requestsNewGame_; }

    std::int32_t scoreValue() const;
    std::int32_t level() const;
    std::int32_t lives() const;
    std::int32_t litEmptyRooms() const;

    // The counters themselves, for the tests that arrange a situation.
    scene::NumberDisplay& scoreDisplay() { return *scoreDisplay_; }
    scene::NumberDisplay& livesDisplay() { return *livesDisplay_; }
    scene::Counter& levelCounter() { return *levelCounter_; }
    scene::Counter& litEmptyRoomCounter() { return *litEmptyRooms_; }

    // The house, hero, Fiddler, energy and quiz values: traced by the simulator, arranged by tests.
    PlayState& play() { return play_; }
    const PlayState& play() const { return play_; }
    const GameAssets& assets() const { return assets_; }
    GameAssets& assets() { return assets_; }
    const RunState& run() const { return run_; }
    Random& random() { return random_; }

    // The music player (null when the song could not be read).
    const audio::MusicPlayer* music() const { return music_.get(); }

    // The level set-up: used at construction, when play starts, after a lost life and after each
    // quiz. Public for tests that arrange a level.
    void setUpLevel();

private:
    // States.
    void updateTitle();
    void updatePlaying();
    void updateTimeUp();
    void updateGameOver();
    void drawTitle();
    void drawPlaying();
    void drawLifeLost();
    void drawGameOver();
    void drawHouseScreen();

    // House, rooms, lights and tenants.
    void extendTenantImages();
    void setUpHouse(int tenantCount);
    void enterRoom(int tenant);
    void startWalk(int tenant);
    void updateTenants();
    void drawLitRooms();

    // Hero.
    void createHero();
    void moveHero();
    void heroAction();
    void placeHero();
    void drawHeroPose();
    void countDownBlink();

    // Fiddler.
    void updateFiddler();
    void drawFiddler();
    void drawAccident();
    void drawFuseMeter(int y0, int countdown);

    // Energy, score and lives.
    void createCounters();
    void updateEnergy();
    void countDownPointsTimers();
    void levelSurvived();
    void drawPointsMeters();
    void drawScore();
    void drawStatus();
    void loseLife();

    // Quiz.
    void updateQuiz();
    void updateVerdict();
    void drawQuiz();
    void drawVerdict();

    // The title and the game-over screen stand still for many ticks. `stillShown` says whether
    // the frame still holds exactly the picture `key` drawn last (nothing drew into it since);
    // `keepStill` notes the picture just drawn.
    struct StillKey {
        int picture = -1;
        std::int32_t first = 0, second = 0;
        bool operator==(const StillKey&) const = default;
    };
    bool stillShown(const StillKey& key) const;
    // The title's picture after `ticks` ticks in the state.
    static int titleOverlay(std::uint32_t ticks);
    void keepStill(const StillKey& key);

    void playSound(audio::SoundEffect& effect);
    // Image `index` of the set onto the window at (x, y); nothing when the set is empty.
    void drawPicture(scene::ImageSet& set, int index, int x, int y);
    // A light plate with a dark frame at (x, y), in the palette of `palette`, with the lines
    // printed on it in the font's dark ink, one every 16 rows from 6 rows below its top.
    void drawPlate(const scene::Palette& palette, int x, int y, int width, int height,
                   std::initializer_list<std::string_view> lines);
    // scratch := a copy of image `index` of the set with rows 0 to erasedRows - 1 made
    // transparent; false when the set is empty.
    bool eraseTop(scene::Image& scratch, scene::ImageSet& set, int index, int erasedRows);

    scene::FrameBuffer& window_;
    Services& services_;
    GameAssets& assets_;
    RunState& run_;
    Random random_;
    PlayState play_;

    bool ended_ = false;
    bool frozen_ = false;
    GameState state_ = GameState::None;
    GameState nextState_ = GameState::Title;
    bool countingPlayTime_ = false;
    std::uint32_t ticksInState_ = 0;
    int freezeCountdown_ = 0;
    std::uint32_t playStart_ = 0;
    bool measuring_ = false;  // playStart_ is valid (a timer value of 0 is a valid start)
    bool timeUp_ = false;
    bool gameOverSoundPlayed_ = false;
    bool requestsNewGame_ = false;
    bool stillValid_ = false;
    StillKey still_;
    std::uint32_t stillWrites_ = 0;

    std::unique_ptr<scene::Counter> litEmptyRooms_;
    std::unique_ptr<scene::NumberDisplay> scoreDisplay_;
    std::unique_ptr<scene::Counter> levelCounter_;
    std::unique_ptr<scene::NumberDisplay> livesDisplay_;
    std::unique_ptr<scene::TextConsole> console_;
    std::unique_ptr<audio::MusicPlayer> music_;
    scene::Sprite* heroSprite_ = nullptr;  // held by the scene

    // Scratch pictures of the meters and the energy bar, kept to avoid allocating in every frame.
    scene::Image meterScratch_{12, 48};
    scene::Image barScratch_{97, 12};
};

}  // namespace game
