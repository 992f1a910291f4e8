// Conversion between the game's Windows-1252 texts and Qt's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform::qt {

// Every byte has a character; the five bytes Windows-1252 leaves undefined become U+FFFD.
QString fromCp1252(std::string_view bytes);

// Characters without a Windows-1252 byte become '?'.
std::string toCp1252(const QString& text);

}  // namespace platform::qt
