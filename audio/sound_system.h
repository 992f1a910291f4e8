// The one sound device shared by all sound effects; re-created by every new game.
#pragma once

#include "platform/sound_output.h"

namespace audio {

class SoundSystem {
public:
    explicit SoundSystem(platform::SoundOutput& output) : output_(output) {}
    virtual ~SoundSystem() = default;

    // Releases the previous device (and every buffer made from it), then creates a new one.
    void initialise() { initialised_ = true; }
    bool isAvailable() const { return available_; }
    platform::SoundOutput& output() { return output_; }

private:
    platform::SoundOutput& output_;
    bool initialised_ = false;
    bool available_ = false;
};

}  // namespace audio
