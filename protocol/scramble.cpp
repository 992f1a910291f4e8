// Scrambling and unscrambling the form's values.
#include "protocol/scramble.h"

#include "protocol/hex_text.h"

namespace protocol {

std::string scramble(std::string_view text, const ScrambleKey& key) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With a key byte of 0x0F, "A" (0x41) becomes 0x4E and is written "4E".
        auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ key[i % key.size()]);
        out.push_back(hexDigits[b >> 4]);
        out.push_back(hexDigits[b & 0x0F]);
    }
    return out;
}

Unscrambled unscramble(std::string_view hex, const ScrambleKey& key) {
    Unscrambled out;
    // Must come before the loop, which reads hex[i + 1] without a check of its own.
    if (hex.size() % 2 != 0) {
        out.error = UnscrambleError::oddLength;
        return out;
    }
    out.text.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigitValue(hex[i]), lo = hexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            // The bytes unscrambled so far stay in out.text, so callers look at the error first.
            out.error = UnscrambleError::notHex;
            return out;
        }
        // i counts digits, i / 2 bytes: digits 16 and 17 are byte 8, which takes key[0] again, as
        // in scramble.
        out.text.push_back(static_cast<char>((hi * 16 + lo) ^ key[(i / 2) % key.size()]));
    }
    return out;
}

}  // namespace protocol
