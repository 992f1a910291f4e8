// Relabelling of menu bar and buttons from the loaded text table.
#include "text/relabeller.h"

#include <string_view>

#include "platform/menu.h"
#include "text/button_labels.h"
#include "text/menu_template.h"
#include "text/text_table.h"

namespace text {

// Swaps the keys on a menu bar, its popups and a set of buttons for texts from a table, and can
// put the keys back. relabel() drives it: it restores first, then walks menu and buttons, saving
// each text before replacing it. Saved menu texts carry no positions, so restoring repeats the
// same walk and counts on the menu keeping its shape, while buttons have their positions saved
// beside their captions.
void Relabeller::attachWindow(platform::MenuBar* menuBar) {
    if (menuBar == nullptr) return;
    restore();
    menuBar_ = menuBar;
}

void Relabeller::setButtonBar(ButtonLabels* buttonBar) {
    buttonBar_ = buttonBar;
    savedButtonCaptions_.clear();
    relabelledButtons_.clear();
    buttonsRelabelled_ = false;
}

void Relabeller::detach() {
    menuBar_ = nullptr;
    savedMenuTexts_.clear();
    setButtonBar(nullptr);
}

void Relabeller::relabel(const TextTable& texts) {
    // The lookups need keys on screen: without this step a second call would look up the previous
    // language's words and get missingText for them.
    restore();
    relabelMenu(texts);
    relabelButtons(texts);
    if (menuBar_ != nullptr) menuBar_->redraw();
}

void Relabeller::restore() {
    restoreMenu();
    restoreButtons();
}

void Relabeller::relabelMenuItem(const TextTable& texts, platform::Menu& menu, int pos, bool topLevel) {
    std::string original = menu.itemText(pos);
    // The cut text is the one saved, looked up and later put back.
    if (original.size() > maxMenuTextLength) original.resize(maxMenuTextLength);
    savedMenuTexts_.push_back(original);
    // The spacer is saved like the other items although it stays unchanged, which keeps the saved
    // texts in step with the walk. A blank inside a popup gets no such exception.
    const bool spacer = topLevel && original == menuSpacerText;
    menu.setItemText(pos,
                     spacer ? std::string_view(menuSpacerText) : std::string_view(texts.lookup(original)));
}

void Relabeller::relabelMenu(const TextTable& texts) {
    if (menuBar_ == nullptr) return;
    // The counts are read again on every pass, as the menu is the authority on its own length.
    for (int p = 0; p < menuBar_->itemCount(); ++p) {
        // A bar item is saved before the items of its popup; restoreMenu() relies on this order.
        relabelMenuItem(texts, *menuBar_, p, true);
        if (platform::Menu* popup = menuBar_->submenu(p)) {
            for (int q = 0; q < popup->itemCount(); ++q) relabelMenuItem(texts, *popup, q, false);
        }
    }
}

void Relabeller::restoreMenu() {
    if (menuBar_ != nullptr && !savedMenuTexts_.empty()) {
        std::size_t next = 0;
        auto put = [&](platform::Menu& menu, int pos) {
            // Takes one saved text per item and does nothing once they run out, as when a popup
            // has grown since.
            if (next < savedMenuTexts_.size()) menu.setItemText(pos, savedMenuTexts_[next++]);
        };
        for (int p = 0; p < menuBar_->itemCount() && next < savedMenuTexts_.size(); ++p) {
            put(*menuBar_, p);
            if (platform::Menu* popup = menuBar_->submenu(p)) {
                for (int q = 0; q < popup->itemCount(); ++q) put(*popup, q);
            }
        }
    }
    savedMenuTexts_.clear();
}

void Relabeller::relabelButtons(const TextTable& texts) {
    if (buttonBar_ != nullptr) {
        for (int i = 0; i < buttonBar_->count(); ++i) {
            std::string caption = buttonBar_->caption(i);
            // The blank filler button keeps its empty caption.
            if (caption.empty()) continue;
            // Both lists grow together, so index k means the same button in each: captions "[a]",
            // "", "[b]" give positions 0 and 2.
            savedButtonCaptions_.push_back(caption);
            relabelledButtons_.push_back(i);
            buttonBar_->setCaption(i, texts.lookup(savedButtonCaptions_.back()));
        }
    }
    buttonsRelabelled_ = true;
}

void Relabeller::restoreButtons() {
    if (buttonBar_ != nullptr) {
        for (std::size_t k = 0; k < relabelledButtons_.size(); ++k) {
            // Positions past the end of a bar that has become shorter are skipped.
            if (relabelledButtons_[k] < buttonBar_->count())
                buttonBar_->setCaption(relabelledButtons_[k], savedButtonCaptions_[k]);
        }
    }
    savedButtonCaptions_.clear();
    relabelledButtons_.clear();
    buttonsRelabelled_ = false;
}

}  // namespace text
