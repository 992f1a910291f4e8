// FluidSynth without an audio driver of its own: the SDL callback pulls its output.
#include "platform/sdl/fluid_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/sdl/soundfont_subset.h"

namespace platform::sdl {

namespace {

// FluidSynth reads a soundfont held in memory through file callbacks. The open callback is only
// given a name, so the bytes are handed over beside it, one load at a time (the load may open
// the file again, perhaps on a thread of its own).
struct MemoryFile {
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::size_t at = 0;
};
std::mutex memoryLoad;
std::atomic<const std::vector<std::uint8_t>*> bytesToOpen{nullptr};

void* memoryOpen(const char*) {
    const auto* bytes = bytesToOpen.load();
    return bytes ? new MemoryFile{bytes, 0} : nullptr;
}
int memoryRead(void* buffer, fluid_long_long_t count, void* handle) {
    auto* f = static_cast<MemoryFile*>(handle);
    if (count < 0 || static_cast<std::size_t>(count) > f->bytes->size() - f->at) return FLUID_FAILED;
    std::memcpy(buffer, f->bytes->data() + f->at, static_cast<std::size_t>(count));
    f->at += static_cast<std::size_t>(count);
    return FLUID_OK;
}
int memorySeek(void* handle, fluid_long_long_t offset, int origin) {
    auto* f = static_cast<MemoryFile*>(handle);
    auto base = static_cast<fluid_long_long_t>(origin == SEEK_SET   ? 0
                                               : origin == SEEK_CUR ? f->at
                                                                    : f->bytes->size());
    if (offset < -base || base + offset > static_cast<fluid_long_long_t>(f->bytes->size()))
        return FLUID_FAILED;
    f->at = static_cast<std::size_t>(base + offset);
    return FLUID_OK;
}
fluid_long_long_t memoryTell(void* handle) {
    return static_cast<fluid_long_long_t>(static_cast<MemoryFile*>(handle)->at);
}
int memoryClose(void* handle) {
    delete static_cast<MemoryFile*>(handle);
    return FLUID_OK;
}

// The soundfont cut down to `presets`; nullopt when it cannot be read or cut (it is then loaded whole).
std::optional<std::vector<std::uint8_t>> readSubset(const std::string& path,
                                                    const std::vector<SoundfontPreset>& presets) {
    if (presets.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (!in || size <= 0) return std::nullopt;
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(size));
    if (!in.seekg(0).read(reinterpret_cast<char*>(whole.data()), size)) return std::nullopt;
    return subsetSoundfont(whole, presets);
}

// The song reaches 91 voices with TimGM6mb; each voice slot costs memory whether it sounds or not.
constexpr int polyphony = 128;

}  // namespace

std::string FluidSynth::identity() {
    return std::string("FluidSynth ") + fluid_version_str() + ", polyphony " + std::to_string(polyphony) +
           ", one core";
}

std::unique_ptr<FluidSynth> FluidSynth::create(const std::string& soundfont, int sampleRate, double gain,
                                               const std::vector<SoundfontPreset>& presets) {
    // FluidSynth logs to the terminal by default; the game stays quiet about a missing font.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);

    // FluidSynth loads the samples in an OpenMP team as wide as the machine, whose threads then
    // spin for a while doing nothing; the soundfont is small enough for the calling thread alone.
    // Looked up at run time: a FluidSynth built without OpenMP has no such function.
    if (auto setThreads = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        setThreads(1);

    std::unique_ptr<FluidSynth> s(new FluidSynth);
    s->settings_ = new_fluid_settings();
    if (!s->settings_) return nullptr;
    fluid_settings_setnum(s->settings_, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(s->settings_, "synth.gain", gain);
    // Only one thread touches the synthesiser at a time, so its internal mutex is not needed.
    fluid_settings_setint(s->settings_, "synth.threadsafe-api", 0);
    fluid_settings_setint(s->settings_, "synth.cpu-cores", 1);
    fluid_settings_setint(s->settings_, "synth.polyphony", polyphony);
    s->synth_ = new_fluid_synth(s->settings_);
    if (!s->synth_) return nullptr;
    // Held through the fallback too: the memory loader is asked first there as well.
    std::lock_guard lock(memoryLoad);
    if (auto subset = readSubset(soundfont, presets)) {
        // The synthesiser owns the loader from here on; it is asked first.
        fluid_sfloader_t* loader = new_fluid_defsfloader(s->settings_);
        if (!loader) return nullptr;
        fluid_sfloader_set_callbacks(loader, memoryOpen, memoryRead, memorySeek, memoryTell, memoryClose);
        fluid_synth_add_sfloader(s->synth_, loader);
        bytesToOpen = &*subset;
        int id = fluid_synth_sfload(s->synth_, soundfont.c_str(), 1);
        bytesToOpen = nullptr;
        if (id != FLUID_FAILED) return s;
    }
    if (fluid_synth_sfload(s->synth_, soundfont.c_str(), 1) == FLUID_FAILED) return nullptr;
    return s;
}

FluidSynth::~FluidSynth() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

void FluidSynth::send(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, d1); break;
    case 0x90:
        if (d2 == 0)
            fluid_synth_noteoff(synth_, channel, d1);
        else
            fluid_synth_noteon(synth_, channel, d1, d2);
        break;
    case 0xA0: fluid_synth_key_pressure(synth_, channel, d1, d2); break;
    case 0xB0: fluid_synth_cc(synth_, channel, d1, d2); break;
    case 0xC0: fluid_synth_program_change(synth_, channel, d1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, channel, d1); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, channel, d1 | (d2 << 7)); break;
    default: break;
    }
}

void FluidSynth::render(std::int16_t* out, int frames) {
    fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2);
}

void FluidSynth::allSoundsOff() { fluid_synth_all_sounds_off(synth_, -1); }

void FluidSynth::reset() { fluid_synth_system_reset(synth_); }

int FluidSynth::presetCount() const {
    fluid_sfont_t* font = fluid_synth_get_sfont(synth_, 0);
    if (!font) return 0;
    int count = 0;
    fluid_sfont_iteration_start(font);
    while (fluid_sfont_iteration_next(font)) ++count;
    return count;
}

}  // namespace platform::sdl
