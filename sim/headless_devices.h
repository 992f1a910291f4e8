// The devices of a game that nobody watches or hears: silent sound and music, a frame in memory,
// an idle mouse, the menu's inputs, play's outputs and the tamper flag; shared by the simulator, the replayer and the
// benchmarks.
#pragma once

#include "audio/sound_system.h"
#include "game/input_devices.h"
#include "game/services.h"
#include "game/switches.h"
#include "platform/fake/silent_audio.h"
#include "scene/memory_frame_buffer.h"

namespace sim {

struct HeadlessDevices {
    game::MouseInput mouse;
    platform::fake::SilentSoundOutput soundOutput;
    audio::SoundSystem soundSystem{soundOutput};
    platform::fake::SilentMidiOutput midi;
    game::MenuInputs menu;
    game::PlayOutputs play;
    scene::MemoryFrameBuffer frame;
    bool tampered = false;

    // A game's services on these devices and the given timer, resources and keyboard; everything
    // must outlive the services.
    game::Services services(platform::Timer& timer, const platform::ResourceSource& resources,
                            game::KeyboardInput& keyboard, game::TickObserver* observer) {
        return {timer, resources, keyboard, mouse, soundSystem, midi, menu, play, tampered, observer};
    }
};

}  // namespace sim
