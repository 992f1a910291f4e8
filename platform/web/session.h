// The whole game in the page: the game controller over the page's clock and keys, the commands of
// the menu and the buttons, the best score and its registration, as the desktop's main loop runs
// them. The page shows the dialogs; the session says which, with their texts, and takes the
// answers back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_system.h"
#include "game/input_devices.h"
#include "game/pausable_timer.h"
#include "game/services.h"
#include "game/switches.h"
#include "online/link_addresses.h"
#include "online/registration_record.h"
#include "platform/key_latch.h"
#include "platform/resources.h"
#include "platform/timer.h"
#include "platform/web/palette_presenter.h"
#include "platform/web/web_audio.h"
#include "replay/recorder.h"
#include "scene/counter.h"
#include "scene/memory_frame_buffer.h"
#include "text/text_table.h"

namespace game {
class GameController;
}

namespace platform::web {

// The game's millisecond timer in a page that never blocks: it reads what the page's loop gives
// it, the time of the animation frame being played; a tick's wait ends in the frame in which the
// tick falls due.
class FrameClock : public platform::Timer {
public:
    std::uint32_t now() override { return reading_; }
    void sleep(std::uint32_t) override { reading_ = frame_; }

    void beginFrame(std::uint32_t at) {
        previous_ = frame_;
        frame_ = reading_ = at;
    }
    void readAs(std::uint32_t at) { reading_ = at; }
    std::uint32_t frame() const { return frame_; }
    std::uint32_t previous() const { return previous_; }

private:
    std::uint32_t frame_ = 0, previous_ = 0, reading_ = 0;
};

// The keys as the page's key events (and the gamepad's buttons) leave them, latched as the
// desktop's latch does: held, or pressed since the last query.
class PageKeys : public platform::KeyLatch {
public:
    static constexpr int count = 7;
    bool query(platform::Key key) override;
    bool isForeground() override { return foreground_; }
    void set(platform::Key key, bool down);
    void releaseAll();
    bool foreground_ = true;

private:
    bool held_[count] = {};
    bool pressed_[count] = {};
};

// What the page keeps in localStorage, with the desktop settings' meaning.
struct SessionStart {
    std::int32_t language = 1;                   // "language": 0 Swedish, 1 English
    bool rulesShown = false;                     // "hasDisplayedInstructions"
    std::int32_t playTime = 0;                   // "time": ms played in all earlier runs
    std::string lastLogin;                       // "lastLogin", UTF-8 as the page keeps it
    int musicVolume = 100, effectsVolume = 100;  // percent, in steps of 10
    bool muted = false;
    std::string machineId;                            // the identity's GUID text
    online::Endpoints endpoints;                      // the page's own site for all three
    std::uint32_t programCrc = 0, programLength = 0;  // of engine.wasm, as the build wrote them
};

class Session {
public:
    Session(const platform::ResourceSource& resources, const SessionStart& start, std::uint32_t nowMs);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One animation frame at `nowMs` (performance.now()): the ticks due by then, each on its own
    // time; true when a new picture is to be shown.
    bool frame(std::uint32_t nowMs);

    PageKeys& keys() { return keys_; }
    // A hidden tab pauses, as a window that loses the focus does.
    void setVisible(bool visible);
    void setMenuOpen(bool open) { setHold(HoldMenu, open); }

    void command(int id);
    // What the page is to show next, as JSON; empty when nothing.
    std::string takeRequest();
    // The page closed the dialog that it was asked to show.
    void dialogClosed();
    // The register question's answer.
    void answerQuery(bool yes);

    // The score form for the login typed (UTF-8), with the speed figure the page measured; empty
    // when the name or password is empty or there is no score to register.
    std::string scoreForm(const std::string& user, const std::string& password, std::int32_t speed);
    // The server's answer to the form (`status` 200..299 with its text, another HTTP status, or a
    // transport failure's code); JSON of what the login dialog does next.
    std::string answer(std::int32_t status, const std::string& reply);
    // The recording of the best score's game, its payload uncompressed (the page deflates the
    // bytes after the 10-byte header); empty when none.
    const std::vector<std::uint8_t>& proof() const { return proof_; }
    // The send-game dialog's Send: JSON with the refusal's line, or the address to open and the
    // question that follows.
    std::string sendGame(const std::string& sender, const std::string& recipient);

    // The menu, the buttons and the page's other texts in the loaded language, as JSON.
    std::string labels() const;
    // What the page stores: the settings as JSON.
    std::string settings() const;

    bool paused() const { return holds_ != 0; }
    bool pausedByPlayer() const { return holds_ & HoldPlayer; }
    game::GameController& controller() { return *controller_; }
    const PalettePresenter& picture() const { return presenter_; }
    std::uint64_t frameDigest() const;
    // The last finished game's recording, its payload uncompressed (as proof()); for tests.
    const std::vector<std::uint8_t>& lastRecording() const { return lastRecording_; }
    std::int32_t bestScore() const { return bestScore_.get(); }
    // The ticks of the current game's recording so far: a replay's tick count at this frame.
    std::size_t recordedTicks() const { return recorder_.current().tickCount(); }
    WebAudioOutput& sound() { return sound_; }

private:
    enum Hold : unsigned { HoldPlayer = 1, HoldMenu = 2, HoldDialog = 4 };
    struct Command {
        int id;
        void (*run)(Session& s);
    };
    static const std::vector<Command>& commands();

    void afterTick();
    void setHold(unsigned hold, bool on);
    void request(std::string json);
    void showInfo(const char* headKey, const char* bodyKey);
    void explain(const char* bodyKey);
    void openLogin();
    void changeVolume(int& volume, int delta);
    void applyVolumes();
    void setLanguage(text::Language language);
    std::string text(const char* key) const;
    online::LinkAddresses links() const { return {start_.endpoints, start_.machineId}; }
    bool registrationAllowed() const;
    std::vector<std::uint8_t> fileOf(replay::Recording recording) const;

    SessionStart start_;
    FrameClock clock_;
    game::PausableTimer gameTimer_;
    PageKeys keys_;
    replay::Recorder recorder_;
    game::KeyboardInput keyboard_;
    game::MouseInput mouse_;
    WebAudioOutput sound_;
    WebSongOutput song_;
    audio::SoundSystem soundSystem_;
    game::MenuInputs menu_;
    game::PlayOutputs play_;
    text::TextTable texts_;
    online::RegistrationRecord record_;
    scene::Counter bestScore_;
    scene::MemoryFrameBuffer frame_;
    PalettePresenter presenter_;
    std::unique_ptr<game::Services> services_;
    std::unique_ptr<game::GameController> controller_;

    unsigned holds_ = 0;
    bool songPaused_ = false;
    bool wasGameOver_ = false;
    bool started_ = false;
    std::uint32_t bestScoreTime_ = 0;
    replay::Recording bestRecording_;
    std::vector<std::uint8_t> proof_, lastRecording_;
    std::vector<std::string> requests_;
    bool queryOpen_ = false;
    bool muted_ = false;
};

}  // namespace platform::web
