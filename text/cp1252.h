// Windows-1252, the single-byte encoding of every text the game keeps, against Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The Windows-1252 byte of a code point; nullopt when it has none (U+FFFD included).
std::optional<std::uint8_t> cp1252FromUnicode(char32_t codePoint);

// The code point of a Windows-1252 byte; U+FFFD for the five bytes the encoding leaves undefined.
char32_t unicodeFromCp1252(std::uint8_t byte);

// Text in the multibyte encoding of the C library's current locale (LC_CTYPE, as set with
// setlocale) as Windows-1252, one byte per character; characters without a byte become "?".
// Nullopt when the text is not valid in that encoding.
std::optional<std::string> cp1252FromLocale(std::string_view text);

}  // namespace text
