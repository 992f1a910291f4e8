// The C++ side of the page's audio: samples and play requests out to web_audio.js.
#include "platform/web/web_audio.h"

extern "C" {
// Implemented in web_audio.js.
int kes_audio_sound(int formatTag, int channels, int rate, int bits, const std::uint8_t* pcm, int bytes);
void kes_audio_forget();
void kes_audio_play(int sound, int volume, int pan, int oneVoice);
void kes_song_play();
// `rewind` is 1 from stop and close, 0 from pause.
void kes_song_pause(int rewind);
void kes_song_volume(int percent);
}

namespace platform::web {

namespace {

int soundOf(const WaveFormat& format, std::span<const std::uint8_t> pcm) {
    return kes_audio_sound(format.formatTag, format.channels, static_cast<int>(format.samplesPerSecond),
                           format.bitsPerSample, pcm.data(), static_cast<int>(pcm.size()));
}

}  // namespace

// Handles restart at 1, which leaves 0 to mean no buffer in duplicate and play.
bool WebAudioOutput::createDevice() {
    next_ = 1;
    voices_.clear();
    kes_audio_forget();
    return true;
}

SoundBuffer WebAudioOutput::createBuffer(const WaveFormat& format, std::span<const std::uint8_t> pcm) {
    // A format the page cannot play still uses up a handle, so the numbering the game sees does
    // not depend on the browser.
    voices_[next_] = Voice{soundOf(format, pcm)};
    return next_++;
}

SoundBuffer WebAudioOutput::duplicate(SoundBuffer source) {
    if (source == 0) return 0;
    auto it = voices_.find(source);
    // The copy shares the source's samples but starts at volume 0 and pan 0, not at the source's
    // settings. An unknown source gives a silent voice with a handle of its own.
    voices_[next_] = Voice{it != voices_.end() ? it->second.sound : -1};
    return next_++;
}

// The value is only stored and reaches the page with the next play. An unknown handle is ignored,
// yet the result stays true.
bool WebAudioOutput::setVolume(SoundBuffer buffer, std::int32_t hundredthsOfDecibel) {
    if (auto it = voices_.find(buffer); it != voices_.end()) it->second.volume = hundredthsOfDecibel;
    return true;
}

bool WebAudioOutput::setPan(SoundBuffer buffer, std::int32_t pan) {
    if (auto it = voices_.find(buffer); it != voices_.end()) it->second.pan = pan;
    return true;
}

bool WebAudioOutput::play(SoundBuffer buffer) {
    if (auto it = voices_.find(buffer); !hushed && it != voices_.end() && it->second.sound >= 0)
        kes_audio_play(it->second.sound, it->second.volume, it->second.pan, 0);
    // Depends on the handle alone, so hushed or unplayable sounds report the same as heard ones
    // and a replay does not diverge.
    return buffer != 0;
}

bool WebAudioOutput::playOneVoice(const WaveFormat& format, std::span<const std::uint8_t> pcm) {
    // Only used without a device, which this output always has.
    if (const int sound = soundOf(format, pcm); sound >= 0) kes_audio_play(sound, 0, 0, 1);
    return true;
}

bool WebSongOutput::open(MidiDoneHandler&) {
    open_ = true;
    // Buffers count from 0 again, and queue accepts only numbers below this.
    next_ = 0;
    return true;
}

bool WebSongOutput::restart() {
    if (open_) kes_song_play();
    return open_;
}

bool WebSongOutput::stop() {
    if (open_) kes_song_pause(1);
    return open_;
}

bool WebSongOutput::pause() {
    if (open_) kes_song_pause(0);
    return open_;
}

void WebSongOutput::setVolume(int percent) { kes_song_volume(percent); }

void WebSongOutput::close() {
    // A second close sends the page nothing.
    if (open_) kes_song_pause(1);
    open_ = false;
}

}  // namespace platform::web
