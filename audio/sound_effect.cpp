// A sound effect over the sound device, or over the one-voice player when there is no device.
#include "audio/sound_effect.h"

namespace audio {

SoundEffect::SoundEffect(SoundSystem& system, const platform::ResourceSource& resources)
    : system_(system), resources_(resources) {}

void SoundEffect::forgetBuffers() {
    // The handles belong to the device; a new device already released what they named.
    master_ = copy1_ = copy2_ = 0;
    sound_.reset();
}

bool SoundEffect::load(int waveId) {
    return loadResource(resources_.find(platform::ResourceType::Wave, waveId), waveId, {});
}

bool SoundEffect::load(std::string_view name) {
    return loadResource(resources_.find(platform::ResourceType::Wave, name), -1, name);
}

bool SoundEffect::loadResource(std::optional<std::span<const std::uint8_t>> bytes, int id,
                               std::string_view name) {
    useDevice_ = system_.isAvailable();
    if (!bytes) {
        forgetBuffers();
        loaded_ = fromResource_ = false;
        return false;
    }
    id_ = id;
    name_ = name;
    return loadFound(*bytes);
}

bool SoundEffect::loadFound(std::span<const std::uint8_t> bytes) {
    forgetBuffers();
    loaded_ = false;
    fromResource_ = true;
    nextCopy_ = 0;
    sound_ = readWave(bytes);
    if (useDevice_) {
        platform::SoundOutput& out = system_.output();
        if (sound_) master_ = out.createBuffer(sound_->format, sound_->samples);
        // Without a master the duplication fails too: a sound the device cannot take is fatal.
        copy1_ = master_ ? out.duplicate(master_) : 0;
        if (!copy1_) {
            system_.reportFatalError("Error Duplicating SoundBuffer", "DirectSound");
            return false;
        }
        copy2_ = out.duplicate(master_);
        if (!copy2_) {
            system_.reportFatalError("Error Duplicating SoundBuffer", "DirectSound");
            return false;
        }
    }
    loaded_ = true;
    return true;
}

void SoundEffect::play() {
    if (!loaded_) return;
    platform::SoundOutput& out = system_.output();
    if (!useDevice_) {
        if (sound_) out.playOneVoice(sound_->format, sound_->samples);
        return;
    }
    const platform::SoundBuffer all[] = {master_, copy1_, copy2_};
    bool lost = false;
    for (auto b : all) lost = out.status(b).lost || lost;
    if (lost)
        for (auto b : all)
            if (!out.restore(b)) break;
    out.setPan(master_, pan_);
    for (auto b : all) out.setVolume(b, volume_);
    out.play(nextCopy_ == 0 ? copy1_ : copy2_);
    nextCopy_ = 1 - nextCopy_;
}

}  // namespace audio
