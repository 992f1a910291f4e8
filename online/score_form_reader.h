// Reading a posted score form back: the one reader of the score server, kes-tool and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/score_form.h"
#include "scene/counter.h"

namespace online {

struct FormField {
    std::string name;
    std::string value;  // unscrambled (f2 as it travels)
};

struct FormFields {
    std::vector<FormField> fields;  // in the order of the body
    std::string error;              // empty when every part was read

    bool ok() const { return error.empty(); }
    // The first field of that name, or null.
    const std::string* find(std::string_view name) const;
};

// Splits the body at "&" and "=" and unscrambles every value but f2. Stops at the first part that
// is no field (no "=") or whose value is not an even number of hexadecimal digits, and says which.
FormFields readFormFields(std::string_view body, const ScrambleKey& key);

// Every value of a score form, typed, as the game sent it; the fingerprint from f6 to f9 and fc.
struct ScoreForm : Fingerprint {
    std::string userName;
    std::int32_t gameId = 0;
    std::string password;
    std::int32_t score = 0;
    std::int32_t gameTime = 0;
    std::int32_t totalTime = 0;
    std::string scoreAndUser;  // fa, as text
    std::int32_t lengthPlusScore = 0;
    std::int32_t reservedNumber = 0;
    scene::CounterCells checks;
    std::string reservedText1, reservedText2, reservedText3;
};

// Longest value accepted per field (in characters after unscrambling). Generous beside what the
// game sends, small enough that a form can never grow past the body limit's worth of storage.
namespace formlimit {
inline constexpr std::size_t userName = RegistrationRecord::userNameCapacity;
inline constexpr std::size_t password = RegistrationRecord::passwordCapacity;
inline constexpr std::size_t system = 255;
inline constexpr std::size_t machineId = 36;
inline constexpr std::size_t reservedText = RegistrationRecord::reservedTextCapacity;
inline constexpr std::size_t number = 11;  // "-2147483648"
inline constexpr std::size_t body = 16384;
}  // namespace formlimit

struct ScoreFormReading {
    std::optional<ScoreForm> form;
    std::string error;  // why there is no form
};

// A well-formed score form: the nineteen fields, each exactly once and nothing else, numbers as
// plain decimals that fit their type, every text within its limit. Says what is wrong otherwise.
// It does not judge the values (whether fa agrees with f4 and f1, say): that is the server's.
ScoreFormReading readScoreForm(std::string_view body, const ScrambleKey& key);

}  // namespace online
