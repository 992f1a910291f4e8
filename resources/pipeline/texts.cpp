// Reading the pictures' words.
#include "texts.h"

#include <set>
#include <sstream>

namespace resgen {
namespace {

// Serves as both whitelist and checklist: the parser rejects a key outside this set, then looks
// for each member in the result, so a key added here becomes mandatory in the input.
const std::set<std::string>& keys() {
    static const std::set<std::string> k = {"title.name",      "title.subtitle",   "title.swedish",
                                            "intro.1",         "intro.2",          "intro.3",
                                            "press.1",         "press.2",          "over.heading",
                                            "over.swedish",    "over.1",           "over.2",
                                            "over.3",          "over.4",           "over.keys",
                                            "quiz.heading",    "quiz.subtitle",    "quiz.question",
                                            "quiz.choose",     "quiz.answer",      "quiz.answer.swedish",
                                            "quiz.formula.1",  "quiz.formula.2",   "quiz.formula.3",
                                            "verdict.right",   "verdict.wrong",    "timeup.heading",
                                            "timeup.1",        "timeup.2",         "timeup.bonus",
                                            "quiz.heading.en", "quiz.subtitle.en", "quiz.question.en",
                                            "quiz.choose.en",  "quiz.answer.en"};
    return k;
}

// Strips '\r' too, because getline splits only at '\n' and would leave it on lines ending in CRLF.
// Input with nothing but blanks gives an empty string.
std::string trim(const std::string& s) {
    auto a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

std::optional<PictureTexts> parsePictureTexts(std::string_view text, std::string& error) {
    PictureTexts out;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so the message carries the line being read when it is called.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        // A '#' starts a comment only as the first non-blank character; later in a line it stays
        // part of the text.
        if (t.empty() || t[0] == '#') continue;
        // Only the first '=' splits, so "over.1 = a = b" gives the text "a = b".
        auto eq = t.find('=');
        if (eq == std::string::npos) return fail("expected 'KEY = TEXT'");
        std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
        if (!keys().count(key)) return fail("unknown key '" + key + "'");
        if (out.count(key)) return fail("'" + key + "' given twice");
        if (value.empty()) return fail("'" + key + "' has no text");
        out[key] = value;
    }
    lineNo = 0;
    for (const auto& k : keys())
        if (!out.count(k)) return fail("'" + k + "' is missing");
    return out;
}

}  // namespace resgen
