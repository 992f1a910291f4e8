// The score server's answer to a registration, as the server writes it and the game reads it: the
// result code on the first line, the game version on the second, and after a recorded score a
// one-time login code on the third.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace protocol {

namespace answercode {
inline constexpr std::int32_t recorded = 0;  // 0 and 1: the score was recorded
inline constexpr std::int32_t recordedToo = 1;
inline constexpr std::int32_t unknownUser = 2;    // no account of that user name
inline constexpr std::int32_t wrongPassword = 3;  // the account's password is another
}  // namespace answercode

// "CODE\nVERSION\n", and "LOGINCODE\n" after them when one is given.
std::string writeRegistrationAnswer(std::int32_t code, std::int32_t version, std::string_view loginCode = {});

}  // namespace protocol
