// One of the game's sound effects, loaded from a WAVE resource and played on demand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/sound_system.h"
#include "audio/wave_reader.h"
#include "platform/resources.h"

namespace audio {

// Three buffers of one sound: a master that is never played and two duplicates that take turns,
// so one effect can sound twice at once. Main thread only.
class SoundEffect {
public:
    SoundEffect(SoundSystem& system, const platform::ResourceSource& resources);
    virtual ~SoundEffect() = default;

    // Called by every new game after the SoundSystem's initialise. Loads WAVE resource `waveId`
    // (or the one with that text name); false, and silent, when there is none. A sound the device
    // cannot take ends the program through the SoundSystem's fatal-error handler.
    bool load(int waveId);
    bool load(std::string_view name);
    // Plays the effect once; does nothing while not loaded.
    void play();
    bool isLoaded() const { return loaded_; }
    // Attenuation of the next plays in hundredths of a decibel, -10000 (silent) to 0.
    void setVolume(std::int32_t hundredthsOfDecibel) { volume_ = hundredthsOfDecibel; }
    std::int32_t volume() const { return volume_; }
    bool usesDevice() const { return useDevice_; }

private:
    // The resource found under `id` or `name` (id -1 for a name), or none.
    bool loadResource(std::optional<std::span<const std::uint8_t>> bytes, int id, std::string_view name);
    bool loadFound(std::span<const std::uint8_t> bytes);
    void forgetBuffers();

    SoundSystem& system_;
    const platform::ResourceSource& resources_;
    std::int32_t volume_ = 0;  // hundredths of a decibel
    std::int32_t pan_ = 0;
    int id_ = -1;
    std::string name_;
    int nextCopy_ = 0;
    bool useDevice_ = false;
    bool loaded_ = false;
    bool fromResource_ = false;
    platform::SoundBuffer master_ = 0;
    platform::SoundBuffer copy1_ = 0;
    platform::SoundBuffer copy2_ = 0;
    // The one-voice player's sound; it lives in the resource bytes, which outlive the effect.
    std::optional<WaveSound> sound_;
};

}  // namespace audio
