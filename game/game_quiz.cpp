// The quiz after every survived level: one question, three answers leafed through, a verdict.
#include "game/game.h"
#include "game/game_assets.h"
#include "game/quiz_questions.h"
#include "game/services.h"
#include "scene/counter.h"
#include "scene/frame_buffer.h"
#include "scene/number_display.h"
#include "scene/text_console.h"

namespace game {

// Asks one question and carries the result into the verdict. The first tick picks the question and
// a rotation of its answers, the keys move the cursor, and an answer sets quizAnsweredRight, which
// updateVerdict and drawVerdict read. The drawing methods share one console for all text.
void Game::updateQuiz() {
    if (ticksInState_ == 0) {
        window_.setPalette(&assets_.quizPalette);
        play_.quizRotation = random_.below(quizQuestionCount);
        play_.quizQuestion = random_.below(quizQuestionCount);
    }

    const auto& keys = services_.keyboard;
    if (keys.stepX == -1 || keys.stepY == -1) --play_.quizCursor;
    if (keys.stepX == 1 || keys.stepY == 1) ++play_.quizCursor;
    // Wraps at both ends, which also keeps the cursor from going negative in the remainder below.
    if (play_.quizCursor >= quizAnswerCount) play_.quizCursor = 0;
    if (play_.quizCursor < 0) play_.quizCursor = quizAnswerCount - 1;

    // Answers count from the 12th tick, so a press meant for the panel does not answer.
    if ((keys.primaryPressed || keys.secondaryPressed) && ticksInState_ > 10) {
        // Answer 0 is the right one in the table, and the rotation hides its place: with three
        // answers and rotation 4, cursor 2 is right, as 6 % 3 is 0. drawQuiz must use the same
        // formula, or the text shown would not be the answer judged.
        play_.quizAnsweredRight = (play_.quizRotation + play_.quizCursor) % quizAnswerCount == 0;
        if (!play_.quizAnsweredRight) playSound(assets_.failSound);
        nextState_ = GameState::Verdict;
    }
}

void Game::updateVerdict() {
    // Asks for play at once, so the bonus and the new level belong to a single call; a second
    // would add another 100.
    nextState_ = GameState::Playing;
    // Only a right answer earns the bonus: the wrong-answer screen announces none.
    if (play_.quizAnsweredRight) scoreDisplay_->add(100);
    setUpLevel();
    freeze(30);  // the verdict stays on screen meanwhile
    play_.accident = false;
}

void Game::drawQuiz() {
    window_.setPalette(&assets_.quizPalette);
    const bool english = services_.menu.englishQuiz;
    drawPicture(assets_.quizPictures, english ? QuizPicture::englishBackground : QuizPicture::background, 0,
                0);
    drawPicture(assets_.quizPictures, english ? QuizPicture::englishQuestion : QuizPicture::question, 0, 0);

    const QuizQuestion& question =
        english ? quizQuestionInEnglish(play_.quizQuestion) : quizQuestion(play_.quizQuestion);
    console_->clear();
    console_->setPositionXY(180, 130);
    console_->resize(40, 40);
    for (const char* line : question.question) console_->printLine(line);
    console_->draw();

    const int answer = (play_.quizRotation + play_.quizCursor) % quizAnswerCount;
    console_->clear();
    console_->setPositionXY(150, 220);
    console_->resize(40, 40);
    for (const char* line : question.answers[answer]) console_->printLine(line);
    console_->draw();

    // Clear of the answer's first column: an answer line may start there, beside the marker.
    drawPicture(assets_.answerMarkers, play_.quizCursor, 131, 244);
}

void Game::drawVerdict() {
    const bool english = services_.menu.englishQuiz;
    drawPicture(assets_.quizPictures, english ? QuizPicture::englishBackground : QuizPicture::background, 0,
                0);
    console_->clear();
    console_->setPositionXY(150, 250);
    console_->resize(40, 40);
    if (play_.quizAnsweredRight) {
        drawPicture(assets_.quizPictures, QuizPicture::rightAnswer, 0, 0);
        console_->printLine(english ? "You got it right!!" : "Du svarade r\xE4tt!!");
        console_->printLine(english ? "  You get 100" : "  Du f\xE5r 100");
        console_->printLine(english ? "    extra points!" : "    extra po\xE4ng!");
    } else {
        drawPicture(assets_.quizPictures, QuizPicture::wrongAnswer, 0, 0);
        console_->printLine(english ? "You got it wrong!" : "Du svarade fel!");
    }
    console_->draw();
}

}  // namespace game
