// Shared pieces of the online tests: a fixed key, and reading a posted form back.
#pragma once

#include <map>
#include <string>

#include "online/score_form.h"

namespace onlinetest {

inline constexpr online::ScrambleKey testKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

// The form's fields by key ("f1" ... "fi"), each value unscrambled with `key` (f2 travels plain).
// Written independently of the encoder: split at "&", split at "=", hex-decode, XOR.
inline std::map<std::string, std::string> readForm(const std::string& body,
                                                   const online::ScrambleKey& key = testKey) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string part = body.substr(start, end - start);
        std::size_t eq = part.find('=');
        std::string name = part.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
        if (name != "f2") {
            std::string plain;
            for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
                int byte = std::stoi(value.substr(i, 2), nullptr, 16);
                plain.push_back(static_cast<char>(byte ^ key[(i / 2) % 8]));
            }
            value = plain;
        }
        fields[name] = value;
        start = end + 1;
    }
    return fields;
}

}  // namespace onlinetest
