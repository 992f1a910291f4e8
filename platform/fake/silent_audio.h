// Audio backends that accept everything and make no sound.
#pragma once

#include "platform/midi_output.h"
#include "platform/sound_output.h"

namespace platform::fake {

// A device with any number of buffers that never play; effects load and play as if heard.
class SilentSoundOutput : public SoundOutput {
public:
    bool createDevice() override {
        next_ = 1;
        return true;
    }
    SoundBuffer createBuffer(const WaveFormat&, std::span<const std::uint8_t>) override { return next_++; }
    SoundBuffer duplicate(SoundBuffer source) override { return source != 0 ? next_++ : 0; }
    SoundBufferStatus status(SoundBuffer) override { return {}; }
    bool restore(SoundBuffer) override { return true; }
    bool setVolume(SoundBuffer, std::int32_t) override { return true; }
    bool setPan(SoundBuffer, std::int32_t) override { return true; }
    bool play(SoundBuffer buffer) override { return buffer != 0; }
    bool playOneVoice(const WaveFormat&, std::span<const std::uint8_t>) override { return true; }

private:
    SoundBuffer next_ = 1;
};

// A stream that opens and takes buffers but never plays them, so no buffer is ever done.
class SilentMidiOutput : public MidiOutput {
public:
    bool open(MidiDoneHandler&) override {
        open_ = true;
        next_ = 0;
        return true;
    }
    bool setTimeDivision(std::uint32_t ticks) override { return open_ && ticks != 0; }
    MidiBuffer prepare(std::span<const MidiStreamEvent>) override { return open_ ? next_++ : -1; }
    bool queue(MidiBuffer buffer) override { return open_ && buffer >= 0 && buffer < next_; }
    bool restart() override {
        ++restarts;
        return open_;
    }
    bool stop() override { return open_; }
    bool pause() override {
        ++pauses;
        return open_;
    }
    void setVolume(int percent) override { volume = percent; }
    void close() override { open_ = false; }

    int volume = 100;
    int pauses = 0, restarts = 0;

private:
    bool open_ = false;
    MidiBuffer next_ = 0;
};

}  // namespace platform::fake
