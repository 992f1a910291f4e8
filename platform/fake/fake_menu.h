// A menu tree in memory for tests: texts, command ids, greyed state and submenus, as a window's
// menu bar would hold them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/menu.h"

namespace platform::fake {

class FakeMenu : public MenuBar {
public:
    struct Item {
        std::string text;
        std::uint16_t commandId = 0;
        bool greyed = false;
        bool checkable = false;
        bool checked = false;
        std::unique_ptr<FakeMenu> submenu;
    };

    // Builders used by tests: a plain item, or a popup whose items the test then adds to the
    // returned menu (owned by this one).
    void addItem(std::string text, std::uint16_t commandId, bool greyed = false);
    FakeMenu& addPopup(std::string text);

    int itemCount() const override { return static_cast<int>(items_.size()); }
    std::string itemText(int pos) const override;
    bool setItemText(int pos, std::string_view text) override;
    bool setItemChecked(int pos, bool checked) override;
    bool setItemEnabled(int pos, bool enabled) override;
    Menu* submenu(int pos) override;
    const Menu* submenu(int pos) const override;
    void redraw() override { ++redrawCount_; }

    // Inspection; `pos` must be in range.
    const Item& item(int pos) const { return items_.at(static_cast<std::size_t>(pos)); }
    FakeMenu* popup(int pos) const { return items_.at(static_cast<std::size_t>(pos)).submenu.get(); }
    int redrawCount() const { return redrawCount_; }
    int setTextCount() const { return setTextCount_; }

    // Every text of the tree in walk order: each top-level item, then its popup's items.
    std::vector<std::string> walkTexts() const;

private:
    bool inRange(int pos) const { return pos >= 0 && pos < itemCount(); }

    std::vector<Item> items_;
    int redrawCount_ = 0;
    int setTextCount_ = 0;
};

}  // namespace platform::fake
