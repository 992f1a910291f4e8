// Start-up, the loop pass, command dispatch and shutdown.
#include "shell/main_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "game/game.h"
#include "game/game_controller.h"
#include "online/message_texts.h"
#include "online/online_services.h"
#include "platform/dialog_host.h"
#include "platform/key_latch.h"
#include "platform/midi_output.h"
#include "platform/picture_files.h"
#include "platform/timer.h"
#include "scene/number_display.h"
#include "shell/app_window.h"
#include "shell/info_box.h"
#include "text/command_ids.h"
#include "text/menu_template.h"
#include "text/text_table.h"

namespace shell {

namespace {

struct ButtonRow {
    const char* key;
    int command;
    int height;
};

// The column beside the play area, top to bottom; the last is a blank filler without a command.
constexpr ButtonRow buttons[] = {
    {"[bgrp_gamerules]", text::command::gameRules, 50},
    {"[bgrp_comporules]", text::command::competitionRules, 50},
    {"[bgrp_reg]", text::command::registerScore, 50},
    {"[bgrp_ovistawww]", text::command::publisherPage, 40},
    {"[bgrp_clientwww]", text::command::clientPage, 40},
    {"[bgrp_send]", text::command::sendGame, 50},
    {"", text::command::none, 157},
};

// The keys of the commands beyond the game's own (F1, F11 and Alt+Enter are handled elsewhere).
const std::vector<platform::ShortcutBinding>& shortcuts() {
    namespace cmd = text::command;
    static const std::vector<platform::ShortcutBinding> keys = {
        {"P", cmd::pause},
        {"Pause", cmd::pause},
        {"F5", cmd::musicSofter},
        {"F6", cmd::musicLouder},
        {"F7", cmd::effectsSofter},
        {"F8", cmd::effectsLouder},
        {"M", cmd::mute},
        {"Ctrl++", cmd::scaleUp},
        {"Ctrl+=", cmd::scaleUp},
        {"Ctrl+-", cmd::scaleDown},
        {"Escape", cmd::leaveFullScreen},
        {"F12", cmd::screenshot},
        {"Shift+F12", cmd::screenshotWindow},
    };
    return keys;
}

// How long a note stays in the caption.
constexpr std::uint32_t noteMs = 3000;

// The palette's darkest or lightest colour: the band and the letters of the pause text.
std::uint8_t extremeIndex(const scene::Palette* palette, bool lightest) {
    if (!palette) return lightest ? 255 : 0;
    int best = 0, bestLight = lightest ? -1 : 1 << 30;
    const auto& colours = palette->colours();
    for (int i = 0; i < 256; ++i) {
        const auto& c = colours[static_cast<std::size_t>(i)];
        const int light = 3 * c.r + 6 * c.g + c.b;
        if (i != scene::transparentIndex && (lightest ? light > bestLight : light < bestLight)) {
            bestLight = light;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Letters of 5 x 7 dots, a row per byte (bit 4 the leftmost dot), for the pause text in both
// languages; any other character is a blank.
const std::uint8_t* blockGlyph(char ch) {
    static constexpr std::uint8_t letterP[7] = {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
    static constexpr std::uint8_t letterA[7] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    static constexpr std::uint8_t letterU[7] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    static constexpr std::uint8_t letterS[7] = {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
    static constexpr std::uint8_t letterE[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    static constexpr std::uint8_t blankLetter[7] = {};
    switch (ch) {
    case 'P': return letterP;
    case 'A': return letterA;
    case 'U': return letterU;
    case 'S': return letterS;
    case 'E': return letterE;
    default: return blankLetter;
    }
}

}  // namespace

MainLoop::MainLoop(const ShellPlatform& platform, StartOptions options)
    : platform_(platform),
      options_(std::move(options)),
      gameTimer_(platform.timer),
      settings_(platform.store),
      recorder_(gameTimer_, platform.keys),
      keyboard_(recorder_.keys()) {}

MainLoop::~MainLoop() {
    // The window goes first, then the controller with its game, as at shutdown.
    if (window_) platform_.texts.setButtonBar(nullptr);
    window_.reset();
    controller_.reset();
}

int MainLoop::run() {
    if (!startUp()) return 1;
    while (!window_->quitRequested()) pass();
    shutDown();
    return 0;
}

bool MainLoop::startUp() {
    switches_.musicOn = true;
    switches_.soundEffectsOn = true;
    settings_.open(online::OnlineServices::settingsKey);
    loadSettings();

    // The Return press that may have launched the program must not reach the game.
    while (platform_.keys.query(platform::Key::Return)) platform_.timer.sleep(10);

    platform_.online.prepareAtStartup();
    platform_.online.bestScore().set(0);
    bestScoreTime_ = 0;

    storedPlayTime_ = settings_.readInt("time");
    std::int32_t instructionsShown = settings_.readInt("hasDisplayedInstructions");

    window_ = std::make_unique<AppWindow>(platform_.window, platform_.display, title, &platform_.resources);
    window_->setPointer(&mouse_);
    window_->setShortcuts(shortcuts());
    window_->setMenu(128);
    window_->setImageSize(scene::screenWidth, scene::screenHeight);
    ButtonBar& bar = window_->buttonBar();
    bar.layout(scene::screenWidth + 1, 2, 120);  // the column starts just right of the play area
    for (const auto& row : buttons) bar.addButton(new PushButton(row.key, row.command), row.height);

    caption_ = title;
    const bool firstStart = !settings_.readNumber("scale");
    scale_ = std::clamp(options_.scale > 0 ? options_.scale : settings_.readInt("scale"), 1, maxScale);
    platform_.window.setScale(scale_);
    if (!window_->create()) return false;
    platform_.window.setMaximizeCommand(text::command::scaleLargest);
    if (firstStart && options_.scale <= 0) {
        // The first start fills as much of the screen as whole pixels allow; kept from then on.
        setScale(platform_.window.largestScale());
    } else if (scale_ > fittingScale()) {
        // A factor kept from a larger screen (or asked for) starts at the largest that fits; the
        // stored one stays for when the larger screen is back.
        scale_ = fittingScale();
        platform_.window.setScale(scale_);
    }
    if (options_.fullScreen.value_or(false)) window_->onMaximizeRequest();
    platform_.dialogs.setOwnerRepaint([this] {
        if (window_) window_->present();
    });
    platform_.texts.attachWindow(window_->menuBar());
    menuStates_.attach(window_->menuBar());
    platform_.texts.setButtonBar(&bar);

    // The command line wins for this run; then the stored choice; then the desktop's locale. A
    // stored value that names neither language shows English rather than bare keys.
    std::optional<std::int32_t> stored = settings_.readNumber("language");
    std::int32_t language = options_.language ? *options_.language
                            : stored          ? *stored
                                              : options_.localeLanguage;
    if (!platform_.texts.load(language)) platform_.texts.loadEnglish();
    switches_.englishQuiz = platform_.texts.language() == text::Language::English;

    services_ = std::make_unique<game::Services>(
        game::Services{recorder_.timer(), platform_.resources, keyboard_, mouse_, platform_.soundSystem,
                       platform_.midi, switches_, platform_.online.record().tampered, &recorder_});
    applyVolumes();
    controller_ = std::make_unique<game::GameController>(*window_, *services_);
    // The title's picture is in the frame for the very first presentation.
    controller_->drawOpening();

    if (instructionsShown == 0) {
        showInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]");
        settings_.writeInt("hasDisplayedInstructions", 1);
    }
    updateChecks();
    return true;
}

void MainLoop::loadSettings() {
    auto percent = [this](const char* name) {
        auto v = settings_.readNumber(name);
        return v ? std::clamp(static_cast<int>(*v), 0, 100) / volumeStep * volumeStep : 100;
    };
    musicVolume_ = percent("musicVolume");
    effectsVolume_ = percent("effectsVolume");
    muted_ = settings_.readInt("mute") != 0;
    pauseInBackground_ = settings_.readNumber("pauseInBackground").value_or(1) != 0;
}

void MainLoop::pass() {
    game::GameController& controller = *controller_;
    const bool handled = window_->pumpMessages();
    // Losing the focus pauses for good (coming back does not resume); an open menu only while
    // it is open.
    if (window_->takeDeactivation() && pauseInBackground_) setHold(HoldPlayer, true);
    setHold(HoldMenu, platform_.window.menuOpen());
    if (paused()) {
        // The loop keeps its pace on real time; the game and its clocks do not move. With the
        // pause standing, it waits for the window instead.
        if (handled || !settled_ || !waitWhilePaused()) gameTimer_.real().sleep(game::GameController::tickMs);
        showPausedFrame();
    } else if (handled || !sleepThroughQuietTicks()) {
        // What the pump handled may be input the next tick takes in: that tick is never put off.
        controller.tick();
    }
    window_->present();
    if (controller.lastTickDrawn()) framePresented_ = true;
    const int command = window_->takeCommand();
    dispatch(command);
    // A pass that handled an event or a command may have started something the next pass
    // finishes (a switch to full screen); that pass sleeps no longer than a tick.
    settled_ = !handled && command == 0;
    updateNote();
    updateChecks();

    if (controller.gameOver && !wasGameOver_ && options_.gameRecorded && platform_.compressor) {
        replay::Recording finished = recorder_.current();
        finished.machineId = platform_.online.identity().text();
        options_.gameRecorded(replay::encode(finished, *platform_.compressor));
    }
    // Kept at every game over too, so a quit that a slow disk cuts short loses no finished game.
    if (controller.gameOver && !wasGameOver_) writePlayTime();
    wasGameOver_ = controller.gameOver;

    scene::Counter& bestScore = platform_.online.bestScore();
    if (controller.gameOver && controller.game().scoreValue() > bestScore.get()) {
        bestScore.set(controller.game().scoreValue());
        bestScoreTime_ = switches_.gamePlayTime;
        bestRecording_ = recorder_.current();
        // The server checks a recording against the machine of the registration it proves.
        bestRecording_.machineId = platform_.online.identity().text();
        bool registerNow = false;
        withDialog([&] { registerNow = platform_.online.runRegisterQuery(); });
        if (registerNow) registerRequested_ = true;
        afterDialog();
    }
    if (registerRequested_) {
        if (bestScore.get() > 0) {
            online::ScoreContext scores;
            scores.bestScoreTime = bestScoreTime_;
            scores.storedPlayTime = storedPlayTime_;
            scores.runPlayTime = switches_.runPlayTime;
            scores.currentScore = &controller_->game().scoreDisplay();
            if (platform_.compressor && bestRecording_.finished)
                scores.replayFile = replay::encode(bestRecording_, *platform_.compressor);
            withDialog([&] { platform_.online.runLogin(scores); });
            afterDialog();
        }
        registerRequested_ = false;
    }
    // The rules of the first start wait for the title's first picture, so that the box stands
    // over the game rather than over an empty window.
    if (infoRequested_ && framePresented_) {
        withDialog([&] { runInfoBox(); });
        infoRequested_ = false;
        afterDialog();
    }
    if (platform_.keys.query(platform::Key::F1)) controller.newGameRequested = true;
    // A new game asked for while paused starts at once.
    if (controller.newGameRequested) setHold(HoldPlayer, false);
}

std::uint32_t MainLoop::sleepLimit() {
    // Asleep, only the window's events wake the loop: no longer than the keys stay as they are
    // (a plugged-in gamepad must be polled) or the caption's note is shown.
    std::uint32_t limit = std::min(platform_.keys.steadyMs(), maxSleepMs);
    if (noteShown_) {
        const auto left = static_cast<std::int32_t>(noteUntil_ - gameTimer_.real().now());
        limit = std::min(limit, static_cast<std::uint32_t>(std::max(left, 0)));
    }
    return limit;
}

bool MainLoop::waitWhilePaused() {
    // The paused picture must be up before the wait.
    if (!pausedShown_ || window_->fullScreenWanted() != window_->fullScreenActive() ||
        window_->paletteDirty())
        return false;
    constexpr std::uint32_t tickMs = game::GameController::tickMs;
    // Whole ticks, and woken between two the loop still waits for the next: the pump comes at the
    // moment a pass of a tick each would have come, so the pause ends where it would have.
    const std::uint32_t limit = sleepLimit() / tickMs * tickMs;
    platform::Timer& real = gameTimer_.real();
    const std::uint32_t start = real.now();
    if (limit < 2 * tickMs || !platform_.window.waitForEvents(limit)) return false;
    const std::uint32_t waited = real.now() - start;
    if (waited == 0 || (waited < limit && waited % tickMs)) real.sleep(tickMs - waited % tickMs);
    return true;
}

bool MainLoop::sleepThroughQuietTicks() {
    game::GameController& controller = *controller_;
    const std::uint32_t quiet = controller.quietTicks();
    if (quiet < 2 || !settled_ || infoRequested_ || registerRequested_ ||
        window_->fullScreenWanted() != window_->fullScreenActive() || window_->paletteDirty())
        return false;
    const std::uint32_t limit = sleepLimit();
    const std::uint32_t from = gameTimer_.now();  // when the next tick would have begun
    const std::uint32_t clock = gameTimer_.clock();
    const std::uint32_t first = controller.nextTickDue();
    const auto toFirst = static_cast<std::int32_t>(first - clock);
    if (toFirst > 0 && static_cast<std::uint32_t>(toFirst) >= limit) return false;
    // The ticks due within the limit, and the first one after it: its key queries and the pass
    // after it find what changed by then, as they would have on time.
    const std::uint32_t reach = limit - static_cast<std::uint32_t>(std::max(toFirst, 0));
    const std::uint32_t count = std::min(quiet, reach / game::GameController::tickMs + 2);
    // One tick alone gains nothing over its own sleep.
    if (count < 2) return false;
    const std::uint32_t last = first + game::GameController::tickMs * (count - 1);
    const auto toLast = static_cast<std::int32_t>(last - clock);
    if (!platform_.window.waitForEvents(static_cast<std::uint32_t>(std::max(toLast, 0)))) return false;

    gameTimer_.catchUpFrom(from);
    std::uint32_t ran = 0;
    while (ran < count && static_cast<std::int32_t>(gameTimer_.clock() - controller.nextTickDue()) >= 0) {
        controller.tick();
        ++ran;
    }
    // Woken before the last: the next tick runs as usual, before the pump hands over what woke.
    return ran == count;
}

void MainLoop::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (options_.quitting) options_.quitting();
    writePlayTime();
    // The text table outlives the loop; it must not reach the buttons once they are gone.
    platform_.texts.setButtonBar(nullptr);
    window_.reset();
    controller_.reset();
}

void MainLoop::writePlayTime() {
    // Added as unsigned numbers: the total wraps like the 32-bit value it is stored as.
    auto total =
        static_cast<std::uint32_t>(storedPlayTime_) + static_cast<std::uint32_t>(switches_.runPlayTime);
    settings_.writeInt("time", static_cast<std::int32_t>(total));
}

bool MainLoop::registrationAllowed() const {
    return controller_->game().state() == game::GameState::Title || controller_->gameOver;
}

void MainLoop::dispatch(int commandId) {
    namespace cmd = text::command;
    switch (commandId) {
    case cmd::newGame: controller_->newGameRequested = true; break;
    case cmd::startGame: switches_.startRequest = true; break;
    case cmd::quit: window_->requestQuit(); break;
    case cmd::gameRules: showInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]"); break;
    case cmd::competitionRules: showInfo("[txt_info_comporules_head]", "[txt_info_comporules_body]"); break;
    case cmd::aboutPublisher: showInfo("[txt_info_ovista_head]", "[txt_info_ovista_body]"); break;
    case cmd::registerScore:
        // Registering is possible on the title or after a game with a score not yet registered;
        // otherwise the player is told why nothing opens.
        if (!registrationAllowed())
            explain("[reg_not_now]");
        else if (platform_.online.bestScore().get() <= 0)
            explain("[reg_nothing]");
        else
            registerRequested_ = true;
        break;
    case cmd::sendGame:
        withDialog([&] { platform_.online.runSendGame(); });
        controller_->rebase();
        break;
    case cmd::publisherPage: platform_.online.openPublisherPage(); break;
    case cmd::clientPage: platform_.online.openClientPage(); break;
    case cmd::highScores: platform_.online.openScoresPage(); break;
    case cmd::musicOn: switches_.musicOn = true; break;
    case cmd::musicOff: switches_.musicOn = false; break;
    case cmd::soundEffectsOn: switches_.soundEffectsOn = true; break;
    case cmd::soundEffectsOff: switches_.soundEffectsOn = false; break;
    case cmd::english:
        settings_.writeInt("language", static_cast<std::int32_t>(text::Language::English));
        platform_.texts.loadEnglish();
        switches_.englishQuiz = true;
        break;
    case cmd::swedish:
        settings_.writeInt("language", static_cast<std::int32_t>(text::Language::Swedish));
        platform_.texts.loadSwedish();
        switches_.englishQuiz = false;
        break;
    case cmd::pause: setHold(HoldPlayer, !(holds_ & HoldPlayer)); break;
    case cmd::musicLouder: changeVolume(musicVolume_, "musicVolume", volumeStep, "[note_music]"); break;
    case cmd::musicSofter: changeVolume(musicVolume_, "musicVolume", -volumeStep, "[note_music]"); break;
    case cmd::effectsLouder:
        changeVolume(effectsVolume_, "effectsVolume", volumeStep, "[note_effects]");
        break;
    case cmd::effectsSofter:
        changeVolume(effectsVolume_, "effectsVolume", -volumeStep, "[note_effects]");
        break;
    case cmd::mute:
        muted_ = !muted_;
        settings_.writeInt("mute", muted_ ? 1 : 0);
        applyVolumes();
        showNote(platform_.texts.lookup(muted_ ? "[note_muted]" : "[note_unmuted]"));
        break;
    case cmd::pauseInBackground:
        pauseInBackground_ = !pauseInBackground_;
        settings_.writeInt("pauseInBackground", pauseInBackground_ ? 1 : 0);
        break;
    case cmd::scale1:
    case cmd::scale2:
    case cmd::scale3:
    case cmd::scale4: setScale(commandId - cmd::scale1 + 1); break;
    case cmd::scaleUp: setScale(scale_ + 1); break;
    case cmd::scaleDown: setScale(scale_ - 1); break;
    case cmd::scaleLargest: setScale(platform_.window.largestScale()); break;
    case cmd::fullScreen: window_->onMaximizeRequest(); break;
    case cmd::leaveFullScreen:
        if (window_->fullScreenWanted()) window_->onMaximizeRequest();
        break;
    case cmd::screenshot: takeScreenshot(false); break;
    case cmd::screenshotWindow: takeScreenshot(true); break;
    default: break;
    }
}

void MainLoop::setHold(unsigned hold, bool on) {
    const unsigned before = holds_;
    holds_ = on ? holds_ | hold : holds_ & ~hold;
    if (!before && holds_) enterPause();
    // Only the player's own pause silences the song; behind a menu or a dialog it plays on.
    const bool silenced = holds_ & HoldPlayer;
    if (silenced && !songPaused_) platform_.midi.pause();
    // The stream was paused where it stood; a song switched off meanwhile stays off.
    if (!silenced && songPaused_ && switches_.musicOn) platform_.midi.restart();
    songPaused_ = silenced;
    if (before && !holds_) leavePause();
}

void MainLoop::enterPause() {
    gameTimer_.pause();
    pausedFrame_.assign(window_->pixels(), window_->pixels() + window_->pitch() * window_->height());
    pausedShown_.reset();
}

void MainLoop::leavePause() {
    // The picture goes back as it stood: states that draw nothing keep what the frame showed.
    if (pausedFrame_.size() == static_cast<std::size_t>(window_->pitch() * window_->height()))
        std::copy(pausedFrame_.begin(), pausedFrame_.end(), window_->pixels());
    pausedFrame_.clear();
    gameTimer_.resume();
    controller_->rebase();
    controller_->freezeGame(3);
}

void MainLoop::showPausedFrame() {
    if (pausedFrame_.size() != static_cast<std::size_t>(window_->pitch() * window_->height())) return;
    // Nothing else draws while paused: the picture is made again only when what it shows changes.
    const std::string& word = platform_.texts.lookup("[txt_pause]");
    const std::string shown = holds_ & HoldPlayer ? word : std::string();
    if (pausedShown_ && *pausedShown_ == shown) return;
    pausedShown_ = shown;
    std::copy(pausedFrame_.begin(), pausedFrame_.end(), window_->pixels());
    if (shown.empty()) return;

    // The word in large block letters on a dark band across the middle of the play area.
    const scene::Palette* palette = window_->presentedPalette();
    const std::uint8_t dark = extremeIndex(palette, false), light = extremeIndex(palette, true);
    constexpr int dotSize = 5, gap = 1;
    const int wordWidth = static_cast<int>(word.size()) * (5 + gap) * dotSize - gap * dotSize;
    const int bandHeight = 7 * dotSize + 24;
    const int bandTop = (window_->height() - bandHeight) / 2;
    for (int y = std::max(0, bandTop); y < std::min(window_->height(), bandTop + bandHeight); ++y)
        std::fill_n(window_->row(y), window_->width(), dark);
    int left = (window_->width() - wordWidth) / 2;
    const int top = bandTop + 12;
    for (char ch : word) {
        const std::uint8_t* glyph = blockGlyph(ch);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!(glyph[row] & (0x10 >> col))) continue;
                for (int dy = 0; dy < dotSize; ++dy) {
                    const int fy = top + row * dotSize + dy, fx = left + col * dotSize;
                    if (fy < 0 || fy >= window_->height() || fx < 0 || fx + dotSize > window_->width())
                        continue;
                    std::fill_n(window_->row(fy) + fx, dotSize, light);
                }
            }
        left += (5 + gap) * dotSize;
    }
}

template <typename Run>
void MainLoop::withDialog(Run&& run) {
    const bool held = holds_ & HoldDialog;
    setHold(HoldDialog, true);
    run();
    if (!held) setHold(HoldDialog, false);
}

void MainLoop::changeVolume(int& volume, const char* settingName, int delta, const char* noteKey) {
    volume = std::clamp(volume + delta, 0, 100);
    settings_.writeInt(settingName, volume);
    applyVolumes();
    showNote(platform_.texts.lookup(noteKey) + " " + std::to_string(volume) + " %");
}

void MainLoop::applyVolumes() {
    platform_.midi.setVolume(muted_ ? 0 : musicVolume_);
    switches_.effectsVolume = muted_ ? 0 : effectsVolume_;
}

void MainLoop::setScale(int factor) {
    // A window larger than the screen would put the buttons and the play area out of reach.
    factor = std::clamp(factor, 1, fittingScale());
    scale_ = factor;
    platform_.window.setScale(factor);
    settings_.writeInt("scale", factor);
}

void MainLoop::takeScreenshot(bool wholeWindow) {
    platform::PictureFiles* pictures = platform_.pictures;
    if (!pictures) return;
    std::string folder = pictures->picturesFolder();
    if (folder.empty()) folder = ".";

    // A time-stamped name; a second one in the same second gets a number.
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string base = folder + "/" + options_.programName + "-" + stamp + (wholeWindow ? "-window" : "");
    std::string path = base + ".png";
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(path, ec) && n < 100; ++n)
        path = base + "-" + std::to_string(n) + ".png";

    std::string error;
    bool saved;
    if (wholeWindow) {
        saved = platform_.window.saveClientPicture(path, error);
    } else {
        std::array<std::uint32_t, 256> table{};
        if (const scene::Palette* palette = window_->presentedPalette()) {
            const auto& colours = palette->colours();
            for (std::size_t i = 0; i < table.size(); ++i)
                table[i] = 0xFF000000u | static_cast<std::uint32_t>(colours[i].r) << 16 |
                           static_cast<std::uint32_t>(colours[i].g) << 8 | colours[i].b;
        }
        saved = pictures->writeIndexedPng(path, window_->width(), window_->height(), window_->pixels(),
                                          window_->pitch(), table, error);
    }
    std::string note = saved ? platform_.texts.lookup("[note_shot]") + " " + path
                             : platform_.texts.lookup("[note_shot_failed]") + " " + error;
    std::printf("%s\n", note.c_str());
    std::fflush(stdout);
    showNote(note);
}

void MainLoop::showNote(const std::string& note) {
    caption_ = std::string(title) + " - " + note;
    platform_.window.setTitle(caption_);
    noteUntil_ = gameTimer_.real().now() + noteMs;
    noteShown_ = true;
}

void MainLoop::updateNote() {
    if (!noteShown_ || static_cast<std::int32_t>(gameTimer_.real().now() - noteUntil_) < 0) return;
    noteShown_ = false;
    caption_ = title;
    platform_.window.setTitle(caption_);
}

void MainLoop::updateChecks() {
    namespace cmd = text::command;
    MenuStates& m = menuStates_;
    m.setChecked(cmd::pause, holds_ & HoldPlayer);
    m.setChecked(cmd::musicOn, switches_.musicOn);
    m.setChecked(cmd::musicOff, !switches_.musicOn);
    m.setChecked(cmd::soundEffectsOn, switches_.soundEffectsOn);
    m.setChecked(cmd::soundEffectsOff, !switches_.soundEffectsOn);
    m.setChecked(cmd::mute, muted_);
    m.setChecked(cmd::pauseInBackground, pauseInBackground_);
    // Only the factors whose window fits the screen are offered.
    const int fits = fittingScale();
    for (int k = 1; k <= maxScale; ++k) {
        m.setChecked(cmd::scale1 + k - 1, scale_ == k);
        m.setEnabled(cmd::scale1 + k - 1, k <= fits);
    }
    m.setEnabled(cmd::scaleUp, scale_ < fits);
    m.setEnabled(cmd::scaleDown, scale_ > 1);
    m.setChecked(cmd::fullScreen, window_->fullScreenWanted());
    const std::optional<text::Language> language = platform_.texts.language();
    m.setChecked(cmd::english, language == text::Language::English);
    m.setChecked(cmd::swedish, language == text::Language::Swedish);
    // The volume items say where the volume stands.
    auto level = [&](const char* key, int volume) {
        return platform_.texts.lookup(key) + " (" + std::to_string(volume) + " %)";
    };
    m.setText(cmd::musicLouder, level("[mnu_settings_mus_up]", musicVolume_));
    m.setText(cmd::musicSofter, level("[mnu_settings_mus_down]", musicVolume_));
    m.setText(cmd::effectsLouder, level("[mnu_settings_sfx_up]", effectsVolume_));
    m.setText(cmd::effectsSofter, level("[mnu_settings_sfx_down]", effectsVolume_));
}

int MainLoop::fittingScale() const { return std::clamp(platform_.window.largestScale(), 1, maxScale); }

void MainLoop::showInfo(const char* headKey, const char* bodyKey) {
    infoHead_ = platform_.texts.lookup(headKey);
    infoBody_ = platform_.texts.lookup(bodyKey);
    infoRequested_ = true;
}

void MainLoop::runInfoBox() {
    InfoBox box(infoHead_, infoBody_, platform_.texts);
    platform_.dialogs.run(infoBoxTemplate(), box);
}

void MainLoop::explain(const char* bodyKey) {
    const text::TextTable& t = platform_.texts;
    platform_.dialogs.messageBox(t.lookup(bodyKey), t.lookup("[regquery_head]"), platform::MessageButtons::Ok,
                                 online::messageTexts(t));
    afterDialog();
}

void MainLoop::afterDialog() {
    controller_->rebase();
    controller_->freezeGame(3);
}

}  // namespace shell
