// The language the desktop's locale asks for, used while the player has stored no choice.
#pragma once

#include <cstdint>
#include <string_view>

namespace text {

// The "language" value (0 Swedish, 1 English) for the locale variables as the C library reads
// them: the first that is set and not empty of LC_ALL, LC_MESSAGES and LANG decides; one
// beginning with "sv" is Swedish, anything else (or none at all) English.
std::int32_t languageForLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);

}  // namespace text
