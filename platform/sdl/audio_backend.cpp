// The SDL audio device: the mixer's channels carry the effects, its music hook the song.
#include "platform/sdl/audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sdl/fluid_synth.h"
#include "platform/sdl/midi_stream.h"
#include "platform/sdl/mixer_sound_output.h"
#include "platform/sdl/song_recording.h"

namespace platform::sdl {

namespace {

// Regular files only: opening a FIFO or a device for reading can block the start for good.
bool readable(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, R_OK) == 0;
}

// Names the recording by all that the song's sound depends on: the library and its settings, the
// soundfont file as it stands on the disk, what of it is loaded, the rate, the gain and the song.
std::uint64_t recordingKey(const std::string& font, const struct stat& st,
                           const std::vector<SoundfontPreset>& presets, int rate, std::uint64_t song) {
    Digest d;
    d.add("song recording 1").add(FluidSynth::identity()).add(font);
    d.add(static_cast<std::uint64_t>(st.st_size)).add(static_cast<std::uint64_t>(st.st_ino));
    d.add(static_cast<std::uint64_t>(st.st_mtim.tv_sec)).add(static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
    for (const auto& p : presets)
        d.add(static_cast<std::uint64_t>(p.bank) << 8 | static_cast<std::uint64_t>(p.program));
    std::uint64_t gainBits = 0;
    std::memcpy(&gainBits, &AudioBackend::musicGain, sizeof gainBits);
    return d.add(gainBits).add(static_cast<std::uint64_t>(rate)).add(song).value();
}

void trimFreedMemory() {
#ifdef __GLIBC__
    // What a thread freed stays in its own allocation arena otherwise (some MB).
    malloc_trim(0);
#endif
}

}  // namespace

struct AudioBackend::Impl {
    bool sdlStarted = false;
    bool mixerOpen = false;
    std::atomic<bool> closed{false};
    int rate = 44100;
    int frames = 512;
    std::atomic<std::uint64_t> framesMixed{0};
    // The soundfont loads beside the window's and the game's start; whoever needs the synthesiser
    // first (the stream's first open, hasMusic) waits for it. With a recording of the song it is
    // loaded only when another song plays. Main thread.
    mutable std::future<std::unique_ptr<FluidSynth>> loading;
    mutable std::function<std::unique_ptr<FluidSynth>()> loadWhenNeeded;
    mutable std::unique_ptr<FluidSynth> synth;
    std::unique_ptr<MidiStream> midi;
    std::unique_ptr<MixerSoundOutput> sound;

    // The recording the stream plays (replaced only at an open, when nothing plays it), and the
    // thread that makes it when there is none yet. `made` is the recorder's until it is Written.
    std::unique_ptr<SongRecording> recording, made;
    RecordingRequest request;
    std::thread recorder;
    std::mutex recorderMutex;
    std::condition_variable recorderWake;
    std::atomic<bool> cancelRecording{false};
    enum RecorderState { Recording, Written, Failed };
    std::atomic<int> recorderState{Recording};
    bool recordingTaken = false;

    // The synthesiser is made by the main thread or by the stand-in thread, whichever comes first.
    mutable std::mutex synthMutex;
    std::thread standIn;

    FluidSynth* loadedSynth() const {
        std::lock_guard lock(synthMutex);
        if (loading.valid()) {
            synth = loading.get();
            trimFreedMemory();
        } else if (loadWhenNeeded) {
            synth = std::exchange(loadWhenNeeded, {})();
        }
        return synth.get();
    }

    SongRecording* currentRecording() {
        if (!recordingTaken && recorderState.load() == Written) {
            recordingTaken = true;
            recording = std::move(made);
        }
        // A recording found damaged is not played again: the synthesiser plays from the open.
        return recording && !recording->damaged() ? recording.get() : nullptr;
    }

    // Waits for the stream to lose a recording with no synthesiser to take over (a damaged
    // block, a file gone), then loads the synthesiser and hands it over: the song goes on at its
    // next note. The damaged file goes too, so that the next run records the song again.
    void standInWhenLost() {
        midi->waitUntilSynthWanted();
        if (closed) return;
        if (FluidSynth* s = loadedSynth()) midi->offerSynth(s);
        if (recording && recording->damaged()) ::unlink(request.path.c_str());
    }

    void record(std::string font, std::vector<SoundfontPreset> presets, std::string dir,
                std::chrono::milliseconds delay) {
        // The lowest priority, so that the game's own threads always go first (on Linux a
        // thread's nice value is its own).
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        bool ok = false;
        {
            std::unique_lock lock(recorderMutex);
            recorderWake.wait_for(lock, delay, [this] { return cancelRecording.load(); });
        }
        std::error_code error;
        if (!cancelRecording && (std::filesystem::create_directories(dir, error), !error)) {
            auto own = FluidSynth::create(font, request.sampleRate, musicGain, presets);
            ok = own && recordSong(*own, request, cancelRecording);
            own.reset();
            trimFreedMemory();
        }
        if (ok) {
            forgetOtherRecordings(dir, request.key);
            made = SongRecording::open(request);
            ok = made != nullptr;
        }
        // The song playing now goes over to it at the stream's next callback.
        if (ok) midi->offerRecording(made.get());
        recorderState = ok ? Written : Failed;
    }

    void stopRecorder() {
        {
            std::lock_guard lock(recorderMutex);
            cancelRecording = true;
        }
        recorderWake.notify_all();
        if (recorder.joinable()) recorder.join();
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
    std::string font = options.soundfont.empty() ? findSoundfont().value_or("") : options.soundfont;
    struct stat fontFile {};
    bool toRecord = false;
    if (m.mixerOpen && readable(font.c_str()) && ::stat(font.c_str(), &fontFile) == 0) {
        auto load = [font, rate = m.rate, presets = options.presets] {
            return FluidSynth::create(font, rate, musicGain, presets);
        };
        if (!options.recordingDir.empty() && options.songDivision > 0 && !options.songEvents.empty()) {
            const std::uint64_t song = Digest().add(options.songDivision).add(options.songEvents).value();
            m.request.key = recordingKey(font, fontFile, options.presets, m.rate, song);
            m.request.path = options.recordingDir + "/" + recordingName(m.request.key);
            m.request.sampleRate = m.rate;
            m.request.division = options.songDivision;
            m.request.events = options.songEvents;
            removeStaleTemporaries(options.recordingDir);
            m.recording = SongRecording::open(m.request);
            toRecord = !m.recording;
        }
        if (m.recording)
            m.loadWhenNeeded = load;
        else
            m.loading = std::async(std::launch::async, load);
    }
    // The mixer takes the device lock to change its music hook, so unhooking waits for a running
    // callback and keeps the next ones from rendering: the hold that close needs.
    Impl* self = &m;
    m.midi = std::make_unique<MidiStream>(
        nullptr, m.rate, [] { Mix_HookMusic(nullptr, nullptr); },
        [self] { Mix_HookMusic(&Impl::renderMusic, self); });
    if (m.loading.valid() || m.loadWhenNeeded) m.midi->provideSynth([self] { return self->loadedSynth(); });
    m.midi->provideRecording([self] { return self->currentRecording(); });
    m.sound = std::make_unique<MixerSoundOutput>(m.mixerOpen, options.multiBufferDevice, m.rate);
    if (m.mixerOpen) Mix_HookMusic(&Impl::renderMusic, &m);
    if (m.loadWhenNeeded) m.standIn = std::thread(&Impl::standInWhenLost, &m);
    // Last: the recorder hands what it makes to the stream.
    if (toRecord)
        m.recorder = std::thread(&Impl::record, &m, font, options.presets, options.recordingDir,
                                 options.recordingDelay);
}

AudioBackend::~AudioBackend() {
    close();
    Impl& m = *impl_;
    m.midi.reset();
    m.loadWhenNeeded = {};
    m.loadedSynth();
    m.synth.reset();
    if (m.sdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioBackend::close() {
    Impl& m = *impl_;
    if (m.closed) return;
    m.closed = true;
    m.stopRecorder();
    m.midi->cancelSynthWanted();
    if (m.standIn.joinable()) m.standIn.join();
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
bool AudioBackend::hasMusic() const {
    return impl_->mixerOpen && (impl_->recording || impl_->loadedSynth() != nullptr);
}
bool AudioBackend::synthLoaded() const {
    std::lock_guard lock(impl_->synthMutex);
    return impl_->loading.valid() || impl_->synth;
}
bool AudioBackend::waitForRecording(std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (impl_->recorder.joinable() && impl_->recorderState == Impl::Recording &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return impl_->recorderState == Impl::Written;
}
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
