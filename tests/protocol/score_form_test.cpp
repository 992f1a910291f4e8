// The score form byte for byte, the scramble, and the reader that takes a posted form apart.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>

#include "protocol/fingerprint.h"
#include "protocol/game_id.h"
#include "protocol/score_form.h"
#include "protocol/score_form_reader.h"
#include "protocol/scramble.h"

using namespace protocol;

namespace {

// Eight bytes, so the key starts again at every ninth byte of a text. The expected digits in these
// tests hold for this key alone.
constexpr ScrambleKey testKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

// A flagged 250 by a 12-character name, with its derived fields as the game fills them.
ScoreForm sampleForm() {
    ScoreForm f;
    // Assigns only the Fingerprint part of the form, through a reference to that base; the form's
    // own fields follow one by one.
    static_cast<Fingerprint&>(f) = {77, "CPU INTEL PENTIUM Ver 6.1 Build 0", 0xDEADBEEF, 123456,
                                    "67452301-AB89-EFCD-0123-456789ABCDEF"};
    f.userName = "abcdefghijkl";
    f.gameId = gameId;
    f.password = "pw";
    f.score = -250;
    f.gameTime = 1000;
    f.totalTime = 5000;
    // The two derived fields come after the fields they are made of: here "-250abcdefghijkl" and
    // 123456 - 250 = 123206.
    f.scoreAndUser = scoreAndUser(f.score, f.userName);
    f.lengthPlusScore = lengthPlusScore(f.length, f.score);
    f.checks = {11, -22};
    return f;
}

// Gives one field's unscrambled text by its name in the form. An absent field gives "(none)", so a
// comparison fails with a readable text instead of following a null pointer.
std::string valueOf(const std::string& body, const std::string& field) {
    FormFields fields = readFormFields(body, testKey);
    const std::string* v = fields.find(field);
    return v ? *v : "(none)";
}

}  // namespace

TEST(ScoreForm, ScrambleXorsWithTheRestartingKeyInUpperCaseHex) {
    EXPECT_EQ(scramble("", testKey), "");
    // 'a' ^ 0x4B = 0x2A; the ninth byte uses the key's first byte again.
    EXPECT_EQ(scramble("aaaaaaaaa", testKey), "2A040D17001300402A");
    // 0xFF ^ 0x4B = 0xB4: a byte above 0x7F must give two digits, with no sign extension into
    // more.
    EXPECT_EQ(scramble("\xFF", testKey), "B4");
    EXPECT_EQ(unscramble("2a040d17001300402A", testKey).text, "aaaaaaaaa") << "either case";
    EXPECT_EQ(unscramble("2A0", testKey).error, UnscrambleError::oddLength);
    EXPECT_EQ(unscramble("2AG0", testKey).error, UnscrambleError::notHex);
}

TEST(ScoreForm, DerivedFieldsAndTheChecksum) {
    EXPECT_EQ(scoreAndUser(-250, "a@b.example"), "-250a@b.example");
    EXPECT_EQ(lengthPlusScore(123456, -250), 123206);
    // The sum wraps modulo 2^32 and is then read as signed: 0xFFFFFFFF + 2 leaves 1, and
    // 0x7FFFFFFF + 1 is 0x80000000, which is INT32_MIN.
    EXPECT_EQ(lengthPlusScore(UINT32_MAX, 2), 1) << "a 32-bit sum";
    EXPECT_EQ(lengthPlusScore(0x7FFFFFFFu, 1), INT32_MIN);
    EXPECT_EQ(crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("123456789"), 9)),
              0xCBF43926u);  // the standard check value
    const std::uint8_t bytes[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The checksum of the first four bytes is the start value for the other five, and the result
    // must equal one pass over all nine.
    EXPECT_EQ(crc32(std::span(bytes + 4, 5), crc32(std::span(bytes, 4))), 0xCBF43926u) << "continued";
}

TEST(ScoreForm, MatchesTheKnownBodyByteForByte) {
    // Each field starts the key afresh, so equal beginnings give equal digits: f4 and fa both open
    // with 66575946, the scrambled "-250". The game id in f2 is the exception and stands as plain
    // decimal digits.
    const std::string expected =
        "f1=2A070F1204140649220F071A&f2=23&f3=3B12&f4=66575946&f5=7A555C46&f5b=7E555C46&f6=7C52&f7="
        "08353956283C356407453C332F26287406453A131352570F7A452E03081E05017B&f8=78525F43584059147E5C"
        "&f9=7A575F425444&fa=66575946001002452E030B1E08180A4D&fb=7A575F445144&fc=7D5258435341511066"
        "242E4E585F2467082141465040520C7F505A41594B206308212930&fd=7B&fe=7A54&ff=66575E&fg=&fh=&fi=";
    std::string form = writeScoreForm(sampleForm(), testKey);
    EXPECT_EQ(form, expected);
    // The 12-character name gives 24 digits; the empty reserved texts end the form back to back.
    EXPECT_EQ(form.substr(3, form.find('&') - 3).size(), 24u);
    EXPECT_TRUE(form.ends_with("&fg=&fh=&fi="));
}

TEST(ScoreForm, BodyNeedsNoFurtherEncodingForAnyByte) {
    ScoreForm r = sampleForm();
    r.userName = "a&b=c d\xE5\n";
    r.password = "%+#";
    std::string form = writeScoreForm(r, testKey);
    // The name and password hold separators, a percent sign and a line break, yet only hex digits,
    // field names and the two separators may appear, since each text byte is written as two
    // digits.
    for (char c : form)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) || c == '&' || c == '=' ||
                    std::islower(static_cast<unsigned char>(c)) ||
                    std::isdigit(static_cast<unsigned char>(c)))
            << c;
    EXPECT_EQ(valueOf(form, "f1"), r.userName);
}

TEST(ScoreFormReader, ReadsBackEveryValueTheWriterWrote) {
    ScoreForm r = sampleForm();
    r.userName = std::string("\xE5sa@example.org");  // a Windows-1252 byte survives
    // The lowest value must survive as text, although 2147483648 without its minus sign is refused
    // for a 32-bit field.
    r.score = INT32_MIN;
    r.gameTime = INT32_MAX;
    r.checksum = UINT32_MAX;
    r.scoreAndUser = scoreAndUser(r.score, r.userName);
    r.lengthPlusScore = lengthPlusScore(r.length, r.score);
    const ScoreForm& fp = r;
    ScoreFormReading read = readScoreForm(writeScoreForm(r, testKey), testKey);
    ASSERT_TRUE(read.form) << read.error;
    const ScoreForm& f = *read.form;
    EXPECT_EQ(f.userName, r.userName);
    EXPECT_EQ(f.gameId, 23);
    EXPECT_EQ(f.password, "pw");
    EXPECT_EQ(f.score, INT32_MIN);
    EXPECT_EQ(f.gameTime, INT32_MAX);
    EXPECT_EQ(f.totalTime, 5000);
    EXPECT_EQ(f.speed, 77);
    EXPECT_EQ(f.system, fp.system);
    EXPECT_EQ(f.checksum, UINT32_MAX);
    EXPECT_EQ(f.length, 123456u);
    EXPECT_EQ(f.scoreAndUser, std::to_string(INT32_MIN) + r.userName);
    // Added as unsigned numbers, where wrapping is defined, and then converted: the sum is
    // -2147360192.
    EXPECT_EQ(f.lengthPlusScore, static_cast<std::int32_t>(123456u + static_cast<std::uint32_t>(INT32_MIN)));
    EXPECT_EQ(f.machineId, fp.machineId);
    EXPECT_EQ(f.checks.first, 11);
    EXPECT_EQ(f.checks.second, -22);
    EXPECT_EQ(f.reservedText3, "");
}

TEST(ScoreFormReader, RefusesMalformedFormsAndSaysWhy) {
    const std::string good = writeScoreForm(sampleForm(), testKey);
    // Puts `value` in place of one field's value, as it is, so callers scramble it where the field
    // needs that. The & set in front lets f1 be found like the other fields and is cut off again;
    // the = in the search keeps f5 from matching f5b.
    auto replaced = [&](const std::string& field, const std::string& value) {
        std::string body = "&" + good;
        std::size_t at = body.find("&" + field + "=") + field.size() + 2;
        body.replace(
            at, body.find('&', at) == std::string::npos ? std::string::npos : body.find('&', at) - at, value);
        return body.substr(1);
    };
    struct Case {
        std::string body;
        const char* error;
    };
    // Each body differs from the good form in one way. The number cases lie just outside what is
    // taken: 2147483648 is INT32_MAX + 1, and "+5" fits but has a sign the reader refuses. The 37
    // characters for fc are one more than a GUID's text has.
    const Case cases[] = {
        {"", "no field"},
        {good + "&", "no field"},
        {good + "&fz=", "unknown field"},
        {good + "&f1=41", "repeated"},
        {good.substr(0, good.find("&fi=")), "fi is missing"},
        // Nineteen fields all the same: one repeated in the place of another.
        {good.substr(0, good.find("&fi=")) + "&f1=41", "f1 is repeated"},
        {replaced("f1", "4"), "odd number"},
        {replaced("f3", "ZZ"), "not hexadecimal"},
        {replaced("f2", "23x"), "f2 is no 32-bit"},
        {replaced("f2", ""), "f2 is no 32-bit"},
        {replaced("f4", scramble("2147483648", testKey)), "f4 is no 32-bit"},
        {replaced("f4", scramble("+5", testKey)), "f4 is no 32-bit"},
        {replaced("f8", scramble("-1", testKey)), "f8 is no unsigned"},
        {replaced("f9", scramble("99999999999999999999", testKey)), "f9 is no unsigned"},
        {replaced("f1", scramble(std::string(129, 'a'), testKey)), "f1 is too long"},
        {replaced("fc", scramble(std::string(37, '0'), testKey)), "fc is too long"},
        {replaced("fg", scramble(std::string(300, 'x'), testKey)), "fg is too long"},
        {good + std::string(formlimit::body, 'A'), "longer than"},
    };
    for (const auto& c : cases) {
        ScoreFormReading read = readScoreForm(c.body, testKey);
        EXPECT_FALSE(read.form) << c.error;
        // Only a part of the message is looked for, so the wording around it may change while the
        // reason must stay.
        EXPECT_NE(read.error.find(c.error), std::string::npos)
            << "wanted '" << c.error << "', got '" << read.error << "'";
    }
    // The unchanged form is still read, so each refusal above comes from its one change.
    EXPECT_TRUE(readScoreForm(good, testKey).form);
}
