// A sound device for tests: keeps every buffer, logs every call, and plays only when told to.
#pragma once

#include <string>
#include <vector>

#include "platform/sound_output.h"

namespace platform::fake {

class RecordingSoundOutput : public SoundOutput {
public:
    struct Buffer {
        SoundBuffer handle = 0;
        SoundBuffer source = 0;  // the buffer it duplicates, 0 for a master
        WaveFormat format;
        std::vector<std::uint8_t> pcm;
        std::int32_t volume = 0;
        std::int32_t pan = 0;
        bool playing = false;
        bool lost = false;
        int plays = 0;  // times play started it (not counting plays while it sounded)
    };

    // What the test makes fail.
    bool failCreateDevice = false;
    bool failDuplicate = false;
    bool failRestore = false;
    bool noOutputAtAll = false;  // playOneVoice fails too

    bool createDevice() override;
    SoundBuffer createBuffer(const WaveFormat& format, std::span<const std::uint8_t> pcm) override;
    SoundBuffer duplicate(SoundBuffer source) override;
    SoundBufferStatus status(SoundBuffer buffer) override;
    bool restore(SoundBuffer buffer) override;
    bool setVolume(SoundBuffer buffer, std::int32_t hundredthsOfDecibel) override;
    bool setPan(SoundBuffer buffer, std::int32_t pan) override;
    bool play(SoundBuffer buffer) override;
    bool playOneVoice(const WaveFormat& format, std::span<const std::uint8_t> pcm) override;

    // The buffers of the current device, in order of making; null for an unknown or stale handle.
    const std::vector<Buffer>& buffers() const { return buffers_; }
    Buffer* find(SoundBuffer buffer);

    // Lets every buffer, or one, reach its end.
    void finishAll();
    void finish(SoundBuffer buffer);
    // Makes every buffer of the device lost, as when another program takes the device.
    void loseAll();

    int devicesCreated() const { return devicesCreated_; }
    // Every call, one short line each ("create", "buffer 1", "dup 1->2", "play 2", "restore 2",
    // "volume 2 0", "pan 1 0", "status 2", "one-voice 11025"), in order.
    const std::vector<std::string>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    // The sounds the one-voice player was given, newest last; only the last one is audible.
    const std::vector<std::vector<std::uint8_t>>& oneVoicePlays() const { return oneVoice_; }

private:
    // Logs "<what> <buffer> <value>" and sets that level of the buffer; false for an unknown one.
    bool setLevel(SoundBuffer buffer, const char* what, std::int32_t Buffer::*level, std::int32_t value);

    std::vector<Buffer> buffers_;
    std::vector<std::string> log_;
    std::vector<std::vector<std::uint8_t>> oneVoice_;
    std::uint32_t generation_ = 0;
    int devicesCreated_ = 0;
    bool hasDevice_ = false;
};

}  // namespace platform::fake
