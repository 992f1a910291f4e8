// Start-up, the loop pass, command dispatch and shutdown.
#include "shell/main_loop.h"

#include <algorithm>
#include <cstdio>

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
#include "shell/argb_table.h"
#include "shell/info_box.h"
#include "shell/menu_checks.h"
#include "text/button_column.h"
#include "text/command_ids.h"
#include "text/menu_template.h"
#include "text/text_table.h"

namespace shell {

namespace {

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

}  // namespace

MainLoop::MainLoop(const ShellPlatform& platform, StartOptions options)
    : platform_(platform),
      options_(std::move(options)),
      gameTimer_(platform.timer),
      settings_(platform.store),
      recorder_(gameTimer_, platform.keys),
      keyboard_(recorder_.keys()),
      bestScore_(platform.online.record()),
      localTime_(platform.localTime ? platform.localTime : LocalClock(localNow)) {}

MainLoop::~MainLoop() {
    // The window goes first, then the controller with its game, as at shutdown.
    relabeller_.detach();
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
    menu_.musicOn = true;
    menu_.soundEffectsOn = true;
    settings_.open(online::OnlineServices::settingsKey);
    loadSettings();

    // The Return press that may have launched the program must not reach the game.
    while (platform_.keys.query(platform::Key::Return)) platform_.timer.sleep(10);

    platform_.online.prepareAtStartup();
    bestScore_.clear();

    storedPlayTime_ = settings_.readInt("time");
    std::int32_t instructionsShown = settings_.readInt("hasDisplayedInstructions");

    window_ = std::make_unique<AppWindow>(platform_.window, platform_.display, title, &platform_.resources);
    window_->setPointer(&mouse_);
    window_->setShortcuts(shortcuts());
    window_->setMenu(128);
    window_->setImageSize(scene::screenWidth, scene::screenHeight);
    ButtonBar& bar = window_->buttonBar();
    bar.layout(scene::screenWidth + 1, 2, 120);  // the column starts just right of the play area
    for (const auto& row : text::buttonColumn)
        bar.addButton(new PushButton(row.key, row.commandId), row.height);

    caption_ = title;
    const bool firstStart = !settings_.readNumber("scale");
    scale_ = std::clamp(options_.scale > 0 ? options_.scale : settings_.readInt("scale"), 1, maxScale);
    platform_.window.setScale(scale_);
    if (!window_->create()) return false;
    scheduler_ = std::make_unique<TickScheduler>(platform_.window, gameTimer_);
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
    relabeller_.attachWindow(window_->menuBar());
    menuStates_.attach(window_->menuBar());
    relabeller_.setButtonBar(&bar);

    // The command line wins for this run; then the stored choice; then the desktop's locale. A
    // stored value that names neither language shows English rather than bare keys.
    std::optional<std::int32_t> stored = settings_.readNumber("language");
    std::int32_t language = options_.language ? *options_.language
                            : stored          ? *stored
                                              : options_.localeLanguage;
    if (!platform_.texts.load(language)) platform_.texts.loadEnglish();
    relabeller_.relabel(platform_.texts);
    menu_.englishQuiz = platform_.texts.language() == text::Language::English;

    services_ = std::make_unique<game::Services>(
        game::Services{recorder_.timer(), platform_.resources, keyboard_, mouse_, platform_.soundSystem,
                       platform_.midi, menu_, play_, platform_.online.record().tampered, &recorder_});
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

    if (controller.gameOver() && !wasGameOver_ && options_.gameRecorded && platform_.compressor) {
        replay::Recording finished = recorder_.current();
        finished.machineId = platform_.online.identity().text();
        options_.gameRecorded(replay::encode(finished, *platform_.compressor));
    }
    // Kept at every game over too, so a quit that a slow disk cuts short loses no finished game.
    if (controller.gameOver() && !wasGameOver_) writePlayTime();
    wasGameOver_ = controller.gameOver();

    if (controller.gameOver() && controller.game().scoreValue() > bestScore_.value()) {
        replay::Recording recording = recorder_.current();
        // The server checks a recording against the machine of the registration it proves.
        recording.machineId = platform_.online.identity().text();
        bestScore_.offer(controller.game().scoreValue(), play_.gamePlayTime, std::move(recording));
        bool registerNow = false;
        withDialog([&] { registerNow = platform_.online.runRegisterQuery(bestScore_.value()); });
        if (registerNow) registerRequested_ = true;
        afterDialog();
    }
    if (registerRequested_) {
        if (bestScore_.value() > 0) {
            online::ScoreContext scores;
            scores.bestScore = bestScore_.value();
            scores.bestScoreTime = bestScore_.playTime();
            scores.storedPlayTime = storedPlayTime_;
            scores.runPlayTime = play_.runPlayTime;
            if (platform_.compressor && bestScore_.recording().finished)
                scores.replayFile = replay::encode(bestScore_.recording(), *platform_.compressor);
            online::LoginOutcome outcome;
            withDialog([&] { outcome = platform_.online.runLogin(scores); });
            applyLoginOutcome(outcome);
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
    if (platform_.keys.query(platform::Key::F1)) controller.requestNewGame();
    // A new game asked for while paused starts at once.
    if (controller.newGameRequested()) setHold(HoldPlayer, false);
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
    if (!overlay_.shown() || window_->fullScreenWanted() != window_->fullScreenActive() ||
        window_->paletteDirty())
        return false;
    return scheduler_->waitWhilePaused(sleepLimit());
}

bool MainLoop::sleepThroughQuietTicks() {
    if (controller_->quietTicks() < 2 || !settled_ || infoRequested_ || registerRequested_ ||
        window_->fullScreenWanted() != window_->fullScreenActive() || window_->paletteDirty())
        return false;
    return scheduler_->sleepThroughQuietTicks(*controller_, sleepLimit());
}

void MainLoop::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (options_.quitting) options_.quitting();
    writePlayTime();
    // The menu and the buttons go with the window; nothing may reach them afterwards.
    relabeller_.detach();
    window_.reset();
    controller_.reset();
}

void MainLoop::writePlayTime() {
    // Added as unsigned numbers: the total wraps like the 32-bit value it is stored as.
    auto total = static_cast<std::uint32_t>(storedPlayTime_) + static_cast<std::uint32_t>(play_.runPlayTime);
    settings_.writeInt("time", static_cast<std::int32_t>(total));
}

void MainLoop::applyLoginOutcome(const online::LoginOutcome& outcome) {
    // A registered score is gone from the run, and so is the finished game's score on screen.
    if (bestScore_.apply(outcome)) controller_->game().scoreDisplay().set(0);
}

bool MainLoop::registrationAllowed() const {
    return controller_->game().state() == game::GameState::Title || controller_->gameOver();
}

const std::vector<MainLoop::Command>& MainLoop::commands() {
    namespace cmd = text::command;
    using L = MainLoop;
    static const std::vector<Command> table = {
        {cmd::newGame, [](L& l) { l.controller_->requestNewGame(); }},
        {cmd::startGame, [](L& l) { l.menu_.requestStart(); }},
        {cmd::quit, [](L& l) { l.window_->requestQuit(); }},
        {cmd::gameRules, [](L& l) { l.showInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]"); }},
        {cmd::competitionRules,
         [](L& l) { l.showInfo("[txt_info_comporules_head]", "[txt_info_comporules_body]"); }},
        {cmd::aboutPublisher, [](L& l) { l.showInfo("[txt_info_ovista_head]", "[txt_info_ovista_body]"); }},
        {cmd::registerScore,
         [](L& l) {
             // Registering is possible on the title or after a game with a score not yet
             // registered; otherwise the player is told why nothing opens.
             if (!l.registrationAllowed())
                 l.explain("[reg_not_now]");
             else if (l.bestScore_.value() <= 0)
                 l.explain("[reg_nothing]");
             else
                 l.registerRequested_ = true;
         }},
        {cmd::sendGame,
         [](L& l) {
             l.withDialog([&] { l.platform_.online.runSendGame(); });
             l.controller_->rebase();
         }},
        {cmd::publisherPage, [](L& l) { l.platform_.online.openPublisherPage(); }},
        {cmd::clientPage, [](L& l) { l.platform_.online.openClientPage(); }},
        {cmd::highScores, [](L& l) { l.platform_.online.openScoresPage(); }},
        {cmd::musicOn, [](L& l) { l.menu_.musicOn = true; }},
        {cmd::musicOff, [](L& l) { l.menu_.musicOn = false; }},
        {cmd::soundEffectsOn, [](L& l) { l.menu_.soundEffectsOn = true; }},
        {cmd::soundEffectsOff, [](L& l) { l.menu_.soundEffectsOn = false; }},
        {cmd::english, [](L& l) { l.setLanguage(text::Language::English); }},
        {cmd::swedish, [](L& l) { l.setLanguage(text::Language::Swedish); }},
        {cmd::pause, [](L& l) { l.setHold(HoldPlayer, !(l.holds_ & HoldPlayer)); }},
        {cmd::musicLouder,
         [](L& l) { l.changeVolume(l.musicVolume_, "musicVolume", volumeStep, "[note_music]"); }},
        {cmd::musicSofter,
         [](L& l) { l.changeVolume(l.musicVolume_, "musicVolume", -volumeStep, "[note_music]"); }},
        {cmd::effectsLouder,
         [](L& l) { l.changeVolume(l.effectsVolume_, "effectsVolume", volumeStep, "[note_effects]"); }},
        {cmd::effectsSofter,
         [](L& l) { l.changeVolume(l.effectsVolume_, "effectsVolume", -volumeStep, "[note_effects]"); }},
        {cmd::mute,
         [](L& l) {
             l.muted_ = !l.muted_;
             l.settings_.writeInt("mute", l.muted_ ? 1 : 0);
             l.applyVolumes();
             l.showNote(l.platform_.texts.lookup(l.muted_ ? "[note_muted]" : "[note_unmuted]"));
         }},
        {cmd::pauseInBackground,
         [](L& l) {
             l.pauseInBackground_ = !l.pauseInBackground_;
             l.settings_.writeInt("pauseInBackground", l.pauseInBackground_ ? 1 : 0);
         }},
        {cmd::scale1, [](L& l) { l.setScale(1); }},
        {cmd::scale2, [](L& l) { l.setScale(2); }},
        {cmd::scale3, [](L& l) { l.setScale(3); }},
        {cmd::scale4, [](L& l) { l.setScale(4); }},
        {cmd::scaleUp, [](L& l) { l.setScale(l.scale_ + 1); }},
        {cmd::scaleDown, [](L& l) { l.setScale(l.scale_ - 1); }},
        {cmd::scaleLargest, [](L& l) { l.setScale(l.platform_.window.largestScale()); }},
        {cmd::fullScreen, [](L& l) { l.window_->onMaximizeRequest(); }},
        {cmd::leaveFullScreen,
         [](L& l) {
             if (l.window_->fullScreenWanted()) l.window_->onMaximizeRequest();
         }},
        {cmd::screenshot, [](L& l) { l.takeScreenshot(false); }},
        {cmd::screenshotWindow, [](L& l) { l.takeScreenshot(true); }},
    };
    return table;
}

bool MainLoop::handles(int commandId) {
    const auto& table = commands();
    return std::any_of(table.begin(), table.end(), [&](const Command& c) { return c.id == commandId; });
}

void MainLoop::dispatch(int commandId) {
    for (const Command& c : commands())
        if (c.id == commandId) return c.run(*this);
}

void MainLoop::setLanguage(text::Language language) {
    settings_.writeInt("language", static_cast<std::int32_t>(language));
    if (language == text::Language::English)
        platform_.texts.loadEnglish();
    else
        platform_.texts.loadSwedish();
    relabeller_.relabel(platform_.texts);
    menu_.englishQuiz = language == text::Language::English;
}

void MainLoop::setHold(unsigned hold, bool on) {
    const unsigned before = holds_;
    holds_ = on ? holds_ | hold : holds_ & ~hold;
    if (!before && holds_) enterPause();
    // Only the player's own pause silences the song; behind a menu or a dialog it plays on.
    const bool silenced = holds_ & HoldPlayer;
    if (silenced && !songPaused_) platform_.midi.pause();
    // The stream was paused where it stood; a song switched off meanwhile stays off.
    if (!silenced && songPaused_ && menu_.musicOn) platform_.midi.restart();
    songPaused_ = silenced;
    if (before && !holds_) leavePause();
}

void MainLoop::enterPause() {
    gameTimer_.pause();
    overlay_.capture(frame());
}

void MainLoop::leavePause() {
    overlay_.restore(frame());
    gameTimer_.resume();
    controller_->rebase();
    controller_->freezeGame(3);
}

void MainLoop::showPausedFrame() {
    overlay_.show(frame(), holds_ & HoldPlayer ? platform_.texts.lookup("[txt_pause]") : std::string(),
                  window_->presentedPalette());
}

FrameView MainLoop::frame() {
    return FrameView{window_->pixels(), window_->width(), window_->height(), window_->pitch()};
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
    menu_.effectsVolume = muted_ ? 0 : effectsVolume_;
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
    // A second shot within the same second gets a number.
    const std::string path =
        screenshotPath(pictures->picturesFolder(), options_.programName, localTime_(), wholeWindow);

    std::string error;
    bool saved;
    if (wholeWindow) {
        saved = platform_.window.saveClientPicture(path, error);
    } else {
        saved = pictures->writeIndexedPng(path, window_->width(), window_->height(), window_->pixels(),
                                          window_->pitch(), argbTable(window_->presentedPalette()), error);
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
    MenuChecks state;
    state.paused = holds_ & HoldPlayer;
    state.musicOn = menu_.musicOn;
    state.effectsOn = menu_.soundEffectsOn;
    state.muted = muted_;
    state.pauseInBackground = pauseInBackground_;
    state.fullScreen = window_->fullScreenWanted();
    state.scale = scale_;
    state.fittingScale = fittingScale();
    state.maxScale = maxScale;
    state.musicVolume = musicVolume_;
    state.effectsVolume = effectsVolume_;
    state.language = platform_.texts.language();
    showMenuChecks(menuStates_, state, platform_.texts);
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
