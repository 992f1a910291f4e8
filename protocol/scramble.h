// The score form's scramble: every byte XOR the build's key, as two upper-case hex digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// The build's 8-byte key; the game and the score server must hold the same one.
using ScrambleKey = std::array<std::uint8_t, 8>;

// Each byte XOR key[i mod 8] as two upper-case hex digits; the key restarts for every field.
std::string scramble(std::string_view text, const ScrambleKey& key);

enum class UnscrambleError { oddLength, notHex };

struct Unscrambled {
    std::string text;
    std::optional<UnscrambleError> error;  // set when `text` is not the whole value
};

// The text `hex` was scrambled from; digits of either case.
Unscrambled unscramble(std::string_view hex, const ScrambleKey& key);

}  // namespace protocol
