// The MIDI stream over a synthesiser: a sequencer that plays queued buffers inside the audio callback.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/midi_output.h"
#include "platform/sdl/midi_synth.h"
#include "platform/sdl/song_recording.h"

namespace platform::sdl {

// The main thread hands its calls over through a lock-free ring; the audio thread applies them
// at the start of every render and plays the events at the sample they fall on, from the time
// division and the tempo events. render allocates nothing and takes no lock.
class MidiStream : public platform::MidiOutput {
public:
    static constexpr int maxBuffers = 256;

    // `synth` may be null: the stream then never opens. `holdOutput`/`releaseOutput` keep the
    // audio callback from running between them (the device lock); close uses them so that it can
    // promise the callback is done with the handler. Both may be empty when nothing renders
    // concurrently, as in tests that call render themselves.
    MidiStream(MidiSynth* synth, int sampleRate, std::function<void()> holdOutput = {},
               std::function<void()> releaseOutput = {});
    ~MidiStream() override;

    // A synthesiser made elsewhere (for instance still loading on another thread), in place of
    // the constructor's: asked for once, on the main thread, which waits for it, when first
    // needed: at an open without a recording, or at a restart of a song that is not the
    // recording's. A null answer leaves the stream unable to play, as without a synthesiser.
    void provideSynth(std::function<MidiSynth*()> provider) { provider_ = std::move(provider); }
    // Asked for at every open, on the main thread: a recording (or null) that then plays in place
    // of the synthesiser whenever the prepared buffers, played in turn from the first, are its song.
    // It must stay valid until the next open or the stream's end.
    void provideRecording(std::function<SongRecording*()> provider) {
        recordingProvider_ = std::move(provider);
    }
    // Any thread: a recording made while the song plays on the synthesiser. When it is of the song
    // playing, the stream takes it up at its next render, at the same place of the song, fading
    // the synthesiser out over the recording's fade. It must stay valid until the stream's end.
    void offerRecording(SongRecording* recording) { offered_.store(recording, std::memory_order_release); }
    // A synthesiser for a stream that lost its recording without one to take over: returns once
    // the stream wants one (or cancelSynthWanted was called). offerSynth hands it over, from any
    // thread; the song then goes on through it from its next note. It must stay valid until the
    // stream's end.
    void waitUntilSynthWanted() const { synthWanted_.wait(0); }
    void cancelSynthWanted() {
        synthWanted_.store(2);
        synthWanted_.notify_all();
    }
    void offerSynth(MidiSynth* synth) { standIn_.store(synth, std::memory_order_release); }

    bool open(platform::MidiDoneHandler& handler) override;
    bool setTimeDivision(std::uint32_t ticksPerQuarterNote) override;
    platform::MidiBuffer prepare(std::span<const platform::MidiStreamEvent> events) override;
    bool queue(platform::MidiBuffer buffer) override;
    bool restart() override;
    bool stop() override;
    bool pause() override;
    void setVolume(int percent) override;
    void close() override;

    // Called by the audio callback: overwrites `frames` interleaved stereo frames at `out` with
    // the synthesiser's output (or the recording's) while the stream plays (restarted, not
    // stopped), and leaves them untouched, without running the synthesiser, while it is closed,
    // paused or stopped.
    void render(std::int16_t* out, int frames);
    // The frames from one event to the next `ticks` later at `tempo` (microseconds per quarter),
    // `carry` holding the fraction left over (in 1/(1e6 * division) frames) from one to the next,
    // so a long song does not drift. The sequencer's one clock; the recording's layout uses it.
    static std::uint64_t framesUntil(std::uint32_t ticks, std::uint32_t tempo, std::uint32_t rate,
                                     std::uint32_t division, std::uint64_t& carry);
    // Events due at one instant before the sequencer lets time move on; bounds a callback when a
    // degenerate song (everything at tick 0) loops on itself.
    static constexpr int maxEventsPerInstant = 20000;
    // The tempo in force until a tempo event says otherwise.
    static constexpr std::uint32_t initialTempo = 500000;

    // Frames played since the open, up to the event being played: the thread that renders (a
    // done handler learns where in the output its buffer ended).
    std::uint64_t framesPlayed() const { return played_; }

private:
    enum class Op : std::uint8_t { Open, Division, Queue, Restart, Stop, Pause };
    struct Command {
        Op op;
        std::uint32_t arg;
        std::uint64_t song = 0;  // Restart: the digest of the prepared buffers
    };
    struct Slot {
        const platform::MidiStreamEvent* events = nullptr;
        std::size_t count = 0;
    };
    static constexpr std::size_t ring = 512;

    bool push(Op op, std::uint32_t arg = 0, std::uint64_t song = 0);
    void applyCommands();
    void apply(const Command& c);
    void silenceAndForget();
    bool enqueuePlay(platform::MidiBuffer buffer);
    void startNextBuffer();
    void scheduleCurrent();
    void dispatch(std::uint32_t event);
    void finishEvent();
    void loseRecording();
    void takeUpOffered();
    void fadeOutSynth(std::int16_t* out, std::uint64_t frames);
    MidiSynth* loadSynth();

    // Written by the main thread while the audio thread cannot be using it: before the open or
    // restart that it is meant for, read after that command through the ring.
    std::atomic<MidiSynth*> synth_;
    const std::uint32_t sampleRate_;
    std::function<void()> hold_, release_;

    // Main thread only.
    std::function<MidiSynth*()> provider_;
    std::function<SongRecording*()> recordingProvider_;
    bool mainOpen_ = false;
    int slotsUsed_ = 0;
    std::uint32_t mainDivision_ = 96;

    // Written by the main thread before the command that refers to them is pushed.
    std::array<Slot, maxBuffers> slots_{};
    SongRecording* recording_ = nullptr;
    std::atomic<platform::MidiDoneHandler*> handler_{nullptr};
    std::atomic<SongRecording*> offered_{nullptr};
    std::atomic<std::uint32_t> synthWanted_{0};  // 1 when wanted, 2 when no longer waited for
    std::atomic<MidiSynth*> standIn_{nullptr};

    // The single-producer, single-consumer command ring.
    std::array<Command, ring> ring_{};
    std::atomic<std::size_t> ringHead_{0};  // written by the producer (main thread)
    std::atomic<std::size_t> ringTail_{0};  // written by the consumer (audio thread)

    // Audio thread only (or the main thread while the output is held).
    bool open_ = false;
    bool running_ = false;
    std::uint32_t division_ = 96;
    std::uint32_t tempo_ = initialTempo;  // microseconds per quarter note
    std::array<platform::MidiBuffer, maxBuffers> pending_{};
    std::size_t pendingFirst_ = 0, pendingCount_ = 0;
    platform::MidiBuffer current_ = -1;
    std::size_t cursor_ = 0;
    std::uint64_t untilNext_ = 0;  // frames until the event at the cursor is due
    std::uint64_t carry_ = 0;      // the fraction of a frame left over, in 1/(1e6 * division)
    std::uint64_t played_ = 0;
    // From the first restart after an open (or a stop) on, or from a return to the first buffer
    // after a recording was offered, the output comes from the recording while the sequencer runs
    // on without the synthesiser, so that buffers still end and are handed back on time. The
    // recording holds while the buffers come in turn (`inTurn_` is the one due next).
    bool fresh_ = true;
    bool fromRecording_ = false;
    bool silent_ = false;     // the recording failed and no synthesiser stands in for it
    bool outOfTurn_ = false;  // since the restart: an offered recording would not hold
    std::uint64_t song_ = 0;  // the digest of the buffers playing
    std::uint32_t songBuffers_ = 0;
    std::uint32_t inTurn_ = 0;
    bool firstPass_ = true;                        // the song has not yet returned to its first buffer
    std::uint64_t passFrom_ = 0;                   // the frame the current pass began at
    std::uint64_t shift_ = 0;                      // the recording's frame is played_ + shift_ (modulo 2^64)
    std::uint64_t fadeLeft_ = 0, fadeLength_ = 0;  // the synthesiser fading out under a recording
    std::array<std::int16_t, 2 * 512> scratch_{};

    // Any thread: the gain applied to what the synthesiser renders, in 1/65536.
    std::atomic<std::int32_t> gain_{65536};
};

}  // namespace platform::sdl
