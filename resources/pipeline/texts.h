// The words painted into the pictures, read from resources/src/pictures/texts.txt.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace resgen {

using PictureTexts = std::map<std::string, std::string>;  // key -> UTF-8 text

// Every key the pictures use must be given, and only those. Nullopt with "line N: what" otherwise.
std::optional<PictureTexts> parsePictureTexts(std::string_view text, std::string& error);

}  // namespace resgen
