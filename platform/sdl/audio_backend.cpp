// The SDL audio device: the mixer's channels carry the effects, its music hook the song.
#include "platform/sdl/audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include "platform/sdl/fluid_synth.h"
#include "platform/sdl/midi_stream.h"
#include "platform/sdl/mixer_sound_output.h"

namespace platform::sdl {

namespace {

// Regular files only: opening a FIFO or a device for reading can block the start for good.
bool readable(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, R_OK) == 0;
}

}  // namespace

struct AudioBackend::Impl {
    bool sdlStarted = false;
    bool mixerOpen = false;
    bool closed = false;
    int rate = 44100;
    int frames = 512;
    std::atomic<std::uint64_t> framesMixed{0};
    // The soundfont loads beside the window's and the game's start; whoever needs the synthesiser
    // first (the stream's first open, hasSynth) waits for it. Main thread.
    mutable std::future<std::unique_ptr<FluidSynth>> loading;
    mutable std::unique_ptr<FluidSynth> synth;
    std::unique_ptr<MidiStream> midi;
    std::unique_ptr<MixerSoundOutput> sound;

    FluidSynth* loadedSynth() const {
        if (loading.valid()) {
            synth = loading.get();
#ifdef __GLIBC__
            // What the loader thread freed stays in its own allocation arena otherwise (some MB).
            malloc_trim(0);
#endif
        }
        return synth.get();
    }

    static void renderMusic(void* self, Uint8* stream, int bytes) {
        static_cast<Impl*>(self)->midi->render(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
    }
    static void countFrames(void* self, Uint8*, int bytes) {
        static_cast<Impl*>(self)->framesMixed.fetch_add(static_cast<std::uint64_t>(bytes / 4),
                                                        std::memory_order_relaxed);
    }
};

AudioBackend::AudioBackend() : AudioBackend(Options{}) {}

AudioBackend::AudioBackend(const Options& options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.rate = options.sampleRate;
    m.frames = options.callbackFrames;
    m.sdlStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The mix is always S16 stereo, but at the device's own rate: the song is rendered and the
    // effects converted at it, where SDL would otherwise resample every callback (a 48 kHz
    // device costs that more than rendering the song at 48 kHz does).
    // Counted from the very first callback: the device starts inside the open, and a hook set after
    // it would miss what a slow thread lets it mix meanwhile (the count would lag the output).
    if (m.sdlStarted) {
        Mix_SetPostMix(&Impl::countFrames, &m);
        m.mixerOpen = Mix_OpenAudioDevice(m.rate, AUDIO_S16SYS, 2, m.frames, nullptr,
                                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) == 0;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (m.mixerOpen && Mix_QuerySpec(&rate, &format, &channels) && rate > 0) m.rate = rate;
        if (!m.mixerOpen) Mix_SetPostMix(nullptr, nullptr);
    }
    if (m.mixerOpen) {
        std::string font = options.soundfont.empty() ? findSoundfont().value_or("") : options.soundfont;
        if (readable(font.c_str()))
            m.loading = std::async(std::launch::async, [font, rate = m.rate, presets = options.presets] {
                return FluidSynth::create(font, rate, musicGain, presets);
            });
    }
    // The mixer takes the device lock to change its music hook, so unhooking waits for a running
    // callback and keeps the next ones from rendering: the hold that close needs.
    Impl* self = &m;
    m.midi = std::make_unique<MidiStream>(
        nullptr, m.rate, [] { Mix_HookMusic(nullptr, nullptr); },
        [self] { Mix_HookMusic(&Impl::renderMusic, self); });
    if (m.loading.valid()) m.midi->provideSynth([self] { return self->loadedSynth(); });
    m.sound = std::make_unique<MixerSoundOutput>(m.mixerOpen, options.multiBufferDevice, m.rate);
    if (m.mixerOpen) Mix_HookMusic(&Impl::renderMusic, &m);
}

AudioBackend::~AudioBackend() {
    close();
    Impl& m = *impl_;
    m.midi.reset();
    m.loadedSynth();
    m.synth.reset();
    if (m.sdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioBackend::close() {
    Impl& m = *impl_;
    if (m.closed) return;
    m.closed = true;
    m.midi->close();
    m.sound.reset();
    if (m.mixerOpen) {
        Mix_HookMusic(nullptr, nullptr);
        // Unhooked after the close: the last callbacks before it are written out too.
        Mix_CloseAudio();
        Mix_SetPostMix(nullptr, nullptr);
    }
}

platform::SoundOutput& AudioBackend::soundOutput() { return *impl_->sound; }
platform::MidiOutput& AudioBackend::midiOutput() { return *impl_->midi; }
bool AudioBackend::hasDevice() const { return impl_->mixerOpen; }
bool AudioBackend::hasSynth() const { return impl_->mixerOpen && impl_->loadedSynth() != nullptr; }
std::uint64_t AudioBackend::framesMixed() const { return impl_->framesMixed.load(std::memory_order_relaxed); }
int AudioBackend::sampleRate() const { return impl_->rate; }
int AudioBackend::callbackFrames() const { return impl_->frames; }

std::optional<std::string> AudioBackend::findSoundfont() {
    if (const char* env = std::getenv("KES_SOUNDFONT"); readable(env)) return std::string(env);
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2",
                             "/usr/share/sounds/sf3/default-GM.sf3"})
        if (readable(path)) return std::string(path);
    return std::nullopt;
}

}  // namespace platform::sdl
