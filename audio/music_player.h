// The looping MIDI song, read from a Standard MIDI File and played through the MIDI stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/midi_output.h"

namespace audio {

// Created by each game over the song's bytes and destroyed with it. play, stop and the destructor
// run on the main thread; bufferDone runs on the stream's output thread and only queues the next
// buffer, so the song loops without end and never waits on the game.
class MusicPlayer : public platform::MidiDoneHandler {
public:
    enum class State { New, Ready, Failed, Stopped, Playing };
    static constexpr std::size_t eventsPerBuffer = 5100;

    // Reads the song and prepares the stream, paused; a song that cannot be read, or a stream
    // that cannot be opened, leaves the player failed and silent. The bytes are not kept.
    MusicPlayer(std::span<const std::uint8_t> song, platform::MidiOutput& midi);
    ~MusicPlayer() override;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Reads the song anew (closing a stream this player holds open); false leaves it failed.
    bool load(std::span<const std::uint8_t> song);
    // Ready: start. Stopped: start again from the beginning. Otherwise nothing.
    void play();
    // Playing: stop every note and close the stream. Otherwise nothing.
    void stop();
    State state() const { return state_; }

    const std::vector<platform::MidiStreamEvent>& events() const { return events_; }
    // Events per buffer, in order.
    std::vector<std::size_t> bufferSizes() const;
    std::uint32_t timeDivision() const { return division_; }

    void bufferDone(platform::MidiOutput& stream, platform::MidiBuffer buffer) override;

private:
    bool openAndQueue();
    void closeStream();
    void fail();

    std::atomic<int> nextHeader_{0};
    int headerCount_ = 0;
    std::vector<platform::MidiBuffer> headers_;
    std::vector<platform::MidiStreamEvent> events_;
    platform::MidiOutput& midi_;
    bool streamOpen_ = false;
    // Cleared before every stop or close, so that a buffer handed back by the stopping stream is
    // never queued again on it.
    std::atomic<bool> requeue_{false};
    State state_ = State::New;
    std::uint32_t division_ = 0;
};

}  // namespace audio
