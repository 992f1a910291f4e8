// FluidSynth without an audio driver of its own: the SDL callback pulls its output.
#include "platform/sdl/fluid_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

namespace platform::sdl {

std::unique_ptr<FluidSynth> FluidSynth::create(const std::string& soundfont, int sampleRate, double gain) {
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
    // The song reaches 91 voices with TimGM6mb; each voice slot costs memory whether it sounds or not.
    fluid_settings_setint(s->settings_, "synth.polyphony", 128);
    s->synth_ = new_fluid_synth(s->settings_);
    if (!s->synth_) return nullptr;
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

}  // namespace platform::sdl
