// The sequencer inside the audio callback.
#include "platform/sdl/midi_stream.h"

#include <algorithm>
#include <utility>

namespace platform::sdl {

namespace {

// The stream whose render runs on this thread: a done handler's queue comes from there.
thread_local const MidiStream* renderingStream = nullptr;

}  // namespace

MidiStream::MidiStream(MidiSynth* synth, int sampleRate, std::function<void()> holdOutput,
                       std::function<void()> releaseOutput)
    : synth_(synth),
      sampleRate_(static_cast<std::uint32_t>(sampleRate)),
      hold_(std::move(holdOutput)),
      release_(std::move(releaseOutput)) {}

MidiStream::~MidiStream() { close(); }

bool MidiStream::push(Op op, std::uint32_t arg, std::uint64_t song) {
    std::size_t head = ringHead_.load(std::memory_order_relaxed);
    if (head - ringTail_.load(std::memory_order_acquire) >= ring) return false;
    ring_[head % ring] = {op, arg, song};
    ringHead_.store(head + 1, std::memory_order_release);
    return true;
}

MidiSynth* MidiStream::loadSynth() {
    if (provider_) synth_.store(std::exchange(provider_, {})(), std::memory_order_release);
    return synth_.load(std::memory_order_relaxed);
}

bool MidiStream::open(platform::MidiDoneHandler& handler) {
    if (mainOpen_) return false;
    // Set before the open command is pushed: the audio thread sees them through the ring.
    recording_ = recordingProvider_ ? recordingProvider_() : nullptr;
    if (!recording_ && !loadSynth()) return false;
    handler_.store(&handler, std::memory_order_relaxed);
    slotsUsed_ = 0;
    mainDivision_ = 96;
    if (!push(Op::Open)) return false;
    mainOpen_ = true;
    return true;
}

bool MidiStream::setTimeDivision(std::uint32_t ticks) {
    if (!mainOpen_ || ticks == 0) return false;
    mainDivision_ = ticks;
    return push(Op::Division, ticks);
}

platform::MidiBuffer MidiStream::prepare(std::span<const platform::MidiStreamEvent> events) {
    if (!mainOpen_ || events.empty() || slotsUsed_ == maxBuffers) return -1;
    slots_[static_cast<std::size_t>(slotsUsed_)] = {events.data(), events.size()};
    return slotsUsed_++;
}

bool MidiStream::queue(platform::MidiBuffer buffer) {
    if (renderingStream == this) return open_ && enqueuePlay(buffer);
    if (!mainOpen_ || buffer < 0 || buffer >= slotsUsed_) return false;
    return push(Op::Queue, static_cast<std::uint32_t>(buffer));
}

bool MidiStream::restart() {
    if (!mainOpen_) return false;
    // A recording holds for the prepared buffers played in turn, from the first one queued.
    Digest song;
    song.add(mainDivision_);
    for (int i = 0; i < slotsUsed_; ++i)
        song.add(
            std::span(slots_[static_cast<std::size_t>(i)].events, slots_[static_cast<std::size_t>(i)].count));
    // Another song (or none recorded): the synthesiser plays it, loaded now if it was not.
    if (!(recording_ && recording_->song() == song.value()) && !loadSynth()) return false;
    return push(Op::Restart, static_cast<std::uint32_t>(slotsUsed_), song.value());
}

bool MidiStream::stop() { return mainOpen_ && push(Op::Stop); }

bool MidiStream::pause() { return mainOpen_ && push(Op::Pause); }

void MidiStream::setVolume(int percent) {
    // Loudness follows the square of the setting: half way is about 12 dB down, as a volume knob.
    double level = std::clamp(percent, 0, 100) / 100.0;
    gain_.store(static_cast<std::int32_t>(level * level * 65536.0 + 0.5), std::memory_order_relaxed);
}

void MidiStream::close() {
    if (!mainOpen_) return;
    // With the callback held off this thread may act as the consumer: nothing runs beside it.
    if (hold_) hold_();
    applyCommands();
    silenceAndForget();
    open_ = false;
    handler_.store(nullptr, std::memory_order_relaxed);
    slots_.fill(Slot{});
    if (release_) release_();
    mainOpen_ = false;
    slotsUsed_ = 0;
}

void MidiStream::applyCommands() {
    std::size_t tail = ringTail_.load(std::memory_order_relaxed);
    std::size_t head = ringHead_.load(std::memory_order_acquire);
    for (; tail != head; ++tail) apply(ring_[tail % ring]);
    ringTail_.store(tail, std::memory_order_release);
}

void MidiStream::silenceAndForget() {
    running_ = false;
    current_ = -1;
    pendingCount_ = 0;
    carry_ = 0;
    untilNext_ = 0;
    played_ = 0;
    fresh_ = true;
    fromRecording_ = false;
    silent_ = false;
    outOfTurn_ = false;
    inTurn_ = 0;
    firstPass_ = true;
    passFrom_ = 0;
    shift_ = 0;
    fadeLeft_ = 0;
    if (auto* synth = synth_.load(std::memory_order_acquire); open_ && synth) synth->allSoundsOff();
}

void MidiStream::loseRecording() {
    // The synthesiser takes over from here, without the notes that were sounding; without one
    // the song goes quiet until it is opened again.
    fromRecording_ = false;
    outOfTurn_ = true;
    fadeLeft_ = 0;
    if (auto* synth = synth_.load(std::memory_order_acquire)) {
        synth->reset();
    } else {
        silent_ = true;
        // Whoever can make one is woken; the song is silent until it comes.
        std::uint32_t none = 0;
        if (synthWanted_.compare_exchange_strong(none, 1)) synthWanted_.notify_all();
    }
}

void MidiStream::takeUpOffered() {
    SongRecording* offered = offered_.load(std::memory_order_acquire);
    if (!offered || offered->song() != song_ || offered->damaged() || !synth_.load(std::memory_order_relaxed))
        return;
    // At the same place of the song: in the first pass the recording's frame is the song's,
    // later on the place in the pass is the place in the recording's loop. The synthesiser's
    // sound fades out under it.
    recording_ = offered;
    fromRecording_ = true;
    const std::uint64_t at = firstPass_ ? played_ : offered->layout().laterPass(played_ - passFrom_);
    shift_ = at - played_;
    fadeLength_ = fadeLeft_ = offered->layout().fade;
}

void MidiStream::fadeOutSynth(std::int16_t* out, std::uint64_t frames) {
    MidiSynth* synth = synth_.load(std::memory_order_relaxed);
    while (frames > 0 && fadeLeft_ > 0) {
        const std::uint64_t n = std::min<std::uint64_t>({frames, fadeLeft_, scratch_.size() / 2});
        synth->render(scratch_.data(), static_cast<int>(n));
        crossFade(out, scratch_.data(), fadeLength_ - fadeLeft_, n, static_cast<std::uint32_t>(fadeLength_));
        out += 2 * n;
        frames -= n;
        fadeLeft_ -= n;
    }
    if (fadeLeft_ == 0) synth->allSoundsOff();
}

void MidiStream::apply(const Command& c) {
    switch (c.op) {
    case Op::Open:
        silenceAndForget();
        open_ = true;
        division_ = 96;
        tempo_ = initialTempo;
        if (auto* synth = synth_.load(std::memory_order_acquire)) synth->reset();
        break;
    case Op::Division:
        division_ = c.arg;
        carry_ = 0;
        break;
    case Op::Queue: enqueuePlay(static_cast<platform::MidiBuffer>(c.arg)); break;
    case Op::Restart:
        if (fresh_) {
            fromRecording_ = recording_ && recording_->song() == c.song;
            song_ = c.song;
            songBuffers_ = c.arg;
        }
        fresh_ = false;
        running_ = true;
        break;
    case Op::Stop: silenceAndForget(); break;
    case Op::Pause:
        running_ = false;
        if (auto* synth = synth_.load(std::memory_order_acquire); synth && !fromRecording_)
            synth->allSoundsOff();
        break;
    }
}

bool MidiStream::enqueuePlay(platform::MidiBuffer buffer) {
    if (buffer < 0 || buffer >= maxBuffers || slots_[static_cast<std::size_t>(buffer)].count == 0 ||
        pendingCount_ == pending_.size())
        return false;
    pending_[(pendingFirst_ + pendingCount_++) % pending_.size()] = buffer;
    return true;
}

void MidiStream::startNextBuffer() {
    current_ = pending_[pendingFirst_];
    pendingFirst_ = (pendingFirst_ + 1) % pending_.size();
    --pendingCount_;
    cursor_ = 0;
    const bool inTurn = static_cast<std::uint32_t>(current_) == inTurn_;
    inTurn_ = (static_cast<std::uint32_t>(current_) + 1) % std::max<std::uint32_t>(songBuffers_, 1);
    if (!inTurn) {
        fromRecording_ ? loseRecording() : void(outOfTurn_ = true);
    } else if (current_ == 0 && played_ > 0) {
        firstPass_ = false;
        passFrom_ = played_;
    }
    scheduleCurrent();
}

std::uint64_t MidiStream::framesUntil(std::uint32_t ticks, std::uint32_t tempo, std::uint32_t rate,
                                      std::uint32_t division, std::uint64_t& carry) {
    // Frames = ticks * (us per quarter / 1e6) * rate / (ticks per quarter), kept exact.
    unsigned __int128 num = static_cast<unsigned __int128>(ticks) * tempo * rate + carry;
    unsigned __int128 den = static_cast<unsigned __int128>(1000000u) * division;
    carry = static_cast<std::uint64_t>(num % den);
    return static_cast<std::uint64_t>(num / den);
}

void MidiStream::scheduleCurrent() {
    const auto& e = slots_[static_cast<std::size_t>(current_)].events[cursor_];
    untilNext_ = framesUntil(e.deltaTime, tempo_, sampleRate_, division_, carry_);
}

void MidiStream::dispatch(std::uint32_t event) {
    std::uint32_t type = event >> 24;
    if (type == platform::midiEventTempo) {
        if ((event & 0xFFFFFF) != 0) tempo_ = event & 0xFFFFFF;
        return;
    }
    // The synthesiser fading out under a recording still plays the notes that fall in the fade.
    if (type != platform::midiEventShort || (fromRecording_ && fadeLeft_ == 0) || silent_) return;
    auto status = static_cast<std::uint8_t>(event & 0xFF);
    if (status < 0x80 || status >= 0xF0) return;
    synth_.load(std::memory_order_relaxed)
        ->send(status, static_cast<std::uint8_t>((event >> 8) & 0x7F),
               static_cast<std::uint8_t>((event >> 16) & 0x7F));
}

void MidiStream::finishEvent() {
    if (++cursor_ < slots_[static_cast<std::size_t>(current_)].count) {
        scheduleCurrent();
        return;
    }
    platform::MidiBuffer done = current_;
    current_ = -1;
    if (auto* h = handler_.load(std::memory_order_relaxed)) h->bufferDone(*this, done);
}

void MidiStream::render(std::int16_t* out, int frames) {
    renderingStream = this;
    applyCommands();
    // Open but not started, or stopped: the synthesiser holds no voice (stop silenced them), so
    // the mix is left silent without running it.
    if (!open_ || !running_) {
        renderingStream = nullptr;
        return;
    }
    if (silent_) {
        if (MidiSynth* synth = standIn_.exchange(nullptr, std::memory_order_acquire)) {
            synth_.store(synth, std::memory_order_relaxed);
            synth->reset();
            silent_ = false;
        }
    }
    if (!fromRecording_ && !outOfTurn_ && !silent_) takeUpOffered();
    const std::int32_t gain = gain_.load(std::memory_order_relaxed);
    int pos = 0;
    int atThisInstant = 0;
    while (pos < frames) {
        if (running_ && current_ < 0 && pendingCount_ > 0) startNextBuffer();
        // A pause between buffers, which no recording has.
        if (current_ < 0) fromRecording_ ? loseRecording() : void(outOfTurn_ = true);
        std::uint64_t chunk = static_cast<std::uint64_t>(frames - pos);
        if (running_ && current_ >= 0) {
            if (untilNext_ == 0 && atThisInstant < maxEventsPerInstant) {
                ++atThisInstant;
                dispatch(slots_[static_cast<std::size_t>(current_)].events[cursor_].event);
                finishEvent();
                continue;
            }
            // Past the limit only a due event waits for the next instant; one due later still
            // bounds the render, or the countdown below would wrap.
            if (untilNext_ > 0) chunk = std::min(chunk, untilNext_);
        }
        if (fromRecording_) {
            if (!recording_->read(played_ + shift_, out + 2 * pos, static_cast<int>(chunk)))
                loseRecording();
            else if (fadeLeft_ > 0)
                fadeOutSynth(out + 2 * pos, chunk);
        } else if (!silent_) {
            synth_.load(std::memory_order_relaxed)->render(out + 2 * pos, static_cast<int>(chunk));
        }
        if (gain != 65536)
            for (int i = 2 * pos, end = 2 * (pos + static_cast<int>(chunk)); i < end; ++i)
                out[i] = static_cast<std::int16_t>((out[i] * gain) >> 16);
        pos += static_cast<int>(chunk);
        played_ += chunk;
        if (running_ && current_ >= 0 && untilNext_ > 0) untilNext_ -= chunk;
        atThisInstant = 0;
    }
    renderingStream = nullptr;
}

}  // namespace platform::sdl
