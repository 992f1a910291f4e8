// The main window's menu bar and its submenus, as seen by the code that rewrites their texts.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// One level of a menu: the menu bar itself or one of its popups. Items are addressed by their
// position from 0. Texts are Windows-1252 bytes; the backend converts at its own boundary.
// Main (window) thread only. The menu owns its submenus; pointers handed out stay valid for the
// lifetime of the menu bar they belong to.
class Menu {
public:
    virtual ~Menu() = default;

    // The number of items now, separators included.
    virtual int itemCount() const = 0;

    // The text of the item at `pos`, as it is shown (before any accelerator processing); empty when
    // `pos` is out of range. Callers that keep a bounded copy cut it themselves.
    virtual std::string itemText(int pos) const = 0;

    // Replaces the text of the item at `pos` and nothing else: the command id, the submenu and the
    // state (greyed, checked) stay as they were. False, and no change, when `pos` is out of range.
    // The change may not be visible until the menu bar's redraw().
    virtual bool setItemText(int pos, std::string_view text) = 0;

    // Shows or clears a check mark on the item at `pos` (making it an item that holds a state).
    // False, and no change, when `pos` is out of range.
    virtual bool setItemChecked(int pos, bool checked) = 0;

    // Greys the item at `pos` (it cannot be chosen) or makes it choosable again. False, and no
    // change, when `pos` is out of range.
    virtual bool setItemEnabled(int pos, bool enabled) = 0;

    // The popup opened by the item at `pos`; null when the item has none or `pos` is out of range.
    // Owned by this menu.
    virtual Menu* submenu(int pos) = 0;
    virtual const Menu* submenu(int pos) const = 0;
};

// The menu bar of the main window (its top level). Owned by the window.
class MenuBar : public Menu {
public:
    // Shows the current texts of the top-level items. Called by the text table after it has
    // relabelled the menu; cheap when nothing changed.
    virtual void redraw() = 0;
};

}  // namespace platform
