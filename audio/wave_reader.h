// The RIFF WAVE reader: the format and the samples of an effect, found inside its resource bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/sound_output.h"

namespace audio {

struct WaveSound {
    platform::WaveFormat format;
    std::span<const std::uint8_t> samples;  // inside the bytes given to readWave
};

// "RIFF" at 0 and "WAVE" at 8; chunks walked from byte 12 up to 8 + the RIFF size (or the end of
// the bytes, if sooner), each padded to even length; the first "fmt " (at least 14 bytes) and the
// first "data" win, and the walk stops once both are known. Nullopt when either is missing, the
// "fmt " is too short, or a chunk runs past the end. Never reads outside `bytes`.
std::optional<WaveSound> readWave(std::span<const std::uint8_t> bytes);

}  // namespace audio
