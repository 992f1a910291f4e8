// Reading a posted score form back: the one reader of the score server, kes-tool and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/score_form.h"
#include "protocol/scramble.h"

namespace protocol {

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

struct ScoreFormReading {
    std::optional<ScoreForm> form;
    std::string error;  // why there is no form
};

// A well-formed score form: the nineteen fields, each exactly once and nothing else, numbers as
// plain decimals that fit their type, every text within its limit. Says what is wrong otherwise.
// It does not judge the values (whether fa agrees with f4 and f1, say): that is the server's.
ScoreFormReading readScoreForm(std::string_view body, const ScrambleKey& key);

}  // namespace protocol
