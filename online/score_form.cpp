// Filling the score form and reading the answer.
#include "online/score_form.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "protocol/score_form.h"

namespace online {

namespace {

// Turns a registration record and a fingerprint into the body of the score post, and the text of
// the reply into a result code, version, message and login code. buildScoreForm copies and derives
// the values, then leaves the key and the layout to writeScoreForm. interpretAnswer trims the
// reply, cuts it at its first two line ends and reads both numbers with leadingInteger, whose
// empty result selects a default. The two directions share no state.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An optional sign and at least one digit at the start of `text`, after blanks and tabs.
std::optional<std::int32_t> leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t first = i;
    std::int64_t value = 0;
    // Once value passes 2147483647, further digits are skipped but still consumed. The largest
    // value ever reached is 21474836479, so 64 bits hold it however long the run is.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Saturate: a long run of digits is still a number, just not one that fits.
        if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == first) return std::nullopt;
    // The sign goes on before clamping: "-2147483648" gathers 2147483648, which fits 32 bits only
    // once negated.
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string buildScoreForm(const RegistrationRecord& r, const protocol::Fingerprint& fp,
                           const protocol::ScrambleKey& key) {
    protocol::ScoreForm form;
    // Assigns the base part of the form alone, so the fingerprint's fields arrive in one step.
    static_cast<protocol::Fingerprint&>(form) = fp;
    form.userName = r.userName;
    form.gameId = r.gameId;
    form.password = r.password;
    form.score = r.score;
    form.gameTime = r.gameTime;
    form.totalTime = r.totalTime;
    form.scoreAndUser = protocol::scoreAndUser(r.score, r.userName);
    form.lengthPlusScore = protocol::lengthPlusScore(fp.length, r.score);
    form.reservedNumber = r.reservedNumber;
    form.checks = r.checks;
    form.reservedText1 = r.reservedText1;
    form.reservedText2 = r.reservedText2;
    form.reservedText3 = r.reservedText3;
    return protocol::writeScoreForm(form, key);
}

ServerAnswer interpretAnswer(std::string_view answer) {
    while (!answer.empty() && isBlank(answer.front())) answer.remove_prefix(1);
    while (!answer.empty() && isBlank(answer.back())) answer.remove_suffix(1);
    ServerAnswer result;
    std::string_view shown = answer;
    if (auto lf = answer.find('\n'); lf != std::string_view::npos) {
        std::string_view rest = answer.substr(lf + 1);
        // leadingInteger does not skip line ends, so an empty second line gives 0 instead of
        // reading the third.
        result.version = leadingInteger(rest).value_or(0);
        if (auto second = rest.find('\n'); second != std::string_view::npos) {
            // Takes everything after the second line end. A fourth line would leave a line end
            // inside the code, and the character test then rejects it whole.
            std::string_view code = rest.substr(second + 1);
            while (!code.empty() && isBlank(code.back())) code.remove_suffix(1);
            bool plain = !code.empty() && code.size() <= loginCodeLimit &&
                         std::all_of(code.begin(), code.end(), [](char c) {
                             return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                    (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
                         });
            if (plain) result.loginCode = std::string(code);
            // For "0\n12\nabc", lf is 1 and second is 2 (counted within rest), so the first 4
            // characters, "0\n12", are shown. A rejected third line stays in the message.
            shown = answer.substr(0, lf + 1 + second);
            while (!shown.empty() && isBlank(shown.back())) shown.remove_suffix(1);
        }
    }
    result.message = std::string(shown.substr(0, RegistrationRecord::messageCapacity));
    if (auto code = leadingInteger(answer)) result.resultCode = *code;
    return result;
}

}  // namespace online
