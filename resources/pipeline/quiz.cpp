// The quiz pictures: the board, the question overlay and the two verdicts; the time-up panel.
#include <cmath>

#include "art.h"

namespace resgen {
namespace {

// t is Windows-1252, as ArtContext::text gives it.
void centredText(Canvas& c, const Font& f, int y, const std::string& t, std::uint8_t ink, int cx) {
    drawText(c, f, cx - textWidth(t) / 2, y, t, ink);
}

void paperBox(Canvas& c, const Palette& p, int x, int y, int w, int h) {
    c.rect(x + 3, y + 3, w, h, p("board", 1));
    c.rect(x, y, w, h, p("ink", 0));
    c.rect(x + 1, y + 1, w - 2, h - 2, p("paper", 7));
    c.rect(x + 2, y + 2, w - 4, h - 4, p("paper", 8));
    c.hline(x + 2, x + w - 3, y + h - 3, p("paper", 5));
}

// Chalk drawings of electricity on the board.
void doodles(Canvas& c, const Palette& p) {
    std::uint8_t ch = p("chalk", 2);
    // A bulb.
    c.ring(40, 380, 12, 12, ch);
    c.frame(34, 392, 12, 8, ch);
    c.line(36, 394, 44, 394, ch);
    c.line(36, 397, 44, 397, ch);
    // A plug.
    c.frame(270, 370, 22, 16, ch);
    c.vline(276, 362, 370, ch);
    c.vline(286, 362, 370, ch);
    c.line(281, 386, 281, 400, ch);
    c.line(281, 400, 300, 410, ch);
    // A lightning bolt.
    c.line(92, 360, 84, 376, ch);
    c.line(84, 376, 94, 376, ch);
    c.line(94, 376, 86, 394, ch);
    // A circuit.
    c.frame(140, 360, 90, 40, ch);
    c.rect(180, 357, 10, 7, p("board", 6));
    c.frame(180, 357, 10, 7, ch);
    c.line(180, 357, 189, 363, ch);
    c.ring(140, 380, 5, 5, ch);
    c.hline(226, 234, 376, ch);
    c.hline(228, 232, 382, ch);
}

// The quiz board; its heading and subtitle in Swedish, or in English for the English twin.
Canvas quizBoard(const ArtContext& a, bool english) {
    const Palette& p = a.quiz;
    auto say = [&](const std::string& key) { return a.text(english ? key + ".en" : key); };
    Canvas bg(screenWidth, screenHeight);
    // Wooden frame round a blue board.
    bg.fill(p("cork", 3));
    bg.gradient(0, 0, screenWidth, screenHeight, p.ramp("cork", 2, 5));
    bg.gradient(8, 8, screenWidth - 16, screenHeight - 16, p.ramp("board", 3, 6));
    bg.frame(7, 7, screenWidth - 14, screenHeight - 14, p("ink", 0));
    bg.frame(8, 8, screenWidth - 16, screenHeight - 16, p("board", 1));
    for (int i = 0; i < 400; ++i)
        bg.set(10 + (i * 97) % (screenWidth - 20), 10 + (i * 61) % (screenHeight - 20),
               p("board", 7));  // chalk dust
    std::string head = say("quiz.heading");
    drawDisplayText(bg, a.font, (screenWidth - displayTextWidth(head, 2, 2)) / 2 + 2, 20, head, 2,
                    p.ramp("gold", 5, 7), p("ink", 0), p("board", 1), 1, 2);
    centredText(bg, a.font, 56, say("quiz.subtitle"), p("chalk", 5), screenWidth / 2);
    doodles(bg, p);
    // Formulas chalked in the corner, as a physics teacher leaves them.
    drawText(bg, a.font, 22, 84, a.text("quiz.formula.1"), p("chalk", 3));
    drawText(bg, a.font, 22, 102, a.text("quiz.formula.2"), p("chalk", 3));
    drawText(bg, a.font, 22, 120, a.text("quiz.formula.3"), p("chalk", 2));
    // The chalk tray.
    bg.rect(8, 418, screenWidth - 16, 6, p("cork", 5));
    bg.hline(8, screenWidth - 9, 418, p("cork", 7));
    bg.rect(60, 415, 10, 3, p("chalk", 5));
    bg.rect(240, 414, 14, 4, p("wrong", 5));
    return bg;
}

// The question overlay: a question box, an answer box and the quizmaster.
Canvas quizOverlay(const ArtContext& a, bool english) {
    const Palette& p = a.quiz;
    auto say = [&](const std::string& key) { return a.text(english ? key + ".en" : key); };
    Canvas q(screenWidth, screenHeight);
    paperBox(q, p, 174, 124, 156, 68);  // question text: 144 x 56 from (180, 130)
    paperBox(q, p, 128, 212, 180, 98);  // answer text: 152 x 84 from (150, 220), marker at (134, 244)
    centredText(q, a.font, 98, say("quiz.question"), p("gold", 7), 252);
    // The keys in both languages, as every other screen speaks both; the English twin, shown
    // with an English quiz, in English alone.
    centredText(q, a.font, 312, say("quiz.choose"), p("chalk", 5), 218);
    centredText(q, a.font, 326, say("quiz.answer"), p("chalk", 5), 218);
    if (!english) centredText(q, a.font, 340, a.text("quiz.answer.swedish"), p("chalk", 4), 218);
    drawLumo(q, p, 66, 250, 52, LumoPose{true, true, true, false});
    // The quizmaster's square cap with its tassel.
    q.polygon({{44, 171}, {70, 163}, {94, 171}, {68, 179}}, p("ink", 0));
    q.polygon({{47, 171}, {70, 164.5f}, {91, 171}, {68, 177.5f}}, p("board", 2));
    q.rect(56, 176, 24, 5, p("ink", 0));
    q.line(70, 170, 88, 176, p("gold", 6));
    q.line(88, 176, 88, 186, p("gold", 6));
    q.disc(88, 187, 1.5f, 2, p("gold", 7));
    // A big question mark between him and the question.
    std::string mark = "?";
    drawDisplayText(q, a.font, 128, 112, mark, 4, p.ramp("gold", 5, 7), p("ink", 0), p("board", 1), 2, 0);
    // The quizmaster's pointer towards the answer.
    q.line(98, 206, 126, 236, p("cork", 2));
    q.line(99, 206, 127, 236, p("cork", 4));
    return q;
}

}  // namespace

std::vector<Canvas> quizPictures(const ArtContext& a) {
    const Palette& p = a.quiz;
    // The verdicts: a box for the verdict text at (150, 250) and Lumo happy or sad.
    auto verdict = [&](bool right) {
        Canvas v(screenWidth, screenHeight);
        std::string ramp = right ? "right" : "wrong";
        v.roundRect(140, 238, 180, 66, 6, p("ink", 0));
        v.roundRect(142, 240, 176, 62, 5, p(ramp, 8));
        v.hline(146, 313, 242, p(ramp, 9));
        // A large tick or cross above the box, thick and outlined like a stamp.
        Canvas mark(screenWidth, screenHeight);
        if (right) {
            mark.polygon({{188, 186}, {198, 176}, {212, 192}, {246, 146}, {257, 155}, {213, 214}},
                         p(ramp, 5));
        } else {
            mark.polygon({{200, 156},
                          {210, 146},
                          {228, 166},
                          {246, 146},
                          {256, 156},
                          {237, 176},
                          {256, 196},
                          {246, 206},
                          {228, 186},
                          {210, 206},
                          {200, 196},
                          {219, 176}},
                         p(ramp, 5));
        }
        Canvas shade = mark;
        mark.outline(p("ink", 0));
        for (int j = 0; j < screenHeight; ++j)
            for (int i = 0; i < screenWidth; ++i)
                if (shade.get(i, j) != transparentIndex && shade.get(i - 2, j - 2) == transparentIndex)
                    mark.set(i, j, p(ramp, 7));
        v.blit(mark, 0, 0);
        drawLumo(v, p, 70, 330, 70, LumoPose{true, false, right, right, !right});
        centredText(v, a.font, 312, a.text(right ? "verdict.right" : "verdict.wrong"), p(ramp, 8), 230);
        return v;
    };
    return {quizBoard(a, false), quizOverlay(a, false), verdict(true), verdict(false)};
}

std::vector<Canvas> quizTwinsInEnglish(const ArtContext& a) {
    return {quizBoard(a, true), quizOverlay(a, true)};
}

Canvas timeUpPanel(const ArtContext& a) {
    const Palette& p = a.play;
    Canvas c(197, 110);
    c.roundRect(0, 0, 197, 110, 10, p("ink", 0));
    c.roundRect(2, 2, 193, 106, 9, p("yellow", 6));
    c.roundRect(5, 5, 187, 100, 7, p("cream", 8));
    std::string t = a.text("timeup.heading");
    drawDisplayText(c, a.font, (197 - displayTextWidth(t, 2, -2)) / 2 + 1, 10, t, 2, p.ramp("red", 3, 5),
                    p("ink", 0), p("cream", 5), 1, -2);
    auto line = [&](int y, const char* key, std::uint8_t ink) {
        std::string x = a.text(key);
        drawText(c, a.font, (197 - textWidth(x)) / 2, y, x, ink);
    };
    line(44, "timeup.1", p("blue", 2));
    line(62, "timeup.2", p("ink", 0));
    line(86, "timeup.bonus", p("green", 2));
    // A little alarm clock on each side.
    for (int s = 0; s < 2; ++s) {
        float cx = s ? 170.0f : 27.0f;
        c.disc(cx - 6, 84, 3, 3, p("ink", 0));
        c.disc(cx + 6, 84, 3, 3, p("ink", 0));
        c.disc(cx - 6, 84, 2, 2, p("yellow", 6));
        c.disc(cx + 6, 84, 2, 2, p("yellow", 6));
        c.disc(cx, 93, 9, 9, p("ink", 0));
        c.disc(cx, 93, 8, 8, p("red", 5));
        c.disc(cx, 93, 6, 6, p("grey", 13));
        c.vline(static_cast<int>(cx), 88, 93, p("ink", 0));
        c.hline(static_cast<int>(cx), static_cast<int>(cx) + 3, 93, p("ink", 0));
    }
    return c;
}

}  // namespace resgen
