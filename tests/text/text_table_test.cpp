// The table contents and lookup: keys, order, exact bytes and the lengths of the long texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "build_config.h"
#include "text/language_tables.h"
#include "text/text_table.h"

namespace {

using text::TextTable;

// The 60 keys in the order both tables add them.
const std::vector<std::string> tableKeys = {
    "[txt_info_gamerules_head]",
    "[txt_info_gamerules_body]",
    "[txt_info_comporules_head]",
    "[txt_info_comporules_body]",
    "[txt_info_ovista_head]",
    "[txt_info_ovista_body]",
    "[ok]",
    "[cancel]",
    "[yes]",
    "[no]",
    "[regquery_head]",
    "[regquery_body]",
    "[reg_head_begin]",
    "[reg_head_end]",
    "[reg_body]",
    "[reg_newuser_btn]",
    "[reg_sending_btn]",
    "[reg_again_btn]",
    "[reg_user_grp]",
    "[reg_passwd_grp]",
    "[regok_head]",
    "[regok_body]",
    "[mnu_game]",
    "[mnu_game_new]",
    "[mnu_game_start]",
    "[mnu_game_quit]",
    "[mnu_info]",
    "[mnu_info_gamerules]",
    "[mnu_info_compoinfo]",
    "[mnu_info_comporules]",
    "[mnu_info_ovista]",
    "[mnu_inet]",
    "[mnu_inet_reg]",
    "[mnu_inet_send]",
    "[mnu_inet_ovista]",
    "[mnu_inet_client]",
    "[mnu_settings]",
    "[mnu_settings_mus_on]",
    "[mnu_settings_mus_off]",
    "[mnu_settings_sfx_on]",
    "[mnu_settings_sfx_off]",
    "[mnu_lang]",
    "[mnu_lang_eng]",
    "[mnu_lang_fin]",
    "[mnu_lang_swe]",
    "[bgrp_gamerules]",
    "[bgrp_compoinfo]",
    "[bgrp_comporules]",
    "[bgrp_reg]",
    "[bgrp_send]",
    "[bgrp_ovistawww]",
    "[bgrp_clientwww]",
    "[sendgame_head]",
    "[sendgame_body]",
    "[sendgame_sender]",
    "[sendgame_recipient]",
    "[sendgame_send]",
    "[sent_head]",
    "[sent_body]",
    "[space_continue]",
};

// These two hold the build's values, so the expected texts and lengths below are built from the
// same settings as the tables and the tests hold for a build with another site name or address.
const std::string site = buildconfig::siteName;
const std::string client = buildconfig::clientAddress;

// How much longer than with the default build values a text is that embeds the site name
// `sites` times and the client's address `clients` times.
long growth(int sites, int clients) {
    // The defaults are a site name of 15 bytes and an address of 19. With an 18-byte site name,
    // growth(2, 0) is 2 * (18 - 15) = 6. The sizes are cast to long before the subtraction because
    // a shorter name must give a negative result; in unsigned arithmetic it would wrap to a huge
    // number.
    return sites * (static_cast<long>(site.size()) - 15) + clients * (static_cast<long>(client.size()) - 19);
}

// One table shared by the tests and filled on the first call. The tests only read it: a test that
// loads or adds entries makes its own table, since a change here would show up in whichever tests
// run later.
TextTable& english() {
    static TextTable table;
    // The empty key list is the sign that the table has not been loaded yet, so later calls skip
    // the load.
    if (table.keys().empty()) table.loadEnglish();
    return table;
}

TextTable& swedish() {
    static TextTable table;
    if (table.keys().empty()) table.loadSwedish();
    return table;
}

// Splits at each blank line, that is at two consecutive CR LF pairs, and drops the separators.
// "a\r\n\r\nb\r\n\r\n" gives "a", "b" and "". A text without a separator gives one piece, the text
// itself, so the result is never empty and back() may be called on it.
std::vector<std::string> paragraphs(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The next search starts 4 bytes on, past the whole separator, so a longer run of breaks
    // yields empty pieces instead of being merged.
    for (std::size_t at; (at = text.find("\r\n\r\n", start)) != std::string::npos; start = at + 4)
        parts.push_back(text.substr(start, at - start));
    // What follows the last separator is added even when it is empty; the expected piece counts
    // below rely on that.
    parts.push_back(text.substr(start));
    return parts;
}

// A miss is answered with a fixed text, not an error, and the empty key is treated like an unknown
// one.
TEST(TextTableLookup, NothingIsFoundBeforeALoad) {
    TextTable table;
    EXPECT_EQ(table.lookup("[ok]"), "[translation missing]");
    EXPECT_EQ(table.lookup(""), "[translation missing]");
    EXPECT_TRUE(table.keys().empty());
}

// Upper case, a trailing space and missing brackets each have to miss: the brackets are part of
// the key, and no trimming or prefix match takes place.
TEST(TextTableLookup, KeysAreComparedExactly) {
    struct Case {
        const char* key;
        const char* expected;
    };
    for (const Case& c : {Case{"[ok]", "OK"}, Case{"[OK]", "[translation missing]"},
                          Case{"[ok] ", "[translation missing]"}, Case{"ok", "[translation missing]"},
                          Case{"[ok", "[translation missing]"}, Case{"", "[translation missing]"}}) {
        EXPECT_EQ(english().lookup(c.key), c.expected) << "key \"" << c.key << "\"";
    }
}

// Both strings are overwritten after addEntry, so a table that only referred to the caller's
// storage would fail here. The second "[k]" must not replace the first.
TEST(TextTableLookup, FirstOfEqualKeysWinsAndTextsAreCopies) {
    TextTable table;
    std::string key = "[k]";
    std::string value = "first";
    table.addEntry(key, value);
    table.addEntry("[k]", "second");
    key = "[changed]";
    value = "changed";
    EXPECT_EQ(table.lookup("[k]"), "first");
}

// The 60 keys of the original tables come first, in their order; the desktop's additions
// follow, the same keys in both languages, none twice.
std::vector<std::string> firstSixty(const TextTable& table) {
    const auto& keys = table.keys();
    // The minimum keeps the end iterator inside a table with fewer than 60 keys; the comparison
    // then fails normally instead of reading past the end.
    return {keys.begin(), keys.begin() + std::min<std::size_t>(60, keys.size())};
}

TEST(TextTableContent, BothLanguagesHoldTheSixtyKeysInTableOrder) {
    // The expected list is checked first, for its length and for repeats, so that a slip in it is
    // not mistaken for a fault of the tables.
    ASSERT_EQ(tableKeys.size(), 60u);
    ASSERT_EQ(std::set<std::string>(tableKeys.begin(), tableKeys.end()).size(), 60u);
    EXPECT_EQ(firstSixty(english()), tableKeys);
    EXPECT_EQ(firstSixty(swedish()), tableKeys);
    EXPECT_EQ(english().keys(), swedish().keys());
    const auto& keys = english().keys();
    // A set drops repeats, so equal sizes mean that no key occurs twice. Lookup would hide such a
    // repeat, because it returns the first match.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    // Keys and texts are parallel lists: texts()[i] belongs to keys()[i], which the byte check
    // below uses to name the entry.
    EXPECT_EQ(english().texts().size(), keys.size());
    EXPECT_EQ(swedish().texts().size(), keys.size());
}

// Loading replaces the earlier contents. If the English entries were merely appended, the key list
// would be longer, and lookup would still find the Swedish text first.
TEST(TextTableContent, EnglishAfterSwedishLeavesOnlyTheEnglishEntries) {
    TextTable table;
    table.loadSwedish();
    table.loadEnglish();
    EXPECT_EQ(table.keys(), english().keys());
    EXPECT_EQ(table.texts(), english().texts());
    EXPECT_EQ(table.lookup("[cancel]"), "Cancel");
    EXPECT_EQ(table.lookup("[reg_head_begin]"), "Register your score (");
}

TEST(TextTableContent, ShortTextsOfBothLanguages) {
    struct Case {
        const char* key;
        const char* english;
        const char* swedish;
    };
    const Case cases[] = {
        {"[ok]", "OK", "OK"},
        {"[cancel]", "Cancel", "Avbryt"},
        {"[reg_head_begin]", "Register your score (", "Registrera din po\xE4ng ("},
        {"[reg_head_end]", ")", ")"},
        {"[regok_head]", "Reg OK", "Tack f\xF6r din registrering!"},
        {"[mnu_settings_sfx_on]", "Sound Fx On", "Ljudeffekter P\xE5"},
        {"[reg_again_btn]", "Try again", "F\xF6rs\xF6k igen"},
        {"[sendgame_recipient]",
         "Your friend's e-mail address (recipient):", "Din v\xE4ns e-postadress (mottagare):"},
        // The language menu names each language in English in both tables.
        {"[mnu_lang]", "Language", "Language"},
        {"[mnu_lang_eng]", "English", "English"},
        {"[mnu_lang_swe]", "Swedish", "Swedish"},
        {"[space_continue]", "Press space to continue...", "Mellanslag f\xF6r att forts\xE4tta..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(english().lookup(c.key), c.english) << c.key;
        EXPECT_EQ(swedish().lookup(c.key), c.swedish) << c.key;
    }
}

// Button captions break with a bare "\n", unlike the long texts, which use "\r\n".
TEST(TextTableContent, MultiLineCaptionsKeepALoneLineFeed) {
    struct Case {
        const char* key;
        const char* english;
        const char* swedish;
    };
    const Case cases[] = {
        {"[bgrp_compoinfo]", "Info about\ncompetition", "T\xE4vlings-\ninformation"},
        {"[bgrp_comporules]", "Rules of\ncompetition", "T\xE4vlings-\nregler"},
        {"[bgrp_send]", "Send the game\nto a friend", "Skicka spelet\ntill en v\xE4n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(english().lookup(c.key), c.english) << c.key;
        EXPECT_EQ(swedish().lookup(c.key), c.swedish) << c.key;
    }
}

TEST(TextTableContent, SiteNameAndAddressesComeFromTheBuild) {
    const std::string publisherWeb = "www." + site;
    EXPECT_EQ(english().lookup("[txt_info_ovista_head]"), "About " + site);
    EXPECT_EQ(english().lookup("[mnu_info_ovista]"), "About " + site);
    EXPECT_EQ(swedish().lookup("[txt_info_ovista_head]"), "Om " + site);
    EXPECT_EQ(swedish().lookup("[mnu_info_ovista]"), "Om " + site);
    for (TextTable* table : {&english(), &swedish()}) {
        EXPECT_EQ(table->lookup("[mnu_inet_ovista]"), publisherWeb);
        EXPECT_EQ(table->lookup("[bgrp_ovistawww]"), publisherWeb);
        EXPECT_EQ(table->lookup("[mnu_inet_client]"), client);
        EXPECT_EQ(table->lookup("[bgrp_clientwww]"), client);
    }
}

TEST(TextTableContent, SwedishLettersAreSingleWindows1252Bytes) {
    EXPECT_EQ(swedish().lookup("[mnu_settings_mus_on]"), "Musik P\xE5");
    EXPECT_EQ(swedish().lookup("[mnu_settings]"), "Inst\xE4llningar");
    EXPECT_EQ(swedish().lookup("[reg_passwd_grp]"), "L\xF6senord");
    // The escape ends before the "r", which is not a hex digit, so the literal needs no split
    // here.
    EXPECT_NE(swedish().lookup("[txt_info_ovista_body]").find("\xC4r du"), std::string::npos);
    // Every byte above ASCII in either table is one of the letters the texts use; a UTF-8
    // sequence (0xC3 and a continuation byte) would show up here.
    const std::string allowed = "\xE5\xE4\xF6\xC5\xC4\xD6\xE9";
    for (TextTable* table : {&english(), &swedish()}) {
        for (std::size_t i = 0; i < table->texts().size(); ++i) {
            // The bytes are read as unsigned char: where char is signed, a letter such as 0xE5
            // would be negative and the test for 0x80 and above would never hold.
            for (unsigned char byte : table->texts()[i]) {
                if (byte >= 0x80) {
                    EXPECT_NE(allowed.find(static_cast<char>(byte)), std::string::npos)
                        << table->keys()[i] << " holds byte " << int(byte);
                }
            }
        }
    }
}

// The table gives the lengths for the default build values together with how often each text
// embeds a configurable name. With an 18-byte site name the English publisher text must have 929 +
// 2 * 3 = 935 bytes. Any edit to one of these texts needs its number here changed as well.
TEST(TextTableContent, LongTextsHaveTheirExactByteLengths) {
    struct Case {
        const char* key;
        std::size_t english;
        int englishSites;
        std::size_t swedish;
        int swedishSites;
        int swedishClients;
    };
    const Case cases[] = {
        {"[txt_info_gamerules_body]", 1169, 0, 1083, 0, 0},
        {"[txt_info_comporules_body]", 171, 1, 431, 0, 1},
        {"[txt_info_ovista_body]", 929, 2, 883, 2, 0},
        {"[reg_body]", 247, 0, 249, 0, 0},
        {"[regok_body]", 210, 1, 178, 1, 0},
    };
    for (const Case& c : cases) {
        // Both sides are compared as long because growth can be negative.
        EXPECT_EQ(static_cast<long>(english().lookup(c.key).size()),
                  static_cast<long>(c.english) + growth(c.englishSites, 0))
            << c.key;
        EXPECT_EQ(static_cast<long>(swedish().lookup(c.key).size()),
                  static_cast<long>(c.swedish) + growth(c.swedishSites, c.swedishClients))
            << c.key;
    }
}

TEST(TextTableContent, LongTextsHaveTheirParagraphStructure) {
    struct Case {
        const char* key;
        std::size_t englishParts;  // pieces between "\r\n\r\n", a trailing empty one included
        std::size_t swedishParts;
    };
    // Rules: four paragraphs, the control lines (one block in English, three in Swedish), the
    // closing line and the final empty line. Publisher: four paragraphs and the final empty line.
    const Case cases[] = {
        {"[txt_info_gamerules_body]", 7, 9},
        {"[txt_info_ovista_body]", 5, 5},
        {"[reg_body]", 2, 2},
        {"[regok_body]", 1, 1},
        {"[sendgame_body]", 2, 2},
    };
    // A count one too high or too low points to a lost or added blank line, which the byte lengths
    // alone would not tell apart from a changed word.
    for (const Case& c : cases) {
        EXPECT_EQ(paragraphs(english().lookup(c.key)).size(), c.englishParts) << c.key;
        EXPECT_EQ(paragraphs(swedish().lookup(c.key)).size(), c.swedishParts) << c.key;
    }
    // Line breaks in the long texts are always carriage return + line feed.
    for (const char* key : {"[txt_info_gamerules_body]", "[txt_info_comporules_body]",
                            "[txt_info_ovista_body]", "[reg_body]", "[regok_body]", "[sendgame_body]"}) {
        for (TextTable* table : {&english(), &swedish()}) {
            const std::string& body = table->lookup(key);
            for (std::size_t i = 0; i < body.size(); ++i) {
                // The test for i > 0 comes first so that a line feed at the very start fails the
                // check without reading before the text.
                if (body[i] == '\n') {
                    EXPECT_TRUE(i > 0 && body[i - 1] == '\r') << key << " at " << i;
                }
            }
        }
    }
}

TEST(TextTableContent, RulesEndWithTheControlsAndTheGreeting) {
    const std::vector<std::string> en = paragraphs(english().lookup("[txt_info_gamerules_body]"));
    // An assertion, not an expectation: the test must stop here when the count differs, since the
    // fixed indexes below would run past the end.
    ASSERT_EQ(en.size(), 7u);
    // Two line feeds inside the piece mean three control lines, which single breaks keep together
    // as one paragraph.
    EXPECT_EQ(std::count(en[4].begin(), en[4].end(), '\n'), 2);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the piece begins with "- ".
    EXPECT_EQ(en[4].rfind("- ", 0), 0u);
    EXPECT_NE(en[4].find("\r\n- "), std::string::npos);
    EXPECT_EQ(en[5], "Good luck!");
    EXPECT_EQ(en[6], "");

    const std::vector<std::string> sv = paragraphs(swedish().lookup("[txt_info_gamerules_body]"));
    ASSERT_EQ(sv.size(), 9u);
    // In Swedish a blank line separates the controls, so pieces 4, 5 and 6 hold one line each and
    // contain no line feed.
    for (int i = 4; i < 7; ++i) {
        EXPECT_EQ(sv[i].rfind("- ", 0), 0u) << sv[i];
        EXPECT_EQ(sv[i].find('\n'), std::string::npos) << sv[i];
    }
    EXPECT_EQ(sv[7], "Lycka till!");
    EXPECT_EQ(sv[8], "");
}

TEST(TextTableContent, CompetitionTextsEndInTheirLineBreaks) {
    const std::string& en = english().lookup("[txt_info_comporules_body]");
    // Twelve CR LF pairs are 24 bytes, which leaves 171 - 24 = 147 bytes for the sentence in a
    // default build.
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "\r\n";
    // Without this guard the subtraction on the next line could wrap for a text shorter than 24
    // bytes.
    ASSERT_GE(en.size(), twelve.size());
    const std::string sentence = en.substr(0, en.size() - twelve.size());
    EXPECT_EQ(en.substr(sentence.size()), twelve);
    EXPECT_EQ(static_cast<long>(sentence.size()), 147 + growth(1, 0));
    EXPECT_EQ(sentence.find('\r'), std::string::npos);
    EXPECT_NE(sentence.find("www." + site), std::string::npos);

    const std::string& sv = swedish().lookup("[txt_info_comporules_body]");
    EXPECT_EQ(sv.substr(sv.size() - 2), "\r\n");
    // The first carriage return has to be the one that starts the last two bytes, so the Swedish
    // text is a single line with one closing break.
    EXPECT_EQ(sv.find('\r'), sv.size() - 2);
    EXPECT_NE(sv.find(client), std::string::npos);
}

TEST(TextTableContent, LoginAndSendingTextsEndAsGiven) {
    // The last paragraph ends without a line break; a trailing blank line would make back() an
    // empty string.
    EXPECT_EQ(paragraphs(english().lookup("[reg_body]")).back(),
              "If you are not connected to the Internet, you will automatically go online.");
    EXPECT_EQ(paragraphs(swedish().lookup("[reg_body]")).back(),
              "Om du inte \xE4r ansluten till Internet kommer du automatiskt att bli uppkopplad.");
    // The body refers to the button by its caption in brackets, so this name has to change
    // together with the text of [reg_newuser_btn].
    EXPECT_NE(english().lookup("[reg_body]").find("[New User]"), std::string::npos);
    EXPECT_NE(swedish().lookup("[reg_body]").find("[Ny anv\xE4ndare]"), std::string::npos);

    // The text is compared whole, including the closing blank line that makes it count as two
    // pieces above.
    EXPECT_EQ(english().lookup("[sendgame_body]"),
              "Send the game to a friend! Type your e-mail address in the first field and your "
              "friend's e-mail address in the second field and end by clicking [Send]. You will then "
              "automatically be connected to the Internet and our server will send the game by e-mail "
              "to your friend, naming you as the sender.\r\n\r\n");
    EXPECT_EQ(swedish().lookup("[sendgame_body]"),
              "Skicka spelet till en v\xE4n! Skriv din e-postadress i det f\xF6rsta f\xE4ltet och din "
              "v\xE4ns e-postadress i det andra och avsluta med att klicka p\xE5 [Skicka]. Du kommer "
              "d\xE5 automatiskt att anslutas till Internet och v\xE5r server kommer att skicka spelet "
              "via e-post till din v\xE4n med dig som avs\xE4ndare.\r\n\r\n");
}

// Only 0 and 1 select a table, Swedish and English in that order. Another value makes load return
// false and leaves a new table empty, so that even [cancel] is missing.
TEST(TextTableLoad, StoredLanguageValuesChooseTheTable) {
    struct Case {
        std::int32_t stored;
        bool loads;
        const char* cancel;
    };
    for (const Case& c :
         {Case{0, true, "Avbryt"}, Case{1, true, "Cancel"}, Case{2, false, "[translation missing]"},
          Case{-1, false, "[translation missing]"}}) {
        // Each case gets a new table, as entries from an earlier case would hide a load that did
        // nothing.
        TextTable table;
        EXPECT_EQ(table.load(c.stored), c.loads) << c.stored;
        EXPECT_EQ(table.lookup("[cancel]"), c.cancel) << c.stored;
    }
}

}  // namespace
