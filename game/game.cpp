// The game object: construction, the per-tick bookkeeping, the states and their pictures.
#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "audio/music_player.h"
#include "audio/sound_effect.h"
#include "audio/sound_system.h"
#include "game/game_assets.h"
#include "game/services.h"
#include "scene/counter.h"
#include "scene/frame_buffer.h"
#include "scene/number_display.h"
#include "scene/sprite.h"
#include "scene/text_console.h"

namespace game {

std::int32_t volumeToHundredthsOfDecibel(int percent) {
    if (percent <= 0) return -10000;
    if (percent >= 100) return 0;
    // The square of the setting, as the music's gain: half way is about 12 dB down.
    double db = 40.0 * std::log10(percent / 100.0);
    return std::max<std::int32_t>(-10000, static_cast<std::int32_t>(std::lround(db * 100.0)));
}

Game::Game(scene::FrameBuffer& window, Services& services, GameAssets& assets, RunState& run)
    : window_(window), services_(services), assets_(assets), run_(run) {
    freeze(0);
    services_.tampered = false;
    services_.play.gamePlayTime = 0;
    services_.soundSystem.initialise();

    random_.seed(services_.timer.now());

    assets_.loadSounds();
    if (services.drawing) assets_.loadPictures();
    extendTenantImages();

    gameOverSoundPlayed_ = false;
    play_.quizCursor = 0;

    createCounters();
    setUpLevel();

    console_ = std::make_unique<scene::TextConsole>(&window_);
    console_->clear();
    console_->setFont(&assets_.fontStrip);

    assets_.musicData.load(services_.resources, songId);
    music_ = std::make_unique<audio::MusicPlayer>(assets_.musicData.bytes(), services_.midi);
    music_->play();
}

Game::~Game() {
    if (music_) music_->stop();
    // The tenant records point into the master list, which the Scene releases after this body.
    for (auto& tenant : run_.tenants) tenant.sprite = nullptr;
}

void Game::freeze(int ticks) {
    frozen_ = true;
    freezeCountdown_ = ticks;
}

std::int32_t Game::scoreValue() const { return scoreDisplay_->get(); }
std::int32_t Game::level() const { return levelCounter_->get(); }
std::int32_t Game::lives() const { return livesDisplay_->get(); }
std::int32_t Game::litEmptyRooms() const { return litEmptyRooms_->get(); }

void Game::beginTick() {
    services_.keyboard.poll();
    services_.mouse.poll();

    if (freezeCountdown_ > 0)
        --freezeCountdown_;
    else
        frozen_ = false;
    if (frozen_) return;

    const std::uint32_t now = services_.timer.now();
    if (countingPlayTime_) {
        if (!measuring_) {
            playStart_ = now;
            measuring_ = true;
        }
    } else if (measuring_) {
        const std::uint32_t elapsed = now - playStart_;
        services_.play.gamePlayTime += elapsed;
        services_.play.runPlayTime =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(services_.play.runPlayTime) + elapsed);
        playStart_ = 0;
        measuring_ = false;
    }

    if (ticksInState_ != std::numeric_limits<std::uint32_t>::max()) ++ticksInState_;

    if (nextState_ != state_) {
        // No press made before the change reaches the new state.
        services_.keyboard.reset();
        services_.mouse.reset();
        countingPlayTime_ = false;
        state_ = nextState_;
        ticksInState_ = 0;
    }
    purgeAll();
}

void Game::update() {
    if (services_.menu.musicOn)
        music_->play();
    else
        music_->stop();

    const auto& keys = services_.keyboard;
    if (ended_ && !frozen_ && (keys.primaryPressed || keys.secondaryPressed)) requestsNewGame_ = true;
    if (ended_ || frozen_) return;

    switch (state_) {
    case GameState::Title: updateTitle(); break;
    case GameState::Playing: updatePlaying(); break;
    case GameState::LifeLost:
        nextState_ = GameState::Restart;
        freeze(60);
        break;
    case GameState::Restart:
        play_.accident = false;
        nextState_ = GameState::Playing;
        setUpLevel();
        break;
    case GameState::TimeUp: updateTimeUp(); break;
    case GameState::Quiz: updateQuiz(); break;
    case GameState::Verdict: updateVerdict(); break;
    case GameState::GameOver: updateGameOver(); break;
    default: break;
    }
}

void Game::updateTitle() {
    if (ticksInState_ == 0) window_.setPalette(&assets_.titlePalette);
    if (services_.keyboard.primaryPressed || startRequested(services_.menu, services_.play)) {
        services_.play.startRequestsTaken = services_.menu.startRequests;
        setUpLevel();
        nextState_ = GameState::Playing;
    }
}

void Game::updatePlaying() {
    play_.quizCursor = 0;
    countingPlayTime_ = true;
    run_.levelClock.tick();

    // Once the time is up the figures stand still.
    if (!timeUp_) {
        masterList().tickAll();
        masterList().expireAll();
    }
    if (run_.levelClock.expired() && !timeUp_) timeUp_ = true;

    moveHero();
    updateFiddler();
    heroAction();
    updateEnergy();
    countDownPointsTimers();
    placeHero();
    updateTenants();

    if (timeUp_) {
        levelSurvived();
        nextState_ = GameState::TimeUp;
    }
    // The last life gone ends the game at once, whatever else this tick decided.
    if (lives() <= 0) {
        nextState_ = GameState::GameOver;
        freeze(30);
    }
}

void Game::updateTimeUp() {
    // Painted once; draw paints nothing in this state, so the panel stays until the quiz.
    drawHouseScreen();
    drawPicture(assets_.housePictures, HousePicture::timeUpPanel, 130, 129);
    nextState_ = GameState::Quiz;
    freeze(70);
}

void Game::updateGameOver() {
    countingPlayTime_ = false;
    ended_ = true;
    freeze(20);
}

void Game::setUpLevel() {
    const int level = levelCounter_->get();
    int tenants;
    if (level <= 1) {
        tenants = 3;
        play_.energyLimit = 9;
    } else if (level == 2) {
        tenants = 4;
        play_.energyLimit = 5;
    } else if (level <= 5) {
        tenants = 5;
        play_.energyLimit = 5;
    } else if (level <= 9) {
        tenants = 6;
        play_.energyLimit = 4;
    } else {
        tenants = 8;
        play_.energyLimit = 3;
    }
    if (lives() <= 0) return;

    litEmptyRooms_->set(0);
    play_.energy = 0.0f;
    play_.heroFloor = 6;
    play_.heroPlace = 0;

    auto& clock = run_.levelClock;
    clock.createDisplays(&assets_.digitImages, &window_);
    clock.setTime(1, 0);
    clock.showMinutes = false;
    clock.msPerSecond = 600;  // 60 clock seconds of 600 ms: 36 s of play
    clock.start();

    timeUp_ = false;
    clearAll();

    play_.fiddlerCountdown = 0;
    play_.accident = false;
    play_.fiddlerFloor = 0;
    play_.poseCountdown = 0;

    createHero();
    setUpHouse(tenants);
}

void Game::draw() {
    ++run_.drawCount;
    switch (state_) {
    case GameState::Title: drawTitle(); break;
    case GameState::Playing: drawPlaying(); break;
    case GameState::LifeLost: drawLifeLost(); break;
    case GameState::Quiz: drawQuiz(); break;
    case GameState::Verdict: drawVerdict(); break;
    case GameState::GameOver: drawGameOver(); break;
    default: break;  // restart and time up keep the picture already in the frame buffer
    }
}

void Game::drawOpening() {
    if (state_ == GameState::None && nextState_ == GameState::Title) drawTitle();
}

bool Game::stillShown(const StillKey& key) const {
    return stillValid_ && still_ == key && window_.writes() == stillWrites_;
}

void Game::keepStill(const StillKey& key) {
    stillValid_ = true;
    still_ = key;
    stillWrites_ = window_.writes();
}

int Game::titleOverlay(std::uint32_t ticks) {
    // The overlay changes once, at tick 70 (none for that one tick).
    return ticks < 70   ? TitlePicture::firstOverlay
           : ticks > 70 ? TitlePicture::secondOverlay
                        : TitlePicture::background;
}

std::uint32_t Game::quietTicks() const {
    if (nextState_ != state_ || frozen_ || freezeCountdown_ > 0 || requestsNewGame_ || countingPlayTime_ ||
        measuring_)
        return 0;
    // A press already taken in, a song to start or stop, or a frame someone else drew into all
    // make the next tick do something.
    const auto& keys = services_.keyboard;
    const auto& mouse = services_.mouse;
    if (keys.primaryPressed || keys.secondaryPressed || keys.stepX || keys.stepY || mouse.primaryPressed ||
        mouse.secondaryPressed)
        return 0;
    if (music_) {
        using State = audio::MusicPlayer::State;
        const State song = music_->state();
        if (services_.menu.musicOn ? song == State::Ready || song == State::Stopped : song == State::Playing)
            return 0;
    }
    switch (state_) {
    case GameState::Title: {
        if (ended_ || startRequested(services_.menu, services_.play) || ticksInState_ == 0) return 0;
        const int shown = titleOverlay(ticksInState_);
        if (!stillShown(StillKey{shown})) return 0;
        // Quiet until the overlay changes; after its last change, for good.
        if (shown == TitlePicture::secondOverlay) return quietForever;
        std::uint32_t n = 0;
        while (titleOverlay(ticksInState_ + n + 1) == shown) ++n;
        return n;
    }
    case GameState::GameOver: {
        // The final figures stand until Space or Return asks for a new game.
        const std::int32_t best = services_.play.bestOfRun;
        if (!ended_ || !gameOverSoundPlayed_ || best < scoreValue()) return 0;
        return stillShown(StillKey{TitlePicture::gameOverOverlay, scoreValue(), best}) ? quietForever : 0;
    }
    default: return 0;
    }
}

void Game::drawTitle() {
    window_.setPalette(&assets_.titlePalette);
    // In between the overlay's changes the frame that still holds the picture is left as it is.
    const int overlay = titleOverlay(ticksInState_);
    const StillKey key{overlay};
    if (stillShown(key)) return;
    drawPicture(assets_.titlePictures, TitlePicture::background, 0, 0);
    if (overlay != TitlePicture::background) drawPicture(assets_.titlePictures, overlay, 0, 0);
    keepStill(key);
}

void Game::drawPlaying() {
    window_.setPalette(&assets_.playPalette);
    countDownBlink();
    drawHouseScreen();
    masterList().drawAll();
}

void Game::drawLifeLost() {
    drawHouseScreen();
    masterList().drawAll();
    drawAccident();
    // The reason is written over the frozen house, in both languages like the other screens; for
    // an accident below the middle floor's, so that the accident stays in sight.
    if (!play_.accident)
        drawPlate(assets_.playPalette, 44, 186, 244, 56,
                  {"Too much energy wasted!", "F\xF6r mycket energi sl\xF6sades!", "-1 bulb / lampa"});
    else
        drawPlate(assets_.playPalette, 44, play_.fiddlerFloor == 3 ? 300 : 186, 244, 56,
                  {"Fiddler had an accident!", "Fiddler har r\xE5kat illa ut!", "-1 bulb / lampa"});
}

void Game::drawGameOver() {
    window_.setPalette(&assets_.titlePalette);
    if (!gameOverSoundPlayed_) {
        playSound(assets_.failSound);
        gameOverSoundPlayed_ = true;
    }
    // The final score and the best of the run, where the title shows its introduction.
    std::int32_t& best = services_.play.bestOfRun;
    best = std::max(best, scoreValue());
    const StillKey key{TitlePicture::gameOverOverlay, scoreValue(), best};
    if (stillShown(key)) return;
    drawPicture(assets_.titlePictures, TitlePicture::background, 0, 0);
    drawPicture(assets_.titlePictures, TitlePicture::gameOverOverlay, 0, 0);
    const std::string score = "Score / Po\xE4ng: " + std::to_string(scoreValue());
    const std::string bestLine = "Best / B\xE4st: " + std::to_string(best);
    drawPlate(assets_.titlePalette, 16, 380, 300, 46, {score, bestLine});
    keepStill(key);
}

namespace {

// The palette entry nearest to a colour, so that a plate looks the same whatever order the
// palette of the screen keeps its ramps in. 253 is the transparent index and never chosen.
std::uint8_t nearest(const scene::Palette& palette, int r, int g, int b) {
    int bestIndex = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        if (i == 253) continue;
        const scene::Colour& c = palette[i];
        long d = (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            bestIndex = i;
        }
    }
    return static_cast<std::uint8_t>(bestIndex);
}

}  // namespace

void Game::drawPlate(const scene::Palette& palette, int x, int y, int width, int height,
                     std::initializer_list<std::string_view> lines) {
    const std::uint8_t face = nearest(palette, 0xF4, 0xEC, 0xD8);
    const std::uint8_t frame = nearest(palette, 0x14, 0x10, 0x1C);
    for (int row = std::max(0, y); row < std::min(window_.height(), y + height); ++row) {
        std::uint8_t* line = window_.row(row);
        for (int col = std::max(0, x); col < std::min(window_.width(), x + width); ++col) {
            bool edge = row < y + 2 || row >= y + height - 2 || col < x + 2 || col >= x + width - 2;
            line[col] = edge ? frame : face;
        }
    }
    int lineY = y + 6;
    for (std::string_view text : lines) {
        console_->clear();
        console_->resize(40, 1);
        // Centred: the font's cells are 8 pixels wide.
        const int left = x + (width - static_cast<int>(text.size()) * 8) / 2;
        console_->setPositionXY(static_cast<float>(left), static_cast<float>(lineY));
        console_->print(text);
        console_->draw();
        lineY += 16;
    }
}

void Game::drawHouseScreen() {
    ++run_.houseDrawCount;
    drawPicture(assets_.housePictures, HousePicture::dark, 0, 0);
    drawLitRooms();
    drawPointsMeters();
    drawHeroPose();
    drawScore();
    drawFiddler();
    drawStatus();
}

void Game::playSound(audio::SoundEffect& effect) {
    const int volume = services_.menu.effectsVolume;
    if (!services_.menu.soundEffectsOn || volume <= 0) return;
    effect.setVolume(volumeToHundredthsOfDecibel(volume));
    effect.play();
}

void Game::drawPicture(scene::ImageSet& set, int index, int x, int y) {
    if (set.count() == 0) return;
    if (const scene::Image* image = set.get(index)) window_.blit(*image, x, y);
}

bool Game::eraseTop(scene::Image& scratch, scene::ImageSet& set, int index, int erasedRows) {
    if (set.count() == 0) return false;
    const scene::Image* source = set.get(index);
    if (!source) return false;
    if (scratch.width() != source->width() || scratch.height() != source->height())
        scratch.reset(source->width(), source->height());
    for (int y = 0; y < scratch.height(); ++y) {
        if (y < erasedRows)
            std::fill_n(scratch.row(y), scratch.width(), scene::transparentIndex);
        else
            std::copy_n(source->row(y), scratch.width(), scratch.row(y));
    }
    scratch.freeRunList();
    scratch.setHasTransparency(true);
    return true;
}

}  // namespace game
