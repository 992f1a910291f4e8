// Lookup in the loaded language and the relabelling of menu bar and buttons.
#include "text/text_table.h"

#include "platform/menu.h"
#include "text/button_labels.h"
#include "text/language_tables.h"
#include "text/menu_template.h"

namespace text {

namespace {

const std::string& missing() {
    static const std::string text(TextTable::missingText);
    return text;
}

}  // namespace

TextTable::~TextTable() {
    shuttingDown_ = true;
    reset();
}

void TextTable::attachWindow(platform::MenuBar* menuBar) {
    if (menuBar == nullptr) return;
    reset();
    menuBar_ = menuBar;
}

void TextTable::setButtonBar(ButtonLabels* buttonBar) { buttonBar_ = buttonBar; }

template <typename Entries>
void TextTable::loadEntries(const Entries& entries) {
    reset();
    // Reserved up front so that no reference handed out by lookup moves while the table fills.
    keys_.reserve(entries.size());
    texts_.reserve(entries.size());
    for (const auto& entry : entries) addEntry(entry.key, entry.text);
    relabelMenu();
    relabelButtons();
    if (menuBar_ != nullptr) menuBar_->redraw();
}

void TextTable::loadEnglish() {
    loadEntries(englishEntries());
    language_ = Language::English;
}

void TextTable::loadSwedish() {
    loadEntries(swedishEntries());
    language_ = Language::Swedish;
}

bool TextTable::load(std::int32_t storedLanguage) {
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
    restoreMenu();
    restoreButtons();
    language_.reset();
    keys_.clear();
    texts_.clear();
    savedMenuTexts_.clear();
    savedButtonCaptions_.clear();
    relabelledButtons_.clear();
}

void TextTable::relabelMenuItem(platform::Menu& menu, int pos, bool topLevel) {
    std::string original = menu.itemText(pos);
    if (original.size() > maxMenuTextLength) original.resize(maxMenuTextLength);
    savedMenuTexts_.push_back(original);
    const bool spacer = topLevel && original == menuSpacerText;
    menu.setItemText(pos, spacer ? std::string_view(menuSpacerText) : std::string_view(lookup(original)));
}

void TextTable::relabelMenu() {
    if (menuBar_ == nullptr) return;
    restoreMenu();
    // The counts are read again on every pass, as the menu is the authority on its own length.
    for (int p = 0; p < menuBar_->itemCount(); ++p) {
        relabelMenuItem(*menuBar_, p, true);
        if (platform::Menu* popup = menuBar_->submenu(p)) {
            for (int q = 0; q < popup->itemCount(); ++q) relabelMenuItem(*popup, q, false);
        }
    }
}

void TextTable::restoreMenu() {
    if (menuBar_ == nullptr || savedMenuTexts_.empty()) return;
    // At shutdown the menu may already be destroyed: only forget the texts.
    if (!shuttingDown_) {
        std::size_t next = 0;
        auto restore = [&](platform::Menu& menu, int pos) {
            if (next < savedMenuTexts_.size()) menu.setItemText(pos, savedMenuTexts_[next++]);
        };
        for (int p = 0; p < menuBar_->itemCount() && next < savedMenuTexts_.size(); ++p) {
            restore(*menuBar_, p);
            if (platform::Menu* popup = menuBar_->submenu(p)) {
                for (int q = 0; q < popup->itemCount(); ++q) restore(*popup, q);
            }
        }
    }
    savedMenuTexts_.clear();
}

void TextTable::relabelButtons() {
    restoreButtons();
    if (buttonBar_ != nullptr) {
        for (int i = 0; i < buttonBar_->count(); ++i) {
            std::string caption = buttonBar_->caption(i);
            // The blank filler button keeps its empty caption.
            if (caption.empty()) continue;
            savedButtonCaptions_.push_back(caption);
            relabelledButtons_.push_back(i);
            buttonBar_->setCaption(i, lookup(savedButtonCaptions_.back()));
        }
    }
    buttonsRelabelled_ = true;
}

void TextTable::restoreButtons() {
    if (!buttonsRelabelled_ || savedButtonCaptions_.empty()) return;
    // At shutdown the buttons may already be destroyed: only forget the captions.
    if (!shuttingDown_ && buttonBar_ != nullptr) {
        for (std::size_t k = 0; k < relabelledButtons_.size(); ++k) {
            if (relabelledButtons_[k] < buttonBar_->count())
                buttonBar_->setCaption(relabelledButtons_[k], savedButtonCaptions_[k]);
        }
    }
    savedButtonCaptions_.clear();
    relabelledButtons_.clear();
    buttonsRelabelled_ = false;
}

}  // namespace text
