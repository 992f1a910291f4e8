// The menu bar of the Qt main window and its popups, as the platform's menu.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"
#include "platform/window.h"

class QAction;
class QWidget;

namespace platform::qt {

class MainWindow;

// One level of the menu: the bar (a QMenuBar) or one of its popups (a QMenu). Only the top level
// has a popup per item. Its items run their command through the owner. Main thread only; the
// widget and the owner must outlive it.
class MenuBar : public platform::MenuBar {
public:
    MenuBar(QWidget* widget, const std::vector<platform::MenuItemLayout>& items, MainWindow& owner,
            bool topLevel);

    int itemCount() const override { return static_cast<int>(items_.size()); }
    std::string itemText(int pos) const override;
    bool setItemText(int pos, std::string_view text) override;
    bool setItemChecked(int pos, bool checked) override;
    bool setItemEnabled(int pos, bool enabled) override;
    platform::Menu* submenu(int pos) override;
    const platform::Menu* submenu(int pos) const override;
    void redraw() override;

private:
    struct Item {
        QAction* action = nullptr;
        std::string text;
        std::unique_ptr<MenuBar> popup;
    };

    bool valid(int pos) const { return pos >= 0 && pos < itemCount(); }
    // The menu bar's titles open with Alt and a letter: the first letter of each title that no
    // title before it uses, so that every language gets its own keys.
    void showTexts();

    QWidget* widget_;
    bool topLevel_ = false;
    std::vector<Item> items_;
};

}  // namespace platform::qt
