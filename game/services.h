// What the game reaches the machine through: handed to the controller by the main loop.
#pragma once

#include "audio/sound_system.h"
#include "game/input_devices.h"
#include "game/switches.h"
#include "game/tick_observer.h"
#include "platform/midi_output.h"
#include "platform/resources.h"
#include "platform/timer.h"

namespace game {

// Every member outlives the controller that is given the Services; nothing here is owned.
struct Services {
    platform::Timer& timer;                     // the millisecond timer that paces ticks
    const platform::ResourceSource& resources;  // pictures, palettes, sounds and the song
    KeyboardInput& keyboard;                    // polled first at every tick
    MouseInput& mouse;                          // polled second; the rules do not use it
    audio::SoundSystem& soundSystem;            // initialised by every new game
    platform::MidiOutput& midi;                 // the music player's stream
    const MenuInputs& menu;                     // the menu's switches, read only
    PlayOutputs& play;                          // the play times and the run's best, written only here
    // The registration record's tamper flag: cleared by every new game, raised by its counters.
    bool& tampered;
    // Told where games and ticks begin and end (a recorder of the game's inputs); may be null.
    TickObserver* observer = nullptr;
    // Off for a check of a recorded game's rules: no frame is drawn and no picture is loaded.
    // Nothing the rules decide depends on either, so the same recording plays the same game.
    bool drawing = true;
};

}  // namespace game
