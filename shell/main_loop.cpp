// Start-up, the loop pass, command dispatch and shutdown.
#include "shell/main_loop.h"

#include "game/game.h"
#include "game/game_controller.h"
#include "scene/number_display.h"
#include "online/message_texts.h"
#include "online/online_services.h"
#include "platform/dialog_host.h"
#include "platform/key_latch.h"
#include "platform/timer.h"
#include "shell/app_window.h"
#include "shell/info_box.h"
#include "text/command_ids.h"
#include "text/text_table.h"

namespace shell {

namespace {

struct ButtonRow {
    const char* key;
    int command;
    int height;
};

// The column beside the play area, top to bottom; the last is a blank filler without a command.
constexpr ButtonRow kButtons[] = {
    {"[bgrp_gamerules]", text::command::gameRules, 50},
    {"[bgrp_comporules]", text::command::competitionRules, 50},
    {"[bgrp_reg]", text::command::registerScore, 50},
    {"[bgrp_ovistawww]", text::command::publisherPage, 40},
    {"[bgrp_clientwww]", text::command::clientPage, 40},
    {"[bgrp_send]", text::command::sendGame, 50},
    {"", text::command::none, 157},
};

}  // namespace

MainLoop::MainLoop(const ShellPlatform& platform)
    : platform_(platform), settings_(platform.store), keyboard_(platform.keys) {}

MainLoop::~MainLoop() {
    // The window goes first, then the controller with its game, as at shutdown.
    if (window_) platform_.texts.setButtonBar(nullptr);
    window_.reset();
    controller_.reset();
}

std::string MainLoop::settingsKeyPath() {
    std::string path = std::string("SOFTWARE\\ovista\\") + kTitle;
    for (char& c : path)
        if (c == ' ') c = '_';
    return path;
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
    settings_.open(settingsKeyPath());

    // The Return press that may have launched the program must not reach the game.
    while (platform_.keys.query(platform::Key::Return)) platform_.timer.sleep(10);

    platform_.online.prepareAtStartup();
    platform_.online.bestScore().set(0);
    bestScoreTime_ = 0;

    storedPlayTime_ = settings_.readInt("time");
    std::int32_t instructionsShown = settings_.readInt("hasDisplayedInstructions");

    window_ = std::make_unique<AppWindow>(platform_.window, platform_.display, kTitle, &platform_.resources);
    window_->setPointer(&mouse_);
    window_->setMenu(128);
    window_->setImageSize(332, 440);
    ButtonBar& bar = window_->buttonBar();
    bar.layout(333, 2, 120);
    for (const auto& row : kButtons) bar.addButton(new PushButton(row.key, row.command), row.height);

    if (!window_->create()) return false;
    platform_.dialogs.setOwnerRepaint([this] {
        if (window_) window_->present();
    });
    platform_.texts.attachWindow(window_->menuBar());
    platform_.texts.setButtonBar(&bar);

    platform_.texts.load(settings_.readInt("language"));

    services_ = std::make_unique<game::Services>(game::Services{
        platform_.timer, platform_.resources, keyboard_, mouse_, platform_.soundSystem,
        platform_.midi, switches_, platform_.online.record().tampered});
    controller_ = std::make_unique<game::GameController>(*window_, *services_);

    if (instructionsShown == 0) {
        showInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]");
        settings_.writeInt("hasDisplayedInstructions", 1);
    }
    return true;
}

void MainLoop::pass() {
    game::GameController& controller = *controller_;
    window_->pumpMessages();
    controller.tick();
    window_->present();
    dispatch(window_->takeCommand());

    scene::Counter& bestScore = platform_.online.bestScore();
    if (controller.gameOver && controller.game().scoreValue() > bestScore.get()) {
        bestScore.set(controller.game().scoreValue());
        bestScoreTime_ = switches_.gamePlayTime;
        if (platform_.online.runRegisterQuery()) registerRequested_ = true;
        afterDialog();
    }
    if (registerRequested_) {
        if (bestScore.get() > 0) {
            online::ScoreContext scores;
            scores.bestScoreTime = bestScoreTime_;
            scores.storedPlayTime = storedPlayTime_;
            scores.runPlayTime = switches_.runPlayTime;
            scores.currentScore = &controller_->game().scoreDisplay();
            platform_.online.runLogin(scores);
            afterDialog();
        }
        registerRequested_ = false;
    }
    if (infoRequested_) {
        runInfoBox();
        infoRequested_ = false;
        afterDialog();
    }
    if (platform_.keys.query(platform::Key::F1)) controller.newGameRequested = true;
}

void MainLoop::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Added as unsigned numbers: the total wraps like the 32-bit value it is stored as.
    auto total = static_cast<std::uint32_t>(storedPlayTime_) +
                 static_cast<std::uint32_t>(switches_.runPlayTime);
    settings_.writeInt("time", static_cast<std::int32_t>(total));
    // The text table outlives the loop; it must not reach the buttons once they are gone.
    platform_.texts.setButtonBar(nullptr);
    window_.reset();
    controller_.reset();
}

bool MainLoop::registrationAllowed() const {
    return controller_->game().state() == game::Game::Title || controller_->gameOver;
}

void MainLoop::dispatch(int commandId) {
    namespace cmd = text::command;
    switch (commandId) {
    case cmd::newGame: controller_->newGameRequested = true; break;
    case cmd::startGame: switches_.startRequest = true; break;
    case cmd::quit: window_->requestQuit(); break;
    case cmd::gameRules: showInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]"); break;
    case cmd::competitionRules:
        showInfo("[txt_info_comporules_head]", "[txt_info_comporules_body]");
        break;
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
        platform_.online.runSendGame();
        controller_->rebase();
        break;
    case cmd::publisherPage: platform_.online.openPublisherPage(); break;
    case cmd::clientPage: platform_.online.openClientPage(); break;
    case cmd::musicOn: switches_.musicOn = true; break;
    case cmd::musicOff: switches_.musicOn = false; break;
    case cmd::soundEffectsOn: switches_.soundEffectsOn = true; break;
    case cmd::soundEffectsOff: switches_.soundEffectsOn = false; break;
    case cmd::english:
        settings_.writeInt("language", static_cast<std::int32_t>(text::Language::English));
        platform_.texts.loadEnglish();
        break;
    case cmd::swedish:
        settings_.writeInt("language", static_cast<std::int32_t>(text::Language::Swedish));
        platform_.texts.loadSwedish();
        break;
    default: break;
    }
}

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
    platform_.dialogs.messageBox(t.lookup(bodyKey), t.lookup("[regquery_head]"),
                                 platform::MessageButtons::Ok, online::messageTexts(t));
    afterDialog();
}

void MainLoop::afterDialog() {
    controller_->rebase();
    controller_->game().freeze(3);
}

}  // namespace shell
