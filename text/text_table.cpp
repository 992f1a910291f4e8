// Lookup in the loaded language.
#include "text/text_table.h"

#include "text/language_tables.h"

namespace text {

namespace {

// Keeps the loaded language as two parallel vectors, where index i pairs a key with its text. A
// load resets both, refills them and then records the language; lookup() scans from the front and
// falls back to one static string, so it can return a reference even on a miss.
const std::string& missing() {
    static const std::string text(TextTable::missingText);
    return text;
}

}  // namespace

template <typename Entries>
void TextTable::loadEntries(const Entries& entries) {
    reset();
    // Reserved up front so that no reference handed out by lookup moves while the table fills.
    keys_.reserve(entries.size());
    texts_.reserve(entries.size());
    for (const auto& entry : entries) addEntry(entry.key, entry.text);
}

void TextTable::loadEnglish() {
    loadEntries(englishEntries());
    // Set after loadEntries(), whose reset() would clear it again.
    language_ = Language::English;
}

void TextTable::loadSwedish() {
    loadEntries(swedishEntries());
    language_ = Language::Swedish;
}

bool TextTable::load(std::int32_t storedLanguage) {
    // A value such as 7 matches neither case and reaches the return below with the table
    // untouched.
    switch (static_cast<Language>(storedLanguage)) {
    case Language::Swedish: loadSwedish(); return true;
    case Language::English: loadEnglish(); return true;
    }
    return false;
}

const std::string& TextTable::lookup(std::string_view key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return texts_[i];
    return missing();
}

void TextTable::addEntry(std::string_view key, std::string_view text) {
    keys_.emplace_back(key);
    texts_.emplace_back(text);
}

void TextTable::reset() {
    language_.reset();
    keys_.clear();
    texts_.clear();
}

}  // namespace text
