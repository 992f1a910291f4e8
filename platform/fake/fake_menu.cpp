// In-memory menu tree for tests.
#include "platform/fake/fake_menu.h"

namespace platform::fake {

// Positions follow the order of adding, from 0. Adding may move the stored items, so a reference
// from item() does not outlive the next add.
void FakeMenu::addItem(std::string text, std::uint16_t commandId, bool greyed) {
    items_.push_back(Item{std::move(text), commandId, greyed, false, false, nullptr});
}

FakeMenu& FakeMenu::addPopup(std::string text) {
    items_.push_back(Item{std::move(text), 0, false, false, false, std::make_unique<FakeMenu>()});
    // The submenu is a heap object of its own, so this reference stays good when items_ grows.
    return *items_.back().submenu;
}

std::string FakeMenu::itemText(int pos) const {
    return inRange(pos) ? items_[static_cast<std::size_t>(pos)].text : std::string();
}

bool FakeMenu::setItemText(int pos, std::string_view text) {
    if (!inRange(pos)) return false;
    items_[static_cast<std::size_t>(pos)].text.assign(text);
    // Counts each write that finds its item, even when the text is unchanged.
    ++setTextCount_;
    return true;
}

bool FakeMenu::setItemChecked(int pos, bool checked) {
    if (!inRange(pos)) return false;
    Item& item = items_[static_cast<std::size_t>(pos)];
    // Stays set after unchecking, which tells an unchecked item from one never given a check
    // state.
    item.checkable = true;
    item.checked = checked;
    return true;
}

bool FakeMenu::setItemEnabled(int pos, bool enabled) {
    if (!inRange(pos)) return false;
    items_[static_cast<std::size_t>(pos)].greyed = !enabled;
    return true;
}

Menu* FakeMenu::submenu(int pos) {
    // Null means either a position out of range or an item without a popup.
    return inRange(pos) ? items_[static_cast<std::size_t>(pos)].submenu.get() : nullptr;
}

const Menu* FakeMenu::submenu(int pos) const {
    return inRange(pos) ? items_[static_cast<std::size_t>(pos)].submenu.get() : nullptr;
}

std::vector<std::string> FakeMenu::walkTexts() const {
    std::vector<std::string> texts;
    for (const Item& item : items_) {
        texts.push_back(item.text);
        // Goes one level down: File holding New, then Help, gives File, New, Help.
        if (item.submenu)
            for (const Item& sub : item.submenu->items_) texts.push_back(sub.text);
    }
    return texts;
}

}  // namespace platform::fake
