// The MIDI stream: queued buffers of time-stamped events played by the backend's sequencer.
#pragma once

namespace platform {

class MidiOutput {
public:
    virtual ~MidiOutput() = default;
};

}  // namespace platform
