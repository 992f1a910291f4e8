// Gamepads as keys: SDL's game controllers read as the arrows, Space and F1, plugged in or out
// while the game runs.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "platform/key_latch.h"

struct _SDL_GameController;

namespace platform::sdl {

// The d-pad and the left stick (past a dead zone) are the arrow keys, A is Space, Start is F1;
// every controller counts, so two pads press the same keys. Main thread only.
class GamepadKeys : public platform::KeyLatch {
public:
    // How far the stick must lean (of 32767) before it counts as an arrow, and how far back it
    // must come before it counts as released, so a stick held at the edge does not flicker.
    static constexpr int deadZone = 16000;
    static constexpr int releaseZone = 12000;

    // Starts SDL's game-controller subsystem; without it no key is ever down.
    GamepadKeys();
    ~GamepadKeys() override;
    GamepadKeys(const GamepadKeys&) = delete;
    GamepadKeys& operator=(const GamepadKeys&) = delete;

    // Takes the controllers' pending events (plugging included) first, then answers as the
    // keyboard latch does: held now, or pressed since the previous query of the key. The devices
    // are asked for new events at most every pumpMs while a pad is plugged in, and events already
    // queued count at once; with none plugged in only a new pad can come, looked for every plugMs.
    static constexpr std::uint64_t pumpMs = 10;
    static constexpr std::uint64_t plugMs = 500;
    bool query(Key key) override;
    // Pads have no focus of their own; the keyboard's latch answers for the window.
    bool isForeground() override { return true; }
    // A plugged-in pad must be polled: 0. With none, the time until the next look for one.
    std::uint32_t steadyMs() override;

    // Handles every pending controller event; query calls it.
    void update();
    bool available() const { return started_; }
    int connected() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        std::array<bool, 7> buttons{};  // by Key: the d-pad, A and Start
        std::array<bool, 7> stick{};    // by Key: the left stick's directions
    };
    // Handles the controller events already queued, without asking the devices.
    void takeEvents();
    void open(int deviceIndex);
    void close(std::int32_t instance);
    void changed(Pad& pad, Key key, bool down, bool fromStick);
    bool held(Key key) const;

    bool started_ = false;
    std::uint64_t lastPumpMs_ = 0;
    std::map<std::int32_t, Pad> pads_;  // by joystick instance id
    std::array<bool, 7> pressedSinceQuery_{};
};

}  // namespace platform::sdl
