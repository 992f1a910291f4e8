// The first language from the desktop's locale variables, as a table.
#include <gtest/gtest.h>

#include "text/desktop_language.h"

// Feeds a table of locale settings to languageForLocale, in the order lcAll, lcMessages, lang. An
// empty string counts as not set, and the first one set decides alone: "C" in lcAll gives 1
// although both others say sv_SE. Names starting with lower-case sv give 0, the other cases 1.
TEST(DesktopLanguage, TheFirstLocaleVariableSetDecides) {
    constexpr std::int32_t sv = 0, en = 1;
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        std::int32_t language;
    } cases[] = {
        {"", "", "sv_SE.UTF-8", sv},
        {"", "", "sv", sv},
        {"", "", "sv_FI@euro", sv},
        {"", "", "en_GB.UTF-8", en},
        {"", "", "C.UTF-8", en},
        {"", "", "", en},
        {"", "sv_SE.UTF-8", "en_US.UTF-8", sv},
        {"", "en_US.UTF-8", "sv_SE.UTF-8", en},
        {"sv_SE", "en_US", "en_US", sv},
        {"C", "sv_SE", "sv_SE", en},
        {"", "", "SV_se", en},  // the names are case-sensitive
        {"", "", "fi_FI", en},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::languageForLocale(c.lcAll, c.lcMessages, c.lang), c.language)
            << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
}
