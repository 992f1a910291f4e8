// The program's main loop: start-up in its order, one pass per game tick, the commands of the menu
// and the buttons, the best score, the modal dialogs, and the shutdown that writes the play time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/input_devices.h"
#include "game/pausable_timer.h"
#include "game/services.h"
#include "game/switches.h"
#include "platform/compression.h"
#include "replay/recorder.h"
#include "shell/best_score.h"
#include "shell/menu_states.h"
#include "shell/pause_overlay.h"
#include "shell/screenshot_names.h"
#include "shell/settings_store.h"
#include "shell/tick_scheduler.h"
#include "text/relabeller.h"

namespace audio {
class SoundSystem;
}
namespace game {
class GameController;
}
namespace online {
class OnlineServices;
}
namespace platform {
class DialogHost;
class DisplayModes;
class KeyLatch;
class MidiOutput;
class PictureFiles;
class ResourceSource;
class Store;
class Timer;
class Window;
}  // namespace platform
namespace text {
class TextTable;
enum class Language : std::int32_t;
}  // namespace text

namespace shell {

class AppWindow;

// What the loop runs on; app/ builds the real ones, tests the fakes. Nothing is owned and all
// must outlive the loop.
struct ShellPlatform {
    platform::Store& store;
    platform::Window& window;
    platform::DisplayModes& display;
    platform::KeyLatch& keys;
    platform::DialogHost& dialogs;
    platform::Timer& timer;
    const platform::ResourceSource& resources;
    audio::SoundSystem& soundSystem;
    platform::MidiOutput& midi;
    text::TextTable& texts;
    online::OnlineServices& online;
    platform::PictureFiles* pictures = nullptr;  // where screenshots go; null takes none
    // Packs the recording sent with a registration; null sends none.
    platform::Compressor* compressor = nullptr;
    // The local time that screenshot names carry; empty reads the system clock.
    LocalClock localTime = {};
};

// What the command line and the desktop ask of this run. Nothing here is stored.
struct StartOptions {
    std::optional<bool> fullScreen;        // --fullscreen / --windowed; else a window
    int scale = 0;                         // --scale N (1 to 4); 0: the stored factor
    std::optional<std::int32_t> language;  // --lang: a "language" value for this run
    // The language of the desktop's locale, used while no language is stored.
    std::int32_t localeLanguage = 1;
    std::string programName = "kelvara-energy-saver";  // the start of screenshot file names
    // Given the packed recording of every game at its game over (needs the platform's
    // compressor); for testers who play a game and replay it.
    std::function<void(const std::vector<std::uint8_t>&)> gameRecorded;
    // Called once at shutdown, first: from here the program may bound what is left of the quit.
    // The play time is written next; it is also written at every game over, so a write cut
    // short (the file stays whole, as before it) loses at most the game in progress.
    std::function<void()> quitting;
};

// Main thread only; run() blocks until the player quits.
class MainLoop {
public:
    static constexpr const char* title = "Kelvara Energy Saver";

    explicit MainLoop(const ShellPlatform& platform, StartOptions options = {});
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // startUp(), passes until the window's quit flag is set, shutDown(). Returns 0, or 1 when no
    // window could be created.
    int run();

    // The three phases, for tests. startUp returns false when the window could not be created
    // (nothing else then runs).
    bool startUp();
    void pass();
    void shutDown();

    // Carries out one command id as the menu, a button or a shortcut gives it; unknown ids do
    // nothing.
    void dispatch(int commandId);
    // Whether the id is one dispatch() carries out.
    static bool handles(int commandId);

    // State, for tests and the dialogs.
    AppWindow* window() { return window_.get(); }
    game::GameController* controller() { return controller_.get(); }
    SettingsStore& settings() { return settings_; }
    const game::MenuInputs& menuInputs() const { return menu_; }
    // What the game writes; a test may stand in for play.
    game::PlayOutputs& playOutputs() { return play_; }
    std::int32_t storedPlayTime() const { return storedPlayTime_; }
    BestScore& bestScore() { return bestScore_; }
    const std::optional<std::string>& infoHead() const { return infoHead_; }
    const std::optional<std::string>& infoBody() const { return infoBody_; }
    game::MouseInput& mouse() { return mouse_; }
    // What the current game has read so far.
    const replay::Recording& recording() const { return recorder_.current(); }

    // Why the game stands still; any of them pauses logic, clocks and music together.
    enum PauseHold : unsigned { HoldPlayer = 1, HoldMenu = 2, HoldDialog = 4 };
    bool paused() const { return holds_ != 0; }
    unsigned pauseHolds() const { return holds_; }
    // The game's own time, which stands still while paused: every clock of the game reads it.
    game::PausableTimer& gameTimer() { return gameTimer_; }
    int musicVolume() const { return musicVolume_; }
    int effectsVolume() const { return effectsVolume_; }
    bool muted() const { return muted_; }
    bool pausesInBackground() const { return pauseInBackground_; }
    int scale() const { return scale_; }
    // The caption now: the title, or the title and a short note.
    const std::string& caption() const { return caption_; }

    static constexpr int maxScale = 4;
    static constexpr int volumeStep = 10;

private:
    // A command: its id and what it does to the loop.
    struct Command {
        int id;
        void (*run)(MainLoop& loop);
    };
    static const std::vector<Command>& commands();

    void showInfo(const char* headKey, const char* bodyKey);
    void setLanguage(text::Language language);
    void afterDialog();
    // A message box (caption "[regquery_head]") saying why registering does nothing now.
    void explain(const char* bodyKey);
    void runInfoBox();
    bool registrationAllowed() const;
    // What the login dialog reported, applied to the best score and the game's score display.
    void applyLoginOutcome(const online::LoginOutcome& outcome);

    // On a screen whose coming ticks change nothing unless input comes (the still title), sleeps
    // through them (TickScheduler); false when the pass goes on with a tick of its own.
    bool sleepThroughQuietTicks();
    // While paused with its picture up: waits for the window in place of a tick's sleep. False
    // when it must not (the caller sleeps a tick).
    bool waitWhilePaused();
    // How long the loop may sleep without looking at anything but the window.
    std::uint32_t sleepLimit();
    static constexpr std::uint32_t maxSleepMs = 1000;

    void setHold(unsigned hold, bool on);
    void enterPause();
    void leavePause();
    void showPausedFrame();
    FrameView frame();
    template <typename Run>
    void withDialog(Run&& run);

    void loadSettings();
    void writePlayTime();
    void changeVolume(int& volume, const char* settingName, int delta, const char* noteKey);
    void applyVolumes();
    void setScale(int factor);
    void takeScreenshot(bool wholeWindow);
    void showNote(const std::string& note);
    void updateNote();
    void updateChecks();
    // The largest factor whose window fits the screen it is on, within 1 to maxScale.
    int fittingScale() const;

    ShellPlatform platform_;
    StartOptions options_;
    game::PausableTimer gameTimer_;
    SettingsStore settings_;
    game::MenuInputs menu_;   // written by the commands below, read by the game
    game::PlayOutputs play_;  // written by the game, read here
    // What the game reads from its timer and keys passes through the recorder, so that the game
    // that made the best score can be sent with its registration and played again.
    replay::Recorder recorder_;
    game::KeyboardInput keyboard_;
    game::MouseInput mouse_;
    BestScore bestScore_;
    bool wasGameOver_ = false;
    std::int32_t storedPlayTime_ = 0;
    std::optional<std::string> infoHead_;
    std::optional<std::string> infoBody_;
    // The login dialog (asked for by the register command or a Yes to the register question) and
    // the info box (a menu command, or the first start), run later in the pass, after the tick.
    bool registerRequested_ = false;
    bool framePresented_ = false;  // the game has drawn a frame and it has been presented
    bool settled_ = false;         // the last pass handled no event and no command
    bool infoRequested_ = false;
    std::unique_ptr<game::Services> services_;
    std::unique_ptr<AppWindow> window_;
    std::unique_ptr<game::GameController> controller_;
    bool shutDown_ = false;

    unsigned holds_ = 0;
    bool songPaused_ = false;  // the song's stream stands paused by the player's pause
    PauseOverlay overlay_;
    std::unique_ptr<TickScheduler> scheduler_;  // once the window exists
    LocalClock localTime_;
    int musicVolume_ = 100;
    int effectsVolume_ = 100;
    bool muted_ = false;
    bool pauseInBackground_ = true;
    int scale_ = 1;
    std::string caption_;
    std::uint32_t noteUntil_ = 0;  // real time at which the caption's note goes
    bool noteShown_ = false;
    MenuStates menuStates_;
    // The menu bar's and the buttons' texts in the loaded language; detached before the window goes.
    text::Relabeller relabeller_;
};

}  // namespace shell
