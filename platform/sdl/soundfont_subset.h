// A SoundFont 2 file cut down to the presets one song selects, so the synthesiser holds no more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/midi_output.h"

namespace platform::sdl {

struct SoundfontPreset {
    int bank = 0;  // 128 is the percussion bank
    int program = 0;
    friend bool operator==(const SoundfontPreset&, const SoundfontPreset&) = default;
};

// The presets a song's events select on a General MIDI synthesiser: each program change's, on the
// percussion bank 128 on channel 10 (index 9) and bank 0 elsewhere, and the two every channel
// starts on (bank 0 and 128, program 0). Empty (meaning every preset) when the song selects banks
// (controller 0 or 32), which this does not follow.
std::vector<SoundfontPreset> presetsSelectedBy(std::span<const platform::MidiStreamEvent> events);

// A complete SoundFont 2 file holding the presets of `sf2` named in `keep`, the instruments they
// use and the samples those use, each sample with the original data around it (so whatever a
// synthesiser reads beside a sample, at its ends or its loop, is what it read in the whole file).
// Indexes and sample offsets are renumbered; everything else is copied as it stands. Nullopt for
// anything it does not take apart safely: not SoundFont 2, a damaged or inconsistent chunk,
// 24-bit (sm24) or compressed samples, or a preset of `keep` that the file lacks (a synthesiser
// would stand in another one for it, perhaps one the cut file does not hold). Never reads outside
// `sf2`.
std::optional<std::vector<std::uint8_t>> subsetSoundfont(std::span<const std::uint8_t> sf2,
                                                         std::span<const SoundfontPreset> keep);

}  // namespace platform::sdl
