// The recording sound device: handles carry the device generation so stale ones are refused.
#include "platform/fake/recording_sound_output.h"

namespace platform::fake {

namespace {
// Stands in for a sound device by keeping buffers in a vector and logging calls as text. A handle
// holds the low 16 bits of the device generation above a 1-based buffer number, so the first
// buffer of the first device is 0x00010001. Calls that take a handle resolve it through find,
// which refuses handles of an earlier device. Playback has no clock: a buffer sounds until finish,
// finishAll, loseAll or a new device stops it.
constexpr std::uint32_t indexBits = 16;
}

bool RecordingSoundOutput::createDevice() {
    log_.push_back("create");
    buffers_.clear();
    // Counted even when creation fails, so handles of the previous device go stale either way.
    ++generation_;
    hasDevice_ = !failCreateDevice;
    if (hasDevice_) ++devicesCreated_;
    return hasDevice_;
}

RecordingSoundOutput::Buffer* RecordingSoundOutput::find(SoundBuffer buffer) {
    if (buffer == 0 || (buffer >> indexBits) != (generation_ & 0xFFFF)) return nullptr;
    // A number part of 0 wraps to 0xFFFFFFFF here and then fails the bounds check. The returned
    // pointer goes into the vector, so it must not be kept across createBuffer, duplicate or
    // createDevice.
    std::uint32_t index = (buffer & ((1u << indexBits) - 1)) - 1;
    return index < buffers_.size() ? &buffers_[index] : nullptr;
}

SoundBuffer RecordingSoundOutput::createBuffer(const WaveFormat& format, std::span<const std::uint8_t> pcm) {
    if (!hasDevice_) return 0;
    Buffer b;
    b.handle = ((generation_ & 0xFFFF) << indexBits) | static_cast<std::uint32_t>(buffers_.size() + 1);
    b.format = format;
    b.pcm.assign(pcm.begin(), pcm.end());
    buffers_.push_back(std::move(b));
    log_.push_back("buffer " + std::to_string(buffers_.size()));
    return buffers_.back().handle;
}

SoundBuffer RecordingSoundOutput::duplicate(SoundBuffer source) {
    Buffer* src = find(source);
    if (!src || failDuplicate) {
        log_.push_back("dup failed");
        return 0;
    }
    // Copied before push_back, which may move the vector and leave src dangling. The copy takes
    // over samples, volume, pan and the lost flag, but starts silent with no plays.
    Buffer copy = *src;
    copy.source = source;
    copy.playing = false;
    copy.plays = 0;
    copy.handle = ((generation_ & 0xFFFF) << indexBits) | static_cast<std::uint32_t>(buffers_.size() + 1);
    buffers_.push_back(std::move(copy));
    log_.push_back("dup " + std::to_string(source & 0xFFFF) + "->" + std::to_string(buffers_.size()));
    return buffers_.back().handle;
}

SoundBufferStatus RecordingSoundOutput::status(SoundBuffer buffer) {
    log_.push_back("status " + std::to_string(buffer & 0xFFFF));
    Buffer* b = find(buffer);
    if (!b) return {};
    return {b->playing, b->lost};
}

bool RecordingSoundOutput::restore(SoundBuffer buffer) {
    log_.push_back("restore " + std::to_string(buffer & 0xFFFF));
    Buffer* b = find(buffer);
    if (!b || failRestore) return false;
    // Only the lost flag is cleared. The samples were never dropped, and the buffer stays silent
    // until play is called.
    b->lost = false;
    return true;
}

// The member pointer lets volume and pan share one path. The call is logged before the lookup, so
// refused calls show up too.
bool RecordingSoundOutput::setLevel(SoundBuffer buffer, const char* what, std::int32_t Buffer::*level,
                                    std::int32_t value) {
    log_.push_back(std::string(what) + " " + std::to_string(buffer & 0xFFFF) + " " + std::to_string(value));
    Buffer* b = find(buffer);
    if (!b) return false;
    b->*level = value;
    return true;
}

bool RecordingSoundOutput::setVolume(SoundBuffer buffer, std::int32_t v) {
    return setLevel(buffer, "volume", &Buffer::volume, v);
}

bool RecordingSoundOutput::setPan(SoundBuffer buffer, std::int32_t pan) {
    return setLevel(buffer, "pan", &Buffer::pan, pan);
}

bool RecordingSoundOutput::play(SoundBuffer buffer) {
    log_.push_back("play " + std::to_string(buffer & 0xFFFF));
    Buffer* b = find(buffer);
    // A lost buffer has to be restored before it plays again.
    if (!b || b->lost) return false;
    // Playing a buffer that already sounds succeeds without raising the count: two plays in a row
    // give 1, and play, finish, play gives 2.
    if (!b->playing) {
        b->playing = true;
        ++b->plays;
    }
    return true;
}

bool RecordingSoundOutput::playOneVoice(const WaveFormat& format, std::span<const std::uint8_t> pcm) {
    log_.push_back("one-voice " + std::to_string(format.samplesPerSecond));
    if (noOutputAtAll) return false;
    oneVoice_.emplace_back(pcm.begin(), pcm.end());
    return true;
}

void RecordingSoundOutput::finishAll() {
    for (auto& b : buffers_) b.playing = false;
}

void RecordingSoundOutput::finish(SoundBuffer buffer) {
    if (Buffer* b = find(buffer)) b->playing = false;
}

void RecordingSoundOutput::loseAll() {
    for (auto& b : buffers_) {
        b.lost = true;
        b.playing = false;
    }
}

}  // namespace platform::fake
