// The General MIDI synthesiser: FluidSynth with one soundfont, rendered by the caller's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/midi_synth.h"
#include "platform/sdl/soundfont_subset.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace platform::sdl {

class FluidSynth : public MidiSynth {
public:
    // Null when FluidSynth cannot start or the soundfont does not load. `gain` is FluidSynth's
    // master gain (its default is 0.2). With `presets`, only those are loaded (when the file can
    // be cut down; else all of it): the samples of the rest would take memory for nothing. Any
    // one thread.
    static std::unique_ptr<FluidSynth> create(const std::string& soundfont, int sampleRate, double gain,
                                              const std::vector<SoundfontPreset>& presets = {});
    ~FluidSynth() override;

    void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    void render(std::int16_t* out, int frames) override;
    void allSoundsOff() override;
    void reset() override;

    // How many presets the soundfont brought (tests: was it cut down).
    int presetCount() const;

    // The library's version and the settings every synthesiser made here runs with: what the
    // output depends on besides the soundfont, the rate, the gain and the events.
    static std::string identity();

private:
    FluidSynth() = default;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
};

}  // namespace platform::sdl
