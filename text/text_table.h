// The texts of the loaded language, looked up by bracketed key, and the relabelling of the main
// window's menu bar and push buttons whenever a language is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Menu;
class MenuBar;
}  // namespace platform

namespace text {

class ButtonLabels;

// The stored "language" setting. Any other stored value loads no table at all.
enum class Language : std::int32_t { Swedish = 0, English = 1 };

// There is one table for the whole program. Main (window) thread only. The table never owns the
// menu bar or the buttons it relabels.
class TextTable {
public:
    // Empty: no texts, no menu bar, no buttons. Every lookup yields missingText.
    TextTable() = default;
    // Marks the table as shutting down and empties it without touching the menu bar or the
    // buttons, which may already be gone at that point.
    virtual ~TextTable();

    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // What every key yields that the loaded table does not hold, or while no table is loaded.
    static constexpr std::string_view missingText = "[translation missing]";

    // Called by start-up once the main window exists, with the window's menu bar or null for a
    // window without menu. With a menu bar: reset() (putting any earlier menu's keys back), then
    // relabel that menu from the next load on. With null: nothing changes.
    void attachWindow(platform::MenuBar* menuBar);

    // Called by start-up before the first load: the buttons whose captions the loads relabel.
    // Null means no buttons.
    void setButtonBar(ButtonLabels* buttonBar);

    // Each load, in this order: reset(), the entries of the language, relabelMenu(),
    // relabelButtons(), and a redraw of the menu bar. Called at start-up and by the language
    // commands.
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

    // restoreMenu(), restoreButtons(), then empties the texts and both saved lists.
    void reset();

    // Translate the menu bar and its popups (two levels), saving the texts they had: items whose
    // text is not a key show missingText, except the top-level spacer " ", which stays as it is.
    // No-op without a menu bar.
    void relabelMenu();
    // Puts the saved texts back in walk order and forgets them.
    void restoreMenu();
    // Translates every button with a non-empty caption, saving the caption it had.
    void relabelButtons();
    // Gives the relabelled buttons their saved captions back and forgets them.
    void restoreButtons();

    // The loaded pairs, in the order they were added.
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& texts() const { return texts_; }
    // What relabelling saved: menu texts in walk order, button captions in bar order.
    const std::vector<std::string>& savedMenuTexts() const { return savedMenuTexts_; }
    const std::vector<std::string>& savedButtonCaptions() const { return savedButtonCaptions_; }
    bool buttonsRelabelled() const { return buttonsRelabelled_; }

    // The menu relabelling keeps at most this many bytes of an item's text, as the menu's text
    // buffer did.
    static constexpr std::size_t maxMenuTextLength = 199;

private:
    template <typename Entries>
    void loadEntries(const Entries& entries);
    void relabelMenuItem(platform::Menu& menu, int pos, bool topLevel);

    std::vector<std::string> keys_;
    std::vector<std::string> texts_;
    std::vector<std::string> savedMenuTexts_;
    std::vector<std::string> savedButtonCaptions_;
    // The bar positions of the buttons relabelButtons changed, so that exactly those get their
    // captions back.
    std::vector<int> relabelledButtons_;
    platform::MenuBar* menuBar_ = nullptr;
    ButtonLabels* buttonBar_ = nullptr;
    bool buttonsRelabelled_ = false;
    bool shuttingDown_ = false;
    std::optional<Language> language_;
};

}  // namespace text
