// The sound device over SDL2_mixer: one mixer channel per buffer, sounds converted at load.
#pragma once

#include <memory>
#include <vector>

#include "platform/sound_output.h"

struct Mix_Chunk;

namespace platform::sdl {

class MixerSoundOutput : public platform::SoundOutput {
public:
    // `mixerOpen`: Mix_OpenAudio succeeded with S16 stereo at `sampleRate`. Without it every call
    // fails quietly. `multiBuffer` false refuses createDevice, leaving the one-voice player.
    MixerSoundOutput(bool mixerOpen, bool multiBuffer, int sampleRate);
    // Halts and frees every sound; must run before the mixer closes.
    ~MixerSoundOutput() override;

    bool createDevice() override;
    platform::SoundBuffer createBuffer(const platform::WaveFormat& format,
                                       std::span<const std::uint8_t> pcm) override;
    platform::SoundBuffer duplicate(platform::SoundBuffer source) override;
    platform::SoundBufferStatus status(platform::SoundBuffer buffer) override;
    bool restore(platform::SoundBuffer buffer) override;
    bool setVolume(platform::SoundBuffer buffer, std::int32_t hundredthsOfDecibel) override;
    bool setPan(platform::SoundBuffer buffer, std::int32_t pan) override;
    bool play(platform::SoundBuffer buffer) override;
    bool playOneVoice(const platform::WaveFormat& format, std::span<const std::uint8_t> pcm) override;

    // Waits until every sound of the device is converted (tests that time plays to the frame).
    void finishConversions();
    // The mixer channel `buffer` plays on, -1 for none (for tests).
    int channelOf(platform::SoundBuffer buffer) const;

private:
    struct Sound;
    struct Voice;

    Voice* find(platform::SoundBuffer buffer) const;
    platform::SoundBuffer addVoice(std::shared_ptr<Sound> sound);
    void releaseAll();

    const bool mixerOpen_;
    const bool multiBuffer_;
    const int sampleRate_;
    bool device_ = false;
    std::uint32_t generation_ = 0;
    // Channel 0 is the one-voice player's; voice i plays on channel i + 1.
    std::vector<std::unique_ptr<Voice>> voices_;
    std::unique_ptr<Voice> oneVoice_;
    // The sounds of the device before, until the next createDevice.
    std::vector<std::shared_ptr<Sound>> previous_;
};

}  // namespace platform::sdl
