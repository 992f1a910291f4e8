// SDL game-controller events turned into the game's key states.
#include "platform/sdl/gamepad_keys.h"

#include <SDL.h>

#include <optional>

namespace platform::sdl {

namespace {

std::size_t index(Key key) { return static_cast<std::size_t>(key); }

std::optional<Key> keyForButton(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_A: return Key::Space;
    case SDL_CONTROLLER_BUTTON_START: return Key::F1;
    default: return std::nullopt;
    }
}

}  // namespace

GamepadKeys::GamepadKeys() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (started_) update();
}

GamepadKeys::~GamepadKeys() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadKeys::update() {
    if (!started_) return;
    SDL_PumpEvents();
    lastPumpMs_ = SDL_GetTicks64();
    takeEvents();
}

void GamepadKeys::takeEvents() {
    SDL_Event events[32];
    for (;;) {
        int n =
            SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            const SDL_Event& e = events[i];
            switch (e.type) {
            case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                auto pad = pads_.find(e.cbutton.which);
                auto key = keyForButton(e.cbutton.button);
                if (pad != pads_.end() && key)
                    changed(pad->second, *key, e.type == SDL_CONTROLLERBUTTONDOWN, false);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                auto pad = pads_.find(e.caxis.which);
                if (pad == pads_.end()) break;
                const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
                if (!x && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
                const int v = e.caxis.value;
                const Key less = x ? Key::Left : Key::Up, more = x ? Key::Right : Key::Down;
                Pad& p = pad->second;
                auto lean = [&](Key key, int amount) {
                    bool was = p.stick[index(key)];
                    bool now = was ? amount > releaseZone : amount > deadZone;
                    if (now != was) changed(p, key, now, true);
                };
                lean(less, -v);
                lean(more, v);
                break;
            }
            default: break;
            }
        }
    }
    // The joystick events behind the controller ones are not ours to keep.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
}

void GamepadKeys::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    std::int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads_.count(id)) {
        SDL_GameControllerClose(controller);
        return;
    }
    Pad& pad = pads_[id];
    pad.controller = controller;
    // What is already held when the pad arrives counts as held, not as a new press.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (auto key = keyForButton(b))
            pad.buttons[index(*key)] =
                SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)) != 0;
}

void GamepadKeys::close(std::int32_t instance) {
    auto pad = pads_.find(instance);
    if (pad == pads_.end()) return;
    SDL_GameControllerClose(pad->second.controller);
    pads_.erase(pad);  // whatever it held is released with it
}

void GamepadKeys::changed(Pad& pad, Key key, bool down, bool fromStick) {
    if (down && !held(key)) pressedSinceQuery_[index(key)] = true;
    (fromStick ? pad.stick : pad.buttons)[index(key)] = down;
}

bool GamepadKeys::held(Key key) const {
    for (const auto& [id, pad] : pads_)
        if (pad.buttons[index(key)] || pad.stick[index(key)]) return true;
    return false;
}

bool GamepadKeys::query(Key key) {
    if (!started_) return false;
    // Pumping asks the devices (system calls each time); the game asks for all its keys in a row
    // every tick. One pump serves a whole round of queries; what is already queued is taken at
    // every query while a pad is there. With none plugged in, only a new one can come, and only
    // a pump brings it: looking twice a second is soon enough for that, and nothing else is
    // worth a look meanwhile.
    if (SDL_GetTicks64() - lastPumpMs_ >= (pads_.empty() ? plugMs : pumpMs))
        update();
    else if (!pads_.empty())
        takeEvents();
    bool result = held(key) || pressedSinceQuery_[index(key)];
    pressedSinceQuery_[index(key)] = false;
    return result;
}

std::uint32_t GamepadKeys::steadyMs() {
    if (!started_) return steadyForever;
    if (!pads_.empty()) return 0;
    const std::uint64_t since = SDL_GetTicks64() - lastPumpMs_;
    return since >= plugMs ? 0 : static_cast<std::uint32_t>(plugMs - since);
}

}  // namespace platform::sdl
