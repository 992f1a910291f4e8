// The synthesiser the MIDI stream plays into: channel messages in, interleaved stereo out.
#pragma once

#include <cstdint>

namespace platform::sdl {

// Every method is called on the audio thread, or on the main thread while the audio callback is
// held off; never on both at once. None may block or allocate.
class MidiSynth {
public:
    virtual ~MidiSynth() = default;

    // A channel message: note off and on, key pressure, control and program change, channel
    // pressure, pitch bend. Data bytes are 7-bit.
    virtual void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // Overwrites `frames` interleaved stereo frames at `out`.
    virtual void render(std::int16_t* out, int frames) = 0;
    // Silences every voice at once, without a release.
    virtual void allSoundsOff() = 0;
    // Programs, controllers and pitch back to their power-on values, and silence.
    virtual void reset() = 0;
};

}  // namespace platform::sdl
