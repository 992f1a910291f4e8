// Gamepads through SDL's virtual joystick: the d-pad, the stick with its dead zone, A and Start
// as the game's keys, read by the game's own keyboard device; plugging in and out while running,
// and how long the keys can be left unpolled.
#include <gtest/gtest.h>

#include <SDL.h>

#include "game/input_devices.h"
#include "game/merged_keys.h"
#include "platform/fake/scripted_keys.h"
#include "platform/sdl/gamepad_keys.h"

using platform::Key;

namespace {

// One virtual game controller with every standard button and axis.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { unplug(); }
    bool ok() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
        SDL_JoystickUpdate();
    }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

struct Rig {
    platform::fake::ScriptedKeys keyboard;
    platform::sdl::GamepadKeys pads;
    game::MergedKeys keys{keyboard, pads};
    game::KeyboardInput input{keys};
};

}  // namespace

TEST(Gamepad, DpadStickAAndStartAreTheGameKeys) {
    Rig rig;
    ASSERT_TRUE(rig.pads.available());
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    rig.pads.update();
    ASSERT_EQ(rig.pads.connected(), 1);

    struct Case {
        const char* name;
        std::function<void(bool)> press;
        int stepX, stepY, primary;
        Key key;
    } cases[] = {
        {"d-pad right", [&](bool d) { pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, d); }, 1, 0, 0,
         Key::Right},
        {"d-pad left", [&](bool d) { pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, d); }, -1, 0, 0, Key::Left},
        {"d-pad up", [&](bool d) { pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, d); }, 0, -1, 0, Key::Up},
        {"d-pad down", [&](bool d) { pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, d); }, 0, 1, 0, Key::Down},
        {"A", [&](bool d) { pad.button(SDL_CONTROLLER_BUTTON_A, d); }, 0, 0, 1, Key::Space},
        {"stick right", [&](bool d) { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, d ? 30000 : 0); }, 1, 0, 0,
         Key::Right},
        {"stick left", [&](bool d) { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, d ? -30000 : 0); }, -1, 0, 0,
         Key::Left},
        {"stick up", [&](bool d) { pad.axis(SDL_CONTROLLER_AXIS_LEFTY, d ? -30000 : 0); }, 0, -1, 0, Key::Up},
        {"stick down", [&](bool d) { pad.axis(SDL_CONTROLLER_AXIS_LEFTY, d ? 30000 : 0); }, 0, 1, 0,
         Key::Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.press(true);
        rig.input.poll();
        EXPECT_EQ(rig.input.stepX, c.stepX);
        EXPECT_EQ(rig.input.stepY, c.stepY);
        EXPECT_EQ(rig.input.primaryPressed, c.primary);
        // Held, it is one press only, as a key is.
        rig.input.poll();
        EXPECT_EQ(rig.input.stepX, 0);
        EXPECT_EQ(rig.input.stepY, 0);
        EXPECT_EQ(rig.input.primaryPressed, 0);
        c.press(false);
        rig.input.poll();
        EXPECT_FALSE(rig.keys.query(c.key));
    }

    // Start asks for a new game like F1; a tap between two queries still counts.
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_TRUE(rig.keys.query(Key::F1));
    EXPECT_FALSE(rig.keys.query(Key::F1));
}

TEST(Gamepad, TheStickNeedsToLeanPastTheDeadZoneAndBackBeforeItRepeats) {
    Rig rig;
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    rig.pads.update();
    struct Step {
        int value;
        bool right;
    } steps[] = {
        {8000, false},   // a resting stick drifts: nothing
        {15000, false},  // still inside the dead zone
        {20000, true},   // past it
        {14000, true},   // easing off a little keeps it held
        {10000, false},  // back inside: released
    };
    for (const Step& s : steps) {
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, s.value);
        EXPECT_EQ(rig.keys.query(Key::Right), s.right) << s.value;
    }
    EXPECT_FALSE(rig.keys.query(Key::Left));
}

TEST(Gamepad, PluggingInAndOutWhileRunning) {
    Rig rig;
    rig.pads.update();
    EXPECT_EQ(rig.pads.connected(), 0);
    // With no pad nothing changes until the next look for one; a plugged-in pad must be polled.
    EXPECT_GT(rig.keys.steadyMs(), 0u);
    EXPECT_LE(rig.keys.steadyMs(), platform::sdl::GamepadKeys::plugMs);
    {
        VirtualPad pad;
        ASSERT_TRUE(pad.ok()) << SDL_GetError();
        rig.pads.update();
        EXPECT_EQ(rig.pads.connected(), 1);
        EXPECT_EQ(rig.keys.steadyMs(), 0u);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        EXPECT_TRUE(rig.keys.query(Key::Right));
        pad.unplug();
        rig.pads.update();
        EXPECT_EQ(rig.pads.connected(), 0);
        // What the pad held is released with it.
        EXPECT_FALSE(rig.keys.query(Key::Right));
    }
    // The keyboard works beside the pads, and a new pad works at once.
    rig.keyboard.tap(Key::Space);
    EXPECT_TRUE(rig.keys.query(Key::Space));
    VirtualPad again;
    ASSERT_TRUE(again.ok());
    rig.pads.update();
    again.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(rig.keys.query(Key::Space));
}
