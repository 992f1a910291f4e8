// The song generator: a text description of chords, melodies and arrangement into a Standard MIDI File.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resgen {

struct SongResult {
    std::vector<std::uint8_t> smf;
    int storedEvents = 0;  // channel messages and tempo events, as the game's reader keeps them
    std::uint32_t lastTick = 0;
};

// targetEvents: the exact number of stored events the song must have; light ghost notes on the
// hi-hat make up the difference. Fails with a message when the description is wrong or when the
// arrangement alone already has more events than the target.
std::optional<SongResult> makeSong(std::string_view description, int targetEvents, std::string& error);

}  // namespace resgen
