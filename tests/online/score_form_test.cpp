// The score form byte for byte, and the reading of the server's answer.
#include <gtest/gtest.h>

#include "online/score_form.h"
#include "online/score_form_reader.h"
#include "online_test_support.h"

using namespace online;
using onlinetest::readForm;
using onlinetest::testKey;

namespace {

// Pins the score form down from both ends: what buildScoreForm writes is compared with a known
// body and read back, and damaged bodies must be refused with a reason. The sample record and
// fingerprint feed these tests, so a changed sample value also changes the expected body and field
// values. A second group feeds server answers to interpretAnswer and checks the result code,
// version, login code and message. The tests share no changing state, so their order does not
// matter.
RegistrationRecord sampleRecord() {
    RegistrationRecord r;
    r.userName = "abcdefghijkl";  // 12 characters
    r.password = "pw";
    r.score = -250;  // a flagged 250, as registerScore sends it
    r.gameTime = 1000;
    r.totalTime = 5000;
    r.checks = {11, -22};
    return r;
}

// The checksum lies above INT32_MAX, so writing it as a signed number would show in f8.
Fingerprint sampleFingerprint() {
    return {77, "CPU INTEL PENTIUM Ver 6.1 Build 0", 0xDEADBEEF, 123456,
            "67452301-AB89-EFCD-0123-456789ABCDEF"};
}

}  // namespace

TEST(ScoreForm, ScrambleXorsWithTheRestartingKeyInUpperCaseHex) {
    EXPECT_EQ(scramble("", testKey), "");
    // 'a' ^ 0x4B = 0x2A; the ninth byte uses the key's first byte again.
    EXPECT_EQ(scramble("aaaaaaaaa", testKey), "2A040D17001300402A");
    // A byte above 0x7F must not be sign-extended: 0xFF ^ 0x4B is 0xB4, still two digits.
    EXPECT_EQ(scramble("\xFF", testKey), "B4");
}

TEST(ScoreForm, MatchesTheKnownBodyByteForByte) {
    // f2 is plain text; the other values are scrambled, each starting again at the key's first
    // byte. In f4 the digits 66575946 give back "-250": 0x66 ^ 0x4B = 0x2D, the minus sign.
    const std::string expected =
        "f1=2A070F1204140649220F071A&f2=23&f3=3B12&f4=66575946&f5=7A555C46&f5b=7E555C46&f6=7C52&f7="
        "08353956283C356407453C332F26287406453A131352570F7A452E03081E05017B&f8=78525F43584059147E5C"
        "&f9=7A575F425444&fa=66575946001002452E030B1E08180A4D&fb=7A575F445144&fc=7D5258435341511066"
        "242E4E585F2467082141465040520C7F505A41594B206308212930&fd=7B&fe=7A54&ff=66575E&fg=&fh=&fi=";
    std::string form = buildScoreForm(sampleRecord(), sampleFingerprint(), testKey);
    EXPECT_EQ(form, expected);
    // The 12-character name gives 24 digits; the empty reserved texts end the form back to back.
    EXPECT_EQ(form.substr(3, form.find('&') - 3).size(), 24u);
    EXPECT_TRUE(form.ends_with("&fg=&fh=&fi="));
}

TEST(ScoreForm, CarriesEveryValueInItsField) {
    auto f = readForm(buildScoreForm(sampleRecord(), sampleFingerprint(), testKey));
    EXPECT_EQ(f.size(), 19u);
    EXPECT_EQ(f["f1"], "abcdefghijkl");
    EXPECT_EQ(f["f2"], "23");
    EXPECT_EQ(f["f4"], "-250");
    EXPECT_EQ(f["f8"], "3735928559");  // unsigned
    EXPECT_EQ(f["fa"], "-250abcdefghijkl");
    // The length plus the score: 123456 - 250 = 123206.
    EXPECT_EQ(f["fb"], "123206");
    EXPECT_EQ(f["fe"], "11");
    EXPECT_EQ(f["ff"], "-22");
}

TEST(ScoreForm, BodyNeedsNoFurtherEncodingForAnyByte) {
    RegistrationRecord r = sampleRecord();
    // Holds the form's own separators, a blank, a byte above 0x7F and a line end; written as hex
    // digits, none of them can break the body apart.
    r.userName = "a&b=c d\xE5\n";
    r.password = "%+#";
    std::string form = buildScoreForm(r, sampleFingerprint(), testKey);
    for (char c : form)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) || c == '&' || c == '=' ||
                    std::islower(static_cast<unsigned char>(c)) ||
                    std::isdigit(static_cast<unsigned char>(c)))
            << c;
    EXPECT_EQ(readForm(form)["f1"], r.userName);
}

struct AnswerCase {
    const char* name;  // the test's name: letters, digits and underscores
    const char* answer;
    std::int32_t code;
    std::int32_t version;
};

// Failures show the answer, not the case's bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.answer));
}

class ServerAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ServerAnswers, GiveCodeAndVersion) {
    ServerAnswer a = interpretAnswer(GetParam().answer);
    EXPECT_EQ(a.resultCode, GetParam().code);
    EXPECT_EQ(a.version, GetParam().version);
}

// A number too large saturates, 99999999999 giving INT32_MAX, and a second line that is no number
// gives version 0. The lines are judged separately: the page in the last row has an unreadable
// code and still version 2. The lambda names each test after its row, so the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerAnswers,
    testing::Values(AnswerCase{"Recorded", "0", 0, 0}, AnswerCase{"WithVersion", "0\n3", 0, 3},
                    AnswerCase{"CrLfLines", "0\r\n7\r\n", 0, 7}, AnswerCase{"Blanks", " 2 ", 2, 0},
                    AnswerCase{"TabAndCrLf", "\t3\r\n", 3, 0}, AnswerCase{"RecordedToo", "1", 1, 0},
                    AnswerCase{"Negative", "-5", -5, 0}, AnswerCase{"VersionNotANumber", "0\nnew", 0, 0},
                    AnswerCase{"TooLarge", "99999999999", INT32_MAX, 0},
                    // Not a number: never a recorded score.
                    AnswerCase{"Empty", "", resultcode::unreadableAnswer, 0},
                    AnswerCase{"OnlyBlanks", " \r\n ", resultcode::unreadableAnswer, 0},
                    AnswerCase{"OnlyASign", "-", resultcode::unreadableAnswer, 0},
                    AnswerCase{"APage", "<html><body>0</body></html>\n2", resultcode::unreadableAnswer, 2}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The third line is a one-time login code: taken only when it is plainly one, and never part of
// the message, which kes-tool prints.
TEST(ScoreForm, AThirdLineIsALoginCodeKeptOutOfTheMessage) {
    struct Case {
        std::string answer;
        std::string code, message;
        std::int32_t version;
    };
    // A bad code is dropped whole, not shortened: a blank or & in it, one character over
    // loginCodeLimit or a further line after it leaves loginCode empty. An empty second line gives
    // version 0, yet the code on the third is still taken.
    const Case cases[] = {
        {"0\n1\nAbc-123_x.y~", "Abc-123_x.y~", "0\n1", 1},
        {"0\r\n1\r\nK9\r\n", "K9", "0\r\n1", 1},
        {"0\n\nK9", "K9", "0", 0},
        {"0\n1\n", "", "0\n1", 1},
        {"0\n1", "", "0\n1", 1},
        {"0\n1\nK9&loginpassword=x", "", "0\n1", 1},
        {"0\n1\nK 9", "", "0\n1", 1},
        {"0\n1\n" + std::string(loginCodeLimit, 'k'), std::string(loginCodeLimit, 'k'), "0\n1", 1},
        {"0\n1\n" + std::string(loginCodeLimit + 1, 'k'), "", "0\n1", 1},
        {"0\n1\nK9\nmore", "", "0\n1", 1},
    };
    for (const Case& c : cases) {
        ServerAnswer a = interpretAnswer(c.answer);
        // A refused login code must not turn a recorded score into a failure.
        EXPECT_EQ(a.resultCode, 0) << c.answer;
        EXPECT_EQ(a.version, c.version) << c.answer;
        EXPECT_EQ(a.loginCode, c.code) << c.answer;
        EXPECT_EQ(a.message, c.message) << c.answer;
    }
}

TEST(ScoreForm, AnswerMessageIsTrimmedAndCut) {
    // Outer blanks and line ends go; the break between the two lines stays.
    EXPECT_EQ(interpretAnswer("  0\n2  \n").message, "0\n2");
    EXPECT_EQ(interpretAnswer("0" + std::string(400, 'x')).message.size(), 255u);
}

TEST(ScoreFormReader, ReadsBackEveryValueTheBuilderWrote) {
    RegistrationRecord r = sampleRecord();
    r.userName = std::string("\xE5sa@example.org");  // a Windows-1252 byte survives
    // The extremes catch a value that is narrowed or changes sign on its way through the form.
    r.score = INT32_MIN;
    r.gameTime = INT32_MAX;
    Fingerprint fp = sampleFingerprint();
    fp.checksum = UINT32_MAX;
    ScoreFormReading read = readScoreForm(buildScoreForm(r, fp, testKey), testKey);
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
    // The sum is taken in unsigned arithmetic, which wraps modulo 2^32, and then read as signed:
    // 123456 + 2147483648 = 2147607104 becomes -2147360192.
    EXPECT_EQ(f.lengthPlusScore, static_cast<std::int32_t>(123456u + static_cast<std::uint32_t>(INT32_MIN)));
    EXPECT_EQ(f.machineId, fp.machineId);
    EXPECT_EQ(f.checks.first, 11);
    EXPECT_EQ(f.checks.second, -22);
    EXPECT_EQ(f.reservedText3, "");
}

TEST(ScoreFormReader, RefusesMalformedFormsAndSaysWhy) {
    const std::string good = buildScoreForm(sampleRecord(), sampleFingerprint(), testKey);
    // Swaps one field's value for `value`, which the caller has already scrambled where needed.
    // The field must be present in the form.
    auto replaced = [&](const std::string& field, const std::string& value) {
        // The leading & lets f1 be found like the fields after it, and is taken off again at the
        // end.
        std::string body = "&" + good;
        // Steps over the &, the name and the =: "&f2=" is found at 28, so its value starts at 32.
        std::size_t at = body.find("&" + field + "=") + field.size() + 2;
        body.replace(
            at, body.find('&', at) == std::string::npos ? std::string::npos : body.find('&', at) - at, value);
        return body.substr(1);
    };
    struct Case {
        std::string body;
        const char* error;
    };
    // Each row pairs a damaged body with a piece of the error it must give. 2147483648 is
    // INT32_MAX plus one; a plus sign, or a minus sign in an unsigned field, is refused as well.
    // The overlong texts are properly scrambled, so it is their length that gets them refused.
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
        EXPECT_NE(read.error.find(c.error), std::string::npos)
            << "wanted '" << c.error << "', got '" << read.error << "'";
    }
    // The unchanged form must pass, or the refusals above would prove nothing about the damage.
    EXPECT_TRUE(readScoreForm(good, testKey).form);
}
