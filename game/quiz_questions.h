// The quiz's question table: four question lines and three answers of six lines each.
#pragma once

namespace game {

inline constexpr int quizQuestionCount = 20;
inline constexpr int quizQuestionLines = 4;
inline constexpr int quizQuestionWidth = 18;
inline constexpr int quizAnswerCount = 3;
inline constexpr int quizAnswerLines = 6;
inline constexpr int quizAnswerWidth = 19;

// Windows-1252 texts, each line padded with spaces to its full width. Answer 0 is the right one.
struct QuizQuestion {
    const char* question[quizQuestionLines];
    const char* answers[quizAnswerCount][quizAnswerLines];
};

// Question `index` (0 to 19); any other index gives question 0.
const QuizQuestion& quizQuestion(int index);
// The same question in English, the right answer first as in Swedish.
const QuizQuestion& quizQuestionInEnglish(int index);

}  // namespace game
