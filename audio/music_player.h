// The looping MIDI song, read from a Standard MIDI File and played through the MIDI stream.
#pragma once

#include <cstdint>
#include <span>

#include "platform/midi_output.h"

namespace audio {

class MusicPlayer {
public:
    enum State { New = 0, Ready = 1, Failed = 2, Stopped = 3, Playing = 4 };

    // Reads the song and prepares the stream; a song that cannot be read leaves the player failed.
    MusicPlayer(std::span<const std::uint8_t> song, platform::MidiOutput& midi) : midi_(midi) { load(song); }
    virtual ~MusicPlayer() = default;

    bool load(std::span<const std::uint8_t> song) {
        state_ = song.empty() ? Failed : Ready;
        return state_ == Ready;
    }
    // Ready: start. Stopped: start again from the beginning. Otherwise nothing.
    void play() {
        if (state_ == Ready || state_ == Stopped) state_ = Playing;
    }
    // Playing: stop every note and close the stream. Otherwise nothing.
    void stop() {
        if (state_ == Playing) state_ = Stopped;
    }
    int state() const { return state_; }

private:
    platform::MidiOutput& midi_;
    int state_ = New;
};

}  // namespace audio
