// The form as the game fills it from its registration record, and the reading of the server's
// answer.
#include <gtest/gtest.h>

#include "online/score_form.h"
#include "online_test_support.h"
#include "protocol/registration_answer.h"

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

protocol::Fingerprint sampleFingerprint() {
    return {77, "CPU INTEL PENTIUM Ver 6.1 Build 0", 0xDEADBEEF, 123456,
            "67452301-AB89-EFCD-0123-456789ABCDEF"};
}

}  // namespace

// The bytes the game posts for a record: the writer's bytes (tests/protocol) with every record
// field in its place and fa and fb derived from the negated score.
TEST(ScoreForm, TheGameSendsTheKnownBodyByteForByte) {
    EXPECT_EQ(buildScoreForm(sampleRecord(), sampleFingerprint(), testKey),
              "f1=2A070F1204140649220F071A&f2=23&f3=3B12&f4=66575946&f5=7A555C46&f5b=7E555C46&f6=7C52&f7="
              "08353956283C356407453C332F26287406453A131352570F7A452E03081E05017B&f8=78525F43584059147E5C"
              "&f9=7A575F425444&fa=66575946001002452E030B1E08180A4D&fb=7A575F445144&fc=7D5258435341511066"
              "242E4E585F2467082141465040520C7F505A41594B206308212930&fd=7B&fe=7A54&ff=66575E&fg=&fh=&fi=");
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

// What the server writes, the game reads as it was meant.
TEST(ScoreForm, TheServersAnswersReadAsWritten) {
    const struct {
        std::int32_t code;
        const char* loginCode;
    } cases[] = {{resultcode::recorded, "0123456789abcdef0123456789abcdef"},
                 {resultcode::unknownUser, ""},
                 {resultcode::wrongPassword, ""}};
    for (const auto& c : cases) {
        ServerAnswer a = interpretAnswer(protocol::writeRegistrationAnswer(c.code, 7, c.loginCode));
        EXPECT_EQ(a.resultCode, c.code);
        EXPECT_EQ(a.version, 7);
        EXPECT_EQ(a.loginCode, c.loginCode);
    }
}

TEST(ScoreForm, AnswerMessageIsTrimmedAndCut) {
    // Outer blanks and line ends go; the break between the two lines stays.
    EXPECT_EQ(interpretAnswer("  0\n2  \n").message, "0\n2");
    EXPECT_EQ(interpretAnswer("0" + std::string(400, 'x')).message.size(), 255u);
}
