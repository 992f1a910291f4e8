// The built-in English and Swedish texts, in the order the table adds them.
#pragma once

#include <string>
#include <vector>

namespace text {

struct TableEntry {
    std::string key;   // bracketed, as the menu, the buttons and the dialogs carry it
    std::string text;  // Windows-1252 bytes
};

// The entries of one language, built on each call: the publisher's site name and the two web
// addresses come from the build settings. Both languages have the same keys in the same order.
std::vector<TableEntry> englishEntries();
std::vector<TableEntry> swedishEntries();

}  // namespace text
