// Writing the score form.
#include "protocol/score_form.h"

namespace protocol {

// No separator goes between the two: score 1200 and user "ann" give "1200ann".
std::string scoreAndUser(std::int32_t score, std::string_view userName) {
    return std::to_string(score) + std::string(userName);
}

// The sum is taken unsigned, where it wraps instead of overflowing: length 4294967295 and score 5
// give 4.
std::int32_t lengthPlusScore(std::uint32_t length, std::int32_t score) {
    return static_cast<std::int32_t>(length + static_cast<std::uint32_t>(score));
}

std::string writeScoreForm(const ScoreForm& f, const ScrambleKey& key) {
    auto s = [&key](std::string_view text) { return scramble(text, key); };
    // 64 bits hold both the signed and the unsigned fields, so a checksum of 4294967295 is written
    // as such and not as -1.
    auto n = [&key](std::int64_t value) { return scramble(std::to_string(value), key); };
    std::string form;
    form.reserve(4096);
    // Scrambled values are hexadecimal digits only, so no "&" or "=" from a user name can split
    // the form.
    form += "f1=" + s(f.userName);
    form += "&f2=" + std::to_string(f.gameId);
    form += "&f3=" + s(f.password);
    form += "&f4=" + n(f.score);
    form += "&f5=" + n(f.gameTime);
    form += "&f5b=" + n(f.totalTime);
    form += "&f6=" + n(f.speed);
    form += "&f7=" + s(f.system);
    form += "&f8=" + n(f.checksum);
    form += "&f9=" + n(f.length);
    form += "&fa=" + s(f.scoreAndUser);
    form += "&fb=" + n(f.lengthPlusScore);
    form += "&fc=" + s(f.machineId);
    form += "&fd=" + n(f.reservedNumber);
    form += "&fe=" + n(f.checks.first);
    form += "&ff=" + n(f.checks.second);
    form += "&fg=" + s(f.reservedText1);
    form += "&fh=" + s(f.reservedText2);
    form += "&fi=" + s(f.reservedText3);
    return form;
}

}  // namespace protocol
