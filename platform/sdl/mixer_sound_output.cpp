// SDL2_mixer as the sound device: the samples live in our memory, the mixer only points at them.
#include "platform/sdl/mixer_sound_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <utility>

namespace platform::sdl {

namespace {

constexpr std::uint32_t indexBits = 16;

// Rates SDL's converter turns into the device's at a sensible size; far below, a short sound
// grows by the rate ratio into gigabytes.
constexpr std::uint32_t minRate = 4000;
constexpr std::uint32_t maxRate = 192000;

std::optional<SDL_AudioFormat> sdlFormat(const platform::WaveFormat& f) {
    if (f.formatTag == 1) {
        switch (f.bitsPerSample) {
        case 8: return AUDIO_U8;
        case 16: return AUDIO_S16LSB;
        case 32: return AUDIO_S32LSB;
        default: return std::nullopt;
        }
    }
    if (f.formatTag == 3 && f.bitsPerSample == 32) return AUDIO_F32LSB;
    return std::nullopt;
}

// SDL's converter from the sound's format to the device's (S16, stereo, the device rate), and the
// whole frames of a sound of `bytes`; nullopt for a format the device cannot take.
std::optional<std::pair<SDL_AudioCVT, std::size_t>> converterFor(const platform::WaveFormat& f,
                                                                 std::size_t bytes, int rate) {
    auto format = sdlFormat(f);
    if (!format || f.channels == 0 || f.channels > 8 || f.samplesPerSecond < minRate ||
        f.samplesPerSecond > maxRate || f.blockAlign != f.channels * f.bitsPerSample / 8)
        return std::nullopt;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, *format, static_cast<Uint8>(f.channels), static_cast<int>(f.samplesPerSecond),
                          AUDIO_S16SYS, 2, rate) < 0)
        return std::nullopt;
    return std::pair{cvt, bytes - bytes % f.blockAlign};
}

// The first `length` bytes of `pcm` through the converter. Any thread.
std::optional<std::vector<std::uint8_t>> runConverter(SDL_AudioCVT cvt, std::span<const std::uint8_t> pcm,
                                                      std::size_t length) {
    std::vector<std::uint8_t> out(length * static_cast<std::size_t>(cvt.len_mult) + 16);
    if (length > 0) std::memcpy(out.data(), pcm.data(), length);
    cvt.buf = out.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && length > 0 && SDL_ConvertAudio(&cvt) < 0) return std::nullopt;
    out.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length);
    return out;
}

std::optional<std::vector<std::uint8_t>> convert(const platform::WaveFormat& f,
                                                 std::span<const std::uint8_t> pcm, int rate) {
    auto converter = converterFor(f, pcm.size(), rate);
    if (!converter) return std::nullopt;
    return runConverter(converter->first, pcm, converter->second);
}

bool sameFormat(const platform::WaveFormat& a, const platform::WaveFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels &&
           a.samplesPerSecond == b.samplesPerSecond && a.blockAlign == b.blockAlign &&
           a.bitsPerSample == b.bitsPerSample;
}

int mixerVolume(std::int32_t hundredthsOfDecibel) {
    double db = std::clamp(hundredthsOfDecibel, -10000, 0) / 100.0;
    return static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(10.0, db / 20.0)));
}

Uint8 panGain(std::int32_t attenuation) {
    return static_cast<Uint8>(std::lround(255 * std::pow(10.0, -std::clamp(attenuation, 0, 10000) / 2000.0)));
}

}  // namespace

// Converted on a worker from its creation on, so the six effects cost the start nothing; the first
// play waits for it (it is long done by then).
struct MixerSoundOutput::Sound {
    platform::WaveFormat format;
    std::vector<std::uint8_t> source;  // as given, to know the sound again at the next device
    std::future<std::optional<std::vector<std::uint8_t>>> converting;
    std::vector<std::uint8_t> samples;
    bool failed = false;

    // The samples in the device format; null when the conversion failed. Main thread.
    const std::vector<std::uint8_t>* converted() {
        if (converting.valid()) {
            auto result = converting.get();
            if (result && !result->empty())
                samples = std::move(*result);
            else
                failed = true;
        }
        return failed ? nullptr : &samples;
    }
};

struct MixerSoundOutput::Voice {
    std::shared_ptr<Sound> sound;
    Mix_Chunk chunk{};
    int channel = -1;
};

MixerSoundOutput::MixerSoundOutput(bool mixerOpen, bool multiBuffer, int sampleRate)
    : mixerOpen_(mixerOpen), multiBuffer_(multiBuffer), sampleRate_(sampleRate) {
    if (mixerOpen_) Mix_AllocateChannels(1);
}

MixerSoundOutput::~MixerSoundOutput() {
    releaseAll();
    if (mixerOpen_) Mix_HaltChannel(0);
    oneVoice_.reset();
}

void MixerSoundOutput::releaseAll() {
    if (!mixerOpen_) return;
    // Halted before the memory goes: the mixer reads our samples in place.
    for (const auto& v : voices_) Mix_HaltChannel(v->channel);
    // A new game loads the same sounds again: the last device's are kept to be taken up unconverted.
    previous_.clear();
    for (const auto& v : voices_)
        if (previous_.empty() || previous_.back() != v->sound) previous_.push_back(v->sound);
    voices_.clear();
    Mix_AllocateChannels(1);
}

bool MixerSoundOutput::createDevice() {
    releaseAll();
    ++generation_;
    device_ = mixerOpen_ && multiBuffer_;
    return device_;
}

MixerSoundOutput::Voice* MixerSoundOutput::find(platform::SoundBuffer buffer) const {
    if (!device_ || (buffer >> indexBits) != (generation_ & 0xFFFF)) return nullptr;
    std::uint32_t index = (buffer & ((1u << indexBits) - 1)) - 1;
    return index < voices_.size() ? voices_[index].get() : nullptr;
}

void MixerSoundOutput::finishConversions() {
    for (const auto& v : voices_) v->sound->converted();
}

int MixerSoundOutput::channelOf(platform::SoundBuffer buffer) const {
    Voice* v = find(buffer);
    return v ? v->channel : -1;
}

platform::SoundBuffer MixerSoundOutput::addVoice(std::shared_ptr<Sound> sound) {
    if (voices_.size() + 2 >= (1u << indexBits)) return 0;
    auto v = std::make_unique<Voice>();
    v->sound = std::move(sound);
    v->chunk.allocated = 0;
    v->chunk.volume = MIX_MAX_VOLUME;
    v->channel = static_cast<int>(voices_.size()) + 1;
    if (Mix_AllocateChannels(v->channel + 1) < v->channel + 1) return 0;
    Mix_Volume(v->channel, MIX_MAX_VOLUME);
    voices_.push_back(std::move(v));
    return ((generation_ & 0xFFFF) << indexBits) | static_cast<std::uint32_t>(voices_.size());
}

platform::SoundBuffer MixerSoundOutput::createBuffer(const platform::WaveFormat& format,
                                                     std::span<const std::uint8_t> pcm) {
    if (!device_) return 0;
    for (const auto& known : previous_)
        if (sameFormat(known->format, format) && std::ranges::equal(known->source, pcm))
            return addVoice(known);
    auto converter = converterFor(format, pcm.size(), sampleRate_);
    if (!converter || converter->second == 0) return 0;
    auto sound = std::make_shared<Sound>();
    sound->format = format;
    sound->source.assign(pcm.begin(), pcm.end());
    sound->converting = std::async(std::launch::async, [cvt = converter->first, length = converter->second,
                                                        pcm = std::span<const std::uint8_t>(sound->source)] {
        return runConverter(cvt, pcm, length);
    });
    return addVoice(std::move(sound));
}

platform::SoundBuffer MixerSoundOutput::duplicate(platform::SoundBuffer source) {
    Voice* v = find(source);
    return v ? addVoice(v->sound) : 0;
}

platform::SoundBufferStatus MixerSoundOutput::status(platform::SoundBuffer buffer) {
    Voice* v = find(buffer);
    // The mixer's memory is ours; a buffer is never lost.
    return {v && Mix_Playing(v->channel) != 0, false};
}

bool MixerSoundOutput::restore(platform::SoundBuffer buffer) { return find(buffer) != nullptr; }

bool MixerSoundOutput::setVolume(platform::SoundBuffer buffer, std::int32_t hundredthsOfDecibel) {
    Voice* v = find(buffer);
    if (!v) return false;
    Mix_Volume(v->channel, mixerVolume(hundredthsOfDecibel));
    return true;
}

bool MixerSoundOutput::setPan(platform::SoundBuffer buffer, std::int32_t pan) {
    Voice* v = find(buffer);
    if (!v) return false;
    // 255/255 unregisters the panning effect, so the centre costs nothing in the callback.
    return Mix_SetPanning(v->channel, panGain(pan), panGain(-pan)) != 0;
}

bool MixerSoundOutput::play(platform::SoundBuffer buffer) {
    Voice* v = find(buffer);
    if (!v) return false;
    if (Mix_Playing(v->channel)) return true;
    const auto* samples = v->sound->converted();
    if (!samples) return false;
    v->chunk.abuf = const_cast<Uint8*>(samples->data());
    v->chunk.alen = static_cast<Uint32>(samples->size());
    return Mix_PlayChannel(v->channel, &v->chunk, 0) >= 0;
}

bool MixerSoundOutput::playOneVoice(const platform::WaveFormat& format, std::span<const std::uint8_t> pcm) {
    if (!mixerOpen_) return false;
    auto samples = convert(format, pcm, sampleRate_);
    if (!samples || samples->empty()) return false;
    Mix_HaltChannel(0);
    auto v = std::make_unique<Voice>();
    v->sound = std::make_shared<Sound>();
    v->sound->samples = std::move(*samples);
    v->chunk.abuf = v->sound->samples.data();
    v->chunk.alen = static_cast<Uint32>(v->sound->samples.size());
    v->chunk.volume = MIX_MAX_VOLUME;
    v->channel = 0;
    oneVoice_ = std::move(v);
    return Mix_PlayChannel(0, &oneVoice_->chunk, 0) >= 0;
}

}  // namespace platform::sdl
