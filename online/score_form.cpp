// Building the score form and reading the answer.
#include "online/score_form.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "online/hex_text.h"

namespace online {

namespace {

// Turns a registration record into the POST body and the server's reply into a result code,
// version, message and login code. Going out, buildScoreForm renders each value as text and,
// except for the game id, passes it through scramble. Coming back, interpretAnswer trims the
// reply, cuts it at its line ends and reads the numbers with leadingInteger. Nothing here keeps
// state between calls, and a bad reply is reported through the result code instead of an
// exception.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An optional sign and at least one digit at the start of `text`, after blanks and tabs.
std::optional<std::int32_t> leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t first = i;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Saturate: a long run of digits is still a number, just not one that fits.
        if (value <= std::numeric_limits<std::int32_t>::max()) value = value * 10 + (text[i] - '0');
        ++i;
    }
    // A sign alone, or text such as "<html>", is no number. Digits followed by other text do
    // count: "200 OK" gives 200.
    if (i == first) return std::nullopt;
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

// The output is twice as long as the input. With key byte 0x0F, "A" (0x41) becomes 0x4E and is
// written as "4E"; an empty text stays empty.
std::string scramble(std::string_view text, const ScrambleKey& key) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ key[i % key.size()]);
        out.push_back(hexDigits[b >> 4]);
        out.push_back(hexDigits[b & 0x0F]);
    }
    return out;
}

std::string buildScoreForm(const RegistrationRecord& r, const Fingerprint& fp, const ScrambleKey& key) {
    auto s = [&key](std::string_view text) { return scramble(text, key); };
    // Takes 64 bits so that the unsigned checksum and length keep their value: 4294967295 is
    // written as such, not as -1.
    auto n = [&key](std::int64_t value) { return scramble(std::to_string(value), key); };
    std::string form;
    form.reserve(4096);
    form += "f1=" + s(r.userName);
    // The game id goes out as plain decimal; readFormFields makes the same exception for f2.
    form += "&f2=" + std::to_string(r.gameId);
    form += "&f3=" + s(r.password);
    form += "&f4=" + n(r.score);
    form += "&f5=" + n(r.gameTime);
    form += "&f5b=" + n(r.totalTime);
    form += "&f6=" + n(fp.speed);
    form += "&f7=" + s(fp.system);
    form += "&f8=" + n(fp.checksum);
    form += "&f9=" + n(fp.length);
    // Joined before scrambling, so the key runs on across both parts: score 120 and user "Ann" are
    // scrambled as the single text "120Ann".
    form += "&fa=" + s(std::to_string(r.score) + r.userName);
    // A signed 32-bit sum, as the server computes it.
    form += "&fb=" + n(static_cast<std::int32_t>(fp.length + static_cast<std::uint32_t>(r.score)));
    form += "&fc=" + s(fp.machineId);
    form += "&fd=" + n(r.reservedNumber);
    form += "&fe=" + n(r.checks.first);
    form += "&ff=" + n(r.checks.second);
    form += "&fg=" + s(r.reservedText1);
    form += "&fh=" + s(r.reservedText2);
    form += "&fi=" + s(r.reservedText3);
    return form;
}

ServerAnswer interpretAnswer(std::string_view answer) {
    while (!answer.empty() && isBlank(answer.front())) answer.remove_prefix(1);
    while (!answer.empty() && isBlank(answer.back())) answer.remove_suffix(1);
    ServerAnswer result;
    std::string_view shown = answer;
    if (auto lf = answer.find('\n'); lf != std::string_view::npos) {
        std::string_view rest = answer.substr(lf + 1);
        // leadingInteger skips blanks and tabs but no line ends, so an empty second line gives
        // version 0 instead of taking a number from the third.
        result.version = leadingInteger(rest).value_or(0);
        if (auto second = rest.find('\n'); second != std::string_view::npos) {
            std::string_view code = rest.substr(second + 1);
            while (!code.empty() && isBlank(code.back())) code.remove_suffix(1);
            // Everything after the second line end is tested as one piece. A fourth line therefore
            // puts a line end into the code and makes it fail as a whole.
            bool plain = !code.empty() && code.size() <= loginCodeLimit &&
                         std::all_of(code.begin(), code.end(), [](char c) {
                             return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                    (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
                         });
            if (plain) result.loginCode = std::string(code);
            // The third line leaves the message even when it was refused as a code. For
            // "0\n3\nabc", lf is 1 and second is 1, so the first three characters, "0\n3", remain.
            shown = answer.substr(0, lf + 1 + second);
            while (!shown.empty() && isBlank(shown.back())) shown.remove_suffix(1);
        }
    }
    result.message = std::string(shown.substr(0, RegistrationRecord::messageCapacity));
    // Without a leading number the result keeps its default, unreadableAnswer.
    if (auto code = leadingInteger(answer)) result.resultCode = *code;
    return result;
}

}  // namespace online
