// The score form: the nineteen fields a registration posts, their limits, and writing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/counter_cells.h"
#include "protocol/fingerprint.h"
#include "protocol/scramble.h"

namespace protocol {

// Where the game posts the form, and then the recording of the game that made the score.
inline constexpr std::string_view registrationPath = "/r0005.asp";
inline constexpr std::string_view recordingPath = "/replay.asp";

// Every value of a score form, typed; the fingerprint from f6 to f9 and fc.
struct ScoreForm : Fingerprint {
    std::string userName;  // f1
    std::int32_t gameId = 0;
    std::string password;
    std::int32_t score = 0;  // negated when the game saw its counters tampered with
    std::int32_t gameTime = 0;
    std::int32_t totalTime = 0;
    std::string scoreAndUser;  // fa, as text
    std::int32_t lengthPlusScore = 0;
    std::int32_t reservedNumber = 0;
    CounterCells checks;  // fe, ff: the best score's stored form
    std::string reservedText1, reservedText2, reservedText3;
};

// fa and fb as the game writes them and the server expects them.
std::string scoreAndUser(std::int32_t score, std::string_view userName);
// The program's length plus the score, as a signed 32-bit sum.
std::int32_t lengthPlusScore(std::uint32_t length, std::int32_t score);

// Longest value per field (in characters after unscrambling). Generous beside what the game
// sends, small enough that a form can never grow past the body limit's worth of storage.
namespace formlimit {
inline constexpr std::size_t userName = 128;
inline constexpr std::size_t password = 18;
inline constexpr std::size_t system = 255;
inline constexpr std::size_t machineId = 36;
inline constexpr std::size_t reservedText = 256;
inline constexpr std::size_t number = 11;  // "-2147483648"
inline constexpr std::size_t body = 16384;
}  // namespace formlimit

// The body of the POST, fields "f1=" to "&fi=" from `form` as it is: every value scrambled but
// f2, no separators beyond the key texts, no line end.
std::string writeScoreForm(const ScoreForm& form, const ScrambleKey& key);

}  // namespace protocol
