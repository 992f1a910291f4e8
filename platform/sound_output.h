// The sound device for effects: static buffers made from PCM data, played once, mixed by the backend.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// The sound's format as a WAVE file's "fmt " chunk gives it (the first 16 bytes of it).
struct WaveFormat {
    std::uint16_t formatTag = 0;  // 1 PCM, 3 IEEE float
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;     // bytes per frame, all channels
    std::uint16_t bitsPerSample = 0;  // derived from blockAlign when the chunk has only 14 bytes
};

// A buffer made by the current device. 0 is no buffer. A handle names one device's buffer only:
// after the next createDevice every old handle is refused.
using SoundBuffer = std::uint32_t;

struct SoundBufferStatus {
    bool playing = false;
    bool lost = false;  // the device took the buffer's memory away; restore before the next play
};

// Every method is called on the main thread only; the backend mixes on its own thread.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Releases the previous device together with every buffer made from it (a sound still playing
    // is cut), then makes a new multi-buffer device. False when there is none; the caller then
    // uses playOneVoice, which works whenever any output does.
    virtual bool createDevice() = 0;

    // A static buffer holding `pcm` in `format`. The conversion the device needs starts here (it
    // may finish on another thread, and the first play waits for what is left of it). The bytes
    // are copied; the caller keeps nothing alive. 0 when the device or format is unusable.
    virtual SoundBuffer createBuffer(const WaveFormat& format, std::span<const std::uint8_t> pcm) = 0;

    // A second buffer sharing the sound of `source` but playing on its own voice. 0 on failure.
    virtual SoundBuffer duplicate(SoundBuffer source) = 0;

    // Status of a buffer; an unknown or stale handle reads as neither playing nor lost.
    virtual SoundBufferStatus status(SoundBuffer buffer) = 0;

    // Gives a lost buffer back its memory (not its samples). False when that fails.
    virtual bool restore(SoundBuffer buffer) = 0;

    // Attenuation in hundredths of a decibel, -10000 (silent) to 0 (as recorded).
    virtual bool setVolume(SoundBuffer buffer, std::int32_t hundredthsOfDecibel) = 0;

    // Balance in hundredths of a decibel: negative attenuates the right side, positive the left.
    virtual bool setPan(SoundBuffer buffer, std::int32_t pan) = 0;

    // Plays the buffer once from where it stands: a buffer still playing simply goes on.
    virtual bool play(SoundBuffer buffer) = 0;

    // The one-voice player used without a device: converts at every call and cuts whatever it
    // played before. The bytes are copied. False when no output works at all.
    virtual bool playOneVoice(const WaveFormat& format, std::span<const std::uint8_t> pcm) = 0;
};

}  // namespace platform
