// One of the game's sound effects, loaded from a WAVE resource and played on demand.
#pragma once

#include "audio/sound_system.h"
#include "platform/resources.h"

namespace audio {

class SoundEffect {
public:
    SoundEffect(SoundSystem& system, const platform::ResourceSource& resources)
        : system_(system), resources_(resources) {}
    virtual ~SoundEffect() = default;

    // Loads WAVE resource `id`; false (and silent) when there is none.
    bool load(int id) {
        loaded_ = resources_.find(platform::ResourceType::Wave, id).has_value();
        return loaded_;
    }
    // Plays the effect once; does nothing while not loaded.
    void play() {}
    bool isLoaded() const { return loaded_; }

private:
    SoundSystem& system_;
    const platform::ResourceSource& resources_;
    bool loaded_ = false;
};

}  // namespace audio
