// The MIDI stream: queued buffers of time-stamped events played by the backend's sequencer.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// One stream event, laid out as the multimedia system's short stream event (12 bytes).
struct MidiStreamEvent {
    std::uint32_t deltaTime = 0;  // ticks since the previous event of the stream
    std::uint32_t streamId = 0;   // always 0
    // Bits 24-31 say what it is: 0 a short message (status in bits 0-7, first data byte in bits
    // 8-15, second in 16-23); 1 a tempo change (microseconds per quarter note in bits 0-23).
    std::uint32_t event = 0;
};

inline constexpr std::uint32_t midiEventShort = 0x00;
inline constexpr std::uint32_t midiEventTempo = 0x01;

// A buffer prepared on the open stream. -1 is none.
using MidiBuffer = int;

class MidiOutput;

// Told when the stream has played a queued buffer to its end.
class MidiDoneHandler {
public:
    virtual ~MidiDoneHandler() = default;

    // Called on the output thread (the audio callback), once per finished buffer, in queue order.
    // It may call `stream.queue` and nothing else on the stream; it must not block or allocate.
    virtual void bufferDone(MidiOutput& stream, MidiBuffer buffer) = 0;
};

// One stream at a time. Every method except `queue` is called on the main thread only.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;

    // Opens the stream, paused, with every channel reset. `handler` must outlive the open stream.
    // False when there is no synthesiser or no device; the caller then stays silent.
    virtual bool open(MidiDoneHandler& handler) = 0;

    // Ticks per quarter note for the deltas of every queued event. False for 0 or a closed stream.
    virtual bool setTimeDivision(std::uint32_t ticksPerQuarterNote) = 0;

    // Makes a buffer of `events` for this stream. The events are not copied: the caller keeps
    // them alive and unchanged until `close`. -1 on failure.
    virtual MidiBuffer prepare(std::span<const MidiStreamEvent> events) = 0;

    // Appends a prepared buffer to the play queue. Called on the main thread, or by the done
    // handler on the output thread. False for an unknown buffer, a closed stream or a full queue.
    virtual bool queue(MidiBuffer buffer) = 0;

    // Starts or resumes playing the queue.
    virtual bool restart() = 0;

    // Pauses, silences every sounding note at once and drops the queued buffers without
    // reporting them done.
    virtual bool stop() = 0;
    // Pauses and silences every sounding note, keeping the queue and the place in it: restart
    // goes on from there.
    virtual bool pause() = 0;
    // The loudness of everything the stream plays, 0 (silent) to 100 (as the song is written);
    // kept across open and close.
    virtual void setVolume(int percent) = 0;

    // Stops, forgets every prepared buffer and the handler. When it returns, the output thread
    // runs the handler no more and touches no buffer, so both may be freed.
    virtual void close() = 0;
};

}  // namespace platform
