// Shared pieces of the online tests: a fixed key, and reading a posted form back.
#pragma once

#include <map>
#include <string>

#include "online/score_form.h"
#include "online/score_form_reader.h"

namespace onlinetest {

inline constexpr online::ScrambleKey testKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

// The form's fields by key ("f1" ... "fi"), each value unscrambled with `key` (f2 travels plain).
inline std::map<std::string, std::string> readForm(const std::string& body,
                                                   const online::ScrambleKey& key = testKey) {
    std::map<std::string, std::string> fields;
    for (auto& f : online::readFormFields(body, key).fields) fields[f.name] = f.value;
    return fields;
}

}  // namespace onlinetest
