// Windows-1252 against Unicode, and text in the locale's encoding taken into it.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "text/cp1252.h"

namespace {

// Sets LC_CTYPE for one test and puts the previous setting back.
class CtypeLocale {
public:
    explicit CtypeLocale(const char* name) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~CtypeLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

}  // namespace

TEST(Cp1252, EveryDefinedByteRoundTripsAndTheUndefinedOnesHaveNone) {
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const char32_t u = text::unicodeFromCp1252(static_cast<std::uint8_t>(b));
        if (u == 0xFFFD) {
            ++undefined;
            continue;
        }
        EXPECT_EQ(text::cp1252FromUnicode(u), static_cast<std::uint8_t>(b)) << b;
    }
    EXPECT_EQ(undefined, 5);
    EXPECT_EQ(text::unicodeFromCp1252(0x80), U'\u20AC');
    EXPECT_EQ(text::unicodeFromCp1252(0xE5), U'\u00E5');
    for (char32_t none : {U'\u0080', U'\u009F', U'\u0100', U'\uFFFD', U'\U0001F600'})
        EXPECT_FALSE(text::cp1252FromUnicode(none)) << static_cast<std::uint32_t>(none);
}

TEST(Cp1252, LocaleTextBecomesOneBytePerCharacter) {
    CtypeLocale utf8("C.UTF-8");
    if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
    const struct {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"plain@example.org", "plain@example.org"},
        {"\xC3\x85sa \xE2\x82\xAC", "\xC5sa \x80"},  // Å and the euro sign have bytes
        {"\xE6\x97\xA5\xF0\x9F\x98\x80", "??"},      // a CJK character and an emoji have none
        {"", ""},
        {"\xC3", std::nullopt},   // cut in the middle of a character
        {"a\xFF", std::nullopt},  // never UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(text::cp1252FromLocale(c.in), c.out) << c.in;
}
