// The sound effects: recipes from a text description, synthesised into samples.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resgen {

inline constexpr int sampleRate = 11025;

struct SoundEffect {
    int id = 0;
    int bits = 8;
    std::vector<float> samples;  // -1..1 at 11025 Hz, no DC, faded in and out
};

// Parses the recipes (see resources/src/sounds/sounds.txt) and synthesises every effect, in the
// order given. Nullopt with "line N: what" in error for a malformed recipe.
std::optional<std::vector<SoundEffect>> makeSounds(std::string_view recipes, std::string& error);

}  // namespace resgen
