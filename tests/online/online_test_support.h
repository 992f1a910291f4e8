// Shared pieces of the online tests: a fixed key, and reading a posted form back.
#pragma once

#include <map>
#include <string>

#include "online/score_form.h"
#include "protocol/score_form_reader.h"

namespace onlinetest {

inline constexpr protocol::ScrambleKey testKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

// The form's fields by key ("f1" ... "fi"), each value unscrambled with `key` (f2 travels plain).
inline std::map<std::string, std::string> readForm(const std::string& body,
                                                   const protocol::ScrambleKey& key = testKey) {
    std::map<std::string, std::string> fields;
    for (auto& f : protocol::readFormFields(body, key).fields) fields[f.name] = f.value;
    return fields;
}

}  // namespace onlinetest
