// The music player: reads the song once, cuts it into buffers and keeps the stream fed.
#include "audio/music_player.h"

#include <algorithm>

#include "audio/midi_reader.h"

namespace audio {

// Plays a song from a ring of prepared buffers. Loading fills events_, then openAndQueue prepares
// the buffers and queues the first before play restarts the stream. Each finished buffer makes
// bufferDone queue the next one. Stopping closes the stream but keeps the events, so a later play
// prepares everything again and starts from the beginning.
MusicPlayer::MusicPlayer(std::span<const std::uint8_t> song, platform::MidiOutput& midi) : midi_(midi) {
    load(song);
}

MusicPlayer::~MusicPlayer() {
    // Closed in every state that holds the stream, ready included, so that the output thread
    // is done with the handler and the events before they go.
    closeStream();
}

std::vector<std::size_t> MusicPlayer::bufferSizes() const {
    std::vector<std::size_t> sizes;
    for (std::size_t first = 0; first < events_.size(); first += eventsPerBuffer)
        sizes.push_back(std::min(eventsPerBuffer, events_.size() - first));
    return sizes;
}

bool MusicPlayer::load(std::span<const std::uint8_t> song) {
    closeStream();
    events_.clear();
    headers_.clear();
    headerCount_ = 0;
    state_ = State::Ready;
    auto read = readMidiSong(song);
    if (auto* s = std::get_if<MidiSong>(&read)) {
        events_ = std::move(s->events);
        division_ = s->division;
    } else {
        fail();
        return false;
    }
    if (!openAndQueue()) {
        fail();
        return false;
    }
    return true;
}

bool MusicPlayer::openAndQueue() {
    requeue_.store(false);
    if (!midi_.open(*this)) return false;
    // Set right after the open, so that fail() also closes a stream whose later setup went wrong.
    streamOpen_ = true;
    if (!midi_.setTimeDivision(division_)) return false;
    headers_.clear();
    // 12000 events make buffers of 5100, 5100 and 1800.
    for (std::size_t first = 0; first < events_.size(); first += eventsPerBuffer) {
        std::size_t count = std::min(eventsPerBuffer, events_.size() - first);
        platform::MidiBuffer b = midi_.prepare(std::span(events_).subspan(first, count));
        if (b < 0) return false;
        headers_.push_back(b);
    }
    headerCount_ = static_cast<int>(headers_.size());
    // There is a first buffer because readMidiSong refuses a song without events.
    if (!midi_.queue(headers_[0])) return false;
    nextHeader_.store(headerCount_ > 1 ? 1 : 0);
    // Raised last: once bufferDone sees true, the buffer list, its count and nextHeader_ are all
    // in place for the output thread.
    requeue_.store(true);
    return true;
}

void MusicPlayer::closeStream() {
    requeue_.store(false);
    if (!streamOpen_) return;
    midi_.stop();
    midi_.close();
    streamOpen_ = false;
}

void MusicPlayer::fail() {
    closeStream();
    state_ = State::Failed;
}

void MusicPlayer::play() {
    if (state_ == State::Ready) {
        if (midi_.restart())
            state_ = State::Playing;
        else
            fail();
    } else if (state_ == State::Stopped) {
        state_ = State::Playing;
        if (!openAndQueue() || !midi_.restart()) fail();
    }
}

void MusicPlayer::stop() {
    if (state_ != State::Playing) return;
    closeStream();
    state_ = State::Stopped;
}

void MusicPlayer::bufferDone(platform::MidiOutput& stream, platform::MidiBuffer) {
    if (!requeue_.load()) return;
    int n = nextHeader_.load(std::memory_order_relaxed);
    stream.queue(headers_[static_cast<std::size_t>(n)]);
    // Wraps to the first buffer after the last, 0, 1, 2, 0 with three; a single buffer follows
    // itself.
    nextHeader_.store(n + 1 == headerCount_ ? 0 : n + 1, std::memory_order_relaxed);
}

}  // namespace audio
