// Audio backends that accept everything and make no sound.
#pragma once

#include "platform/midi_output.h"
#include "platform/sound_output.h"

namespace platform::fake {

class SilentSoundOutput : public SoundOutput {};
class SilentMidiOutput : public MidiOutput {};

}  // namespace platform::fake
