// The texts of the loaded language, looked up by bracketed key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The stored "language" setting. Any other stored value loads no table at all.
enum class Language : std::int32_t { Swedish = 0, English = 1 };

// There is one table for the whole program. Main (window) thread only. A lookup and nothing
// else: it knows no window, so it may be made and destroyed in any order with the window, the
// dialogs and the Relabeller that put its texts on screen.
class TextTable {
public:
    // Empty: no texts. Every lookup yields missingText.
    TextTable() = default;

    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // What every key yields that the loaded table does not hold, or while no table is loaded.
    static constexpr std::string_view missingText = "[translation missing]";

    // Each load empties the table and fills it with the entries of the language. Called at
    // start-up and by the language commands; whoever shows the texts relabels after it.
    void loadEnglish();
    void loadSwedish();

    // Loads the language a stored "language" value names; false, and nothing changes, for any
    // other value.
    bool load(std::int32_t storedLanguage);

    // The language loaded now; none before the first load.
    std::optional<Language> language() const { return language_; }

    // The text paired with `key` (exact, case-sensitive, whole string), or missingText. The
    // reference is the table's own text and stays valid until the next reset(), that is the next
    // load or the destructor.
    const std::string& lookup(std::string_view key) const;

    // Appends a copy of the pair. Keys are meant to be unique; the first of equal keys wins.
    void addEntry(std::string_view key, std::string_view text);

    // Empties the texts; no language is loaded afterwards.
    void reset();

    // The loaded pairs, in the order they were added.
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    template <typename Entries>
    void loadEntries(const Entries& entries);

    std::vector<std::string> keys_;
    std::vector<std::string> texts_;
    std::optional<Language> language_;
};

}  // namespace text
