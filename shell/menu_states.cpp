// Check marks, greyed items and texts with a value, set where the menu template puts them.
#include "shell/menu_states.h"

#include <algorithm>

#include "platform/menu.h"
#include "text/menu_template.h"

namespace shell {

// Keeps the last value given for each command id, so that setChecked and setEnabled walk the menu
// template only for a new value; the first value for an id always counts as new. setText bypasses
// this memory and compares with the text the item itself shows. All three reach the items through
// forItem, which turns an id into a popup and a position.
bool MenuStates::changed(std::vector<Known>& known, int commandId, bool value) {
    auto it = std::find_if(known.begin(), known.end(),
                           [commandId](const Known& k) { return k.commandId == commandId; });
    if (it != known.end() && it->value == value) return false;
    if (it != known.end())
        it->value = value;
    else
        known.push_back({commandId, value});
    return true;
}

template <typename Apply>
void MenuStates::forItem(int commandId, Apply&& apply) {
    if (!bar_) return;
    // The menu is built from its template, so the template gives every item's place.
    for (std::size_t top = 0; top < text::menu128Template.size(); ++top) {
        const auto& items = text::menu128Template[top].items;
        for (std::size_t pos = 0; pos < items.size(); ++pos) {
            if (items[pos].commandId != commandId) continue;
            // The search goes on after a match, so an id that stands in several places is set at
            // each of them.
            if (platform::Menu* popup = bar_->submenu(static_cast<int>(top)))
                apply(*popup, static_cast<int>(pos));
        }
    }
}

void MenuStates::setChecked(int commandId, bool checked) {
    // The bar is tested before changed() records the value; otherwise a state asked for without a
    // bar would count as shown and be skipped once one is attached.
    if (!bar_ || !changed(checks_, commandId, checked)) return;
    forItem(commandId, [checked](platform::Menu& menu, int pos) { menu.setItemChecked(pos, checked); });
}

void MenuStates::setEnabled(int commandId, bool enabled) {
    if (!bar_ || !changed(enabled_, commandId, enabled)) return;
    forItem(commandId, [enabled](platform::Menu& menu, int pos) { menu.setItemEnabled(pos, enabled); });
}

void MenuStates::setText(int commandId, std::string_view text) {
    forItem(commandId, [text](platform::Menu& menu, int pos) {
        if (menu.itemText(pos) != text) menu.setItemText(pos, text);
    });
}

}  // namespace shell
