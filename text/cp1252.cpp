// Windows-1252 is Latin-1 except for 0x80-0x9F, which this table maps.
#include "text/cp1252.h"

#include <cwchar>

namespace text {

namespace {

// Indexed by byte - 0x80. U+FFFD marks the bytes without a character, for example index 1 for
// 0x81.
constexpr char32_t high[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

}  // namespace

std::optional<std::uint8_t> cp1252FromUnicode(char32_t codePoint) {
    // In these two ranges the code point equals the byte. U+0080 to U+009F are left out and, being
    // absent from the table, end as nullopt.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<std::uint8_t>(codePoint);
    // Must precede the search: U+FFFD is also the table's filler, so the loop would return 0x81
    // for it.
    if (codePoint == 0xFFFD) return std::nullopt;
    for (int i = 0; i < 32; ++i)
        if (high[i] == codePoint) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

char32_t unicodeFromCp1252(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : static_cast<char32_t>(byte);
}

std::optional<std::string> cp1252FromLocale(std::string_view text) {
    std::string out;
    // Carries the conversion state from one character to the next.
    std::mbstate_t state{};
    std::size_t i = 0;
    while (i < text.size()) {
        wchar_t wide = 0;
        const std::size_t n = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
        // An invalid or incomplete sequence; a zero byte ends nothing here, it is not text.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0)
            return std::nullopt;
        // n is the number of bytes this character took.
        i += n;
        const auto byte = cp1252FromUnicode(static_cast<char32_t>(wide));
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

}  // namespace text
