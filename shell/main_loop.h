// The program's main loop: start-up in its order, one pass per game tick, the commands of the menu
// and the buttons, the best score, the modal dialogs, and the shutdown that writes the play time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/input_devices.h"
#include "game/services.h"
#include "game/switches.h"
#include "shell/settings_store.h"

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
class ResourceSource;
class Store;
class Timer;
class Window;
}  // namespace platform
namespace text {
class TextTable;
}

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
};

// Main thread only; run() blocks until the player quits.
class MainLoop {
public:
    static constexpr const char* kTitle = "Kelvara Energy Saver";

    explicit MainLoop(const ShellPlatform& platform);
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

    // Carries out one command id as the menu or a button gives it; unknown ids do nothing.
    void dispatch(int commandId);

    // The settings key: "SOFTWARE\ovista\" and the title, every space an underscore.
    static std::string settingsKeyPath();

    // State, for tests and the dialogs.
    AppWindow* window() { return window_.get(); }
    game::GameController* controller() { return controller_.get(); }
    SettingsStore& settings() { return settings_; }
    game::Switches& switches() { return switches_; }
    std::int32_t storedPlayTime() const { return storedPlayTime_; }
    std::uint32_t bestScoreTime() const { return bestScoreTime_; }
    const std::optional<std::string>& infoHead() const { return infoHead_; }
    const std::optional<std::string>& infoBody() const { return infoBody_; }
    game::MouseInput& mouse() { return mouse_; }

private:
    void showInfo(const char* headKey, const char* bodyKey);
    void afterDialog();
    // A message box (caption "[regquery_head]") saying why registering does nothing now.
    void explain(const char* bodyKey);
    void runInfoBox();
    bool registrationAllowed() const;

    ShellPlatform platform_;
    SettingsStore settings_;
    game::Switches switches_;
    game::KeyboardInput keyboard_;
    game::MouseInput mouse_;
    std::uint32_t bestScoreTime_ = 0;
    std::int32_t storedPlayTime_ = 0;
    std::optional<std::string> infoHead_;
    std::optional<std::string> infoBody_;
    // The login dialog (asked for by the register command or a Yes to the register question) and
    // the info box (a menu command, or the first start), run later in the pass, after the tick.
    bool registerRequested_ = false;
    bool infoRequested_ = false;
    std::unique_ptr<game::Services> services_;
    std::unique_ptr<AppWindow> window_;
    std::unique_ptr<game::GameController> controller_;
    bool shutDown_ = false;
};

}  // namespace shell
