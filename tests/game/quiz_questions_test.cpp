// The quiz table: shape, padding and a few texts byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/quiz_questions.h"

namespace {

// Strips trailing spaces only, so expected texts must keep their leading indentation. For an
// all-blank line `find_last_not_of` gives `npos`, and `npos + 1` wraps to 0, so the whole string
// is erased.
std::string trimmed(const char* line) {
    std::string s(line);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

TEST(QuizQuestions, EveryLineIsPaddedToItsWidthInBothLanguages) {
    for (bool english : {false, true}) {
        for (int q = 0; q < game::quizQuestionCount; ++q) {
            SCOPED_TRACE(testing::Message() << (english ? "English " : "Swedish ") << q);
            const auto& entry = english ? game::quizQuestionInEnglish(q) : game::quizQuestion(q);
            // `strlen` counts bytes, which equals characters here because the texts hold one byte
            // per letter; UTF-8 text would come out too long.
            for (const char* line : entry.question) EXPECT_EQ(std::strlen(line), 18u);
            for (const auto& answer : entry.answers) {
                for (const char* line : answer) EXPECT_EQ(std::strlen(line), 19u);
                // Single lines of an answer may be blank, but not all of them.
                bool text = false;
                for (const char* line : answer) text = text || !trimmed(line).empty();
                EXPECT_TRUE(text);
            }
            EXPECT_FALSE(trimmed(entry.question[0]).empty());
        }
    }
}

TEST(QuizQuestions, TheEnglishTwinTranslatesTheSameQuestionsWithTheRightAnswerFirst) {
    struct Case {
        int question;
        int answer;
        int line;
        const char* text;
    } cases[] = {
        {0, 0, 2, "     65 per cent"},  // the right answer of the first question
        {2, 0, 2, "    Tungsten"},
        {11, 0, 2, "    Watts"},
        {19, 2, 3, "    knot current"},
    };
    // Indices count from zero: {19, 2, 3} is the fourth line of the last question's third answer,
    // the same slot the Swedish test checks for "knutstr\xF6m".
    for (const Case& c : cases)
        EXPECT_EQ(trimmed(game::quizQuestionInEnglish(c.question).answers[c.answer][c.line]), c.text)
            << c.question;
    EXPECT_EQ(trimmed(game::quizQuestionInEnglish(0).question[0]), "Why does the human");
    EXPECT_EQ(&game::quizQuestionInEnglish(20), &game::quizQuestionInEnglish(0));
}

TEST(QuizQuestions, TextsAreWindows1252AsStored) {
    const auto& first = game::quizQuestion(0);
    // A hex escape takes in every hex digit after it, so a letter from a to f straight after one
    // would need a split literal.
    EXPECT_EQ(trimmed(first.question[0]), "Varf\xF6r \xE4r m\xE4n-");
    EXPECT_EQ(trimmed(first.answers[0][3]), "        65%");
    EXPECT_EQ(trimmed(first.answers[0][5]), "");

    const auto& ninth = game::quizQuestion(8);
    EXPECT_EQ(trimmed(ninth.answers[2][2]), " Han \xE4r  inte");

    const auto& last = game::quizQuestion(19);
    EXPECT_EQ(trimmed(last.question[2]), "f\xF6rl\xE4ngningssladd");
    EXPECT_EQ(trimmed(last.answers[2][3]), "    knutstr\xF6m");
    EXPECT_EQ(trimmed(game::quizQuestion(15).answers[0][4]), "     str\xF6mbrytaren");
}

TEST(QuizQuestions, OutOfRangeIndexGivesTheFirstQuestion) {
    // Comparing addresses shows that both calls return the same entry, not merely equal texts; 20
    // is one past the last index.
    EXPECT_EQ(&game::quizQuestion(20), &game::quizQuestion(0));
    EXPECT_EQ(&game::quizQuestion(-1), &game::quizQuestion(0));
}

}  // namespace
