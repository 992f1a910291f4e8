// A MIDI stream for tests: logs every call and finishes queued buffers only when the test says so.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/midi_output.h"

namespace platform::fake {

class ScriptedMidiOutput : public MidiOutput {
public:
    // What the test makes fail or how it behaves.
    bool failOpen = false;
    int failPrepareAt = -1;  // the prepare with this index (0-based, counted per open) fails
    bool failQueue = false;
    // Like the multimedia system: stop hands every queued buffer back through the done handler,
    // on the caller's thread, before it returns.
    bool reportDoneOnStop = false;

    bool open(MidiDoneHandler& handler) override;
    bool setTimeDivision(std::uint32_t ticksPerQuarterNote) override;
    MidiBuffer prepare(std::span<const MidiStreamEvent> events) override;
    bool queue(MidiBuffer buffer) override;
    bool restart() override;
    bool stop() override;
    bool pause() override;
    void setVolume(int percent) override { volume_ = percent; }
    void close() override;

    // Plays the front buffer to its end: its events are appended to played(), then the done
    // handler is told, on the calling thread. False when the queue is empty or paused.
    bool finishBuffer();

    bool isOpen() const { return open_; }
    bool isRunning() const { return running_; }
    std::uint32_t timeDivision() const { return division_; }
    const std::deque<MidiBuffer>& queued() const { return queue_; }
    const std::vector<std::span<const MidiStreamEvent>>& prepared() const { return prepared_; }
    const std::vector<MidiStreamEvent>& played() const { return played_; }
    // "open", "division 384", "prepare 0 5100", "queue 0", "restart", "stop", "close", "done 0".
    const std::vector<std::string>& log() const { return log_; }
    int opens() const { return opens_; }
    int volume() const { return volume_; }
    bool queuedWhileClosed() const { return queuedWhileClosed_; }

private:
    MidiDoneHandler* handler_ = nullptr;
    std::vector<std::span<const MidiStreamEvent>> prepared_;
    std::deque<MidiBuffer> queue_;
    std::vector<MidiStreamEvent> played_;
    std::vector<std::string> log_;
    std::uint32_t division_ = 0;
    int opens_ = 0;
    int volume_ = 100;
    bool open_ = false;
    bool running_ = false;
    bool closing_ = false;
    bool queuedWhileClosed_ = false;
};

}  // namespace platform::fake
