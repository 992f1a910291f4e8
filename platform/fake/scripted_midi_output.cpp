// The scripted MIDI stream: the test thread plays the part of the output thread.
#include "platform/fake/scripted_midi_output.h"

namespace platform::fake {

// Models a stream whose buffers finish only on request. Prepared buffers are numbered from 0 for
// each open, queued by number, and played in order by finishBuffer, which then calls the handler
// on the calling thread. The handler must live until close.
bool ScriptedMidiOutput::open(MidiDoneHandler& handler) {
    log_.push_back("open");
    if (failOpen || open_) return false;
    handler_ = &handler;
    open_ = true;
    running_ = false;
    prepared_.clear();
    queue_.clear();
    ++opens_;
    return true;
}

bool ScriptedMidiOutput::setTimeDivision(std::uint32_t ticks) {
    log_.push_back("division " + std::to_string(ticks));
    if (!open_ || ticks == 0) return false;
    division_ = ticks;
    return true;
}

MidiBuffer ScriptedMidiOutput::prepare(std::span<const MidiStreamEvent> events) {
    int index = static_cast<int>(prepared_.size());
    log_.push_back("prepare " + std::to_string(index) + " " + std::to_string(events.size()));
    if (!open_ || index == failPrepareAt) return -1;
    // Only the view is stored, so the caller must keep the events alive until the buffer has
    // played.
    prepared_.push_back(events);
    return index;
}

bool ScriptedMidiOutput::queue(MidiBuffer buffer) {
    log_.push_back("queue " + std::to_string(buffer));
    // The closing flag catches a handler that queues again while close hands buffers back.
    if (!open_ || closing_) {
        queuedWhileClosed_ = true;
        return false;
    }
    if (failQueue || buffer < 0 || buffer >= static_cast<int>(prepared_.size())) return false;
    queue_.push_back(buffer);
    return true;
}

bool ScriptedMidiOutput::restart() {
    log_.push_back("restart");
    if (!open_) return false;
    running_ = true;
    return true;
}

bool ScriptedMidiOutput::pause() {
    log_.push_back("pause");
    if (!open_) return false;
    running_ = false;
    return true;
}

bool ScriptedMidiOutput::stop() {
    log_.push_back("stop");
    if (!open_) return false;
    running_ = false;
    std::deque<MidiBuffer> returned;
    // Emptied before the handler runs, so buffers it queues in reply join a fresh queue and do not
    // disturb this loop.
    returned.swap(queue_);
    if (reportDoneOnStop)
        for (MidiBuffer b : returned) {
            log_.push_back("done " + std::to_string(b));
            handler_->bufferDone(*this, b);
        }
    return true;
}

void ScriptedMidiOutput::close() {
    log_.push_back("close");
    if (!open_) return;
    closing_ = true;
    // Needs the handler and the open flag, so both are cleared only afterwards.
    stop();
    closing_ = false;
    open_ = false;
    handler_ = nullptr;
    prepared_.clear();
    queue_.clear();
}

bool ScriptedMidiOutput::finishBuffer() {
    if (!open_ || !running_ || queue_.empty()) return false;
    MidiBuffer b = queue_.front();
    // Removed before the handler is called, so the handler can queue the same buffer again and it
    // goes to the back. The stream stays running when the queue empties.
    queue_.pop_front();
    auto events = prepared_[static_cast<std::size_t>(b)];
    played_.insert(played_.end(), events.begin(), events.end());
    log_.push_back("done " + std::to_string(b));
    handler_->bufferDone(*this, b);
    return true;
}

}  // namespace platform::fake
