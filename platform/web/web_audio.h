// The effects and the song through Web Audio. What the game reads back (handles, statuses, the
// results of every call) is exactly what the silent outputs give, so that a replay reads what it
// read when it was recorded; the sound itself goes to web_audio.js.
#pragma once

#include <cstdint>
#include <map>

#include "platform/midi_output.h"
#include "platform/sound_output.h"

namespace platform::web {

// Effects: every buffer is handed to the page once, as samples, and played there with its volume
// and pan. Nothing is heard until the page turns the sound on (a browser opens audio only after a
// gesture).
class WebAudioOutput : public platform::SoundOutput {
public:
    bool createDevice() override;
    SoundBuffer createBuffer(const WaveFormat& format, std::span<const std::uint8_t> pcm) override;
    SoundBuffer duplicate(SoundBuffer source) override;
    SoundBufferStatus status(SoundBuffer) override { return {}; }
    bool restore(SoundBuffer) override { return true; }
    bool setVolume(SoundBuffer buffer, std::int32_t hundredthsOfDecibel) override;
    bool setPan(SoundBuffer buffer, std::int32_t pan) override;
    bool play(SoundBuffer buffer) override;
    bool playOneVoice(const WaveFormat& format, std::span<const std::uint8_t> pcm) override;

    // Set while the viewer runs through ticks it does not show: their effects are not heard.
    bool hushed = false;

private:
    struct Voice {
        int sound = -1;  // the page's samples; -1 when the format was not one it can play
        std::int32_t volume = 0, pan = 0;
    };
    std::map<SoundBuffer, Voice> voices_;
    SoundBuffer next_ = 1;
};

// The song: the page plays the recording made from it at build time, looped, and follows the
// stream's restart, pause and stop; the buffers the music player queues are taken and never done.
class WebSongOutput : public platform::MidiOutput {
public:
    bool open(MidiDoneHandler&) override;
    bool setTimeDivision(std::uint32_t ticks) override { return open_ && ticks != 0; }
    MidiBuffer prepare(std::span<const MidiStreamEvent>) override { return open_ ? next_++ : -1; }
    bool queue(MidiBuffer buffer) override { return open_ && buffer >= 0 && buffer < next_; }
    bool restart() override;
    bool stop() override;
    bool pause() override;
    void setVolume(int percent) override;
    void close() override;

private:
    bool open_ = false;
    MidiBuffer next_ = 0;
};

}  // namespace platform::web
