// The menu's items as Qt actions.
#include "platform/qt/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/cp1252.h"
#include "platform/qt/main_window.h"

namespace platform::qt {

namespace {

// A menu text for Qt: a literal '&' doubled, so that it shows instead of marking a mnemonic.
QString menuText(std::string_view text) {
    return fromCp1252(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

MenuBar::MenuBar(QWidget* widget, const std::vector<platform::MenuItemLayout>& items, MainWindow& owner,
                 bool topLevel)
    : widget_(widget), topLevel_(topLevel) {
    for (const auto& entry : items) {
        Item item;
        item.text = entry.text;
        QString text = menuText(entry.text);
        // Only the bar nests: an entry inside a popup becomes a plain action even if it has items
        // of its own, so the recursion stops after one level.
        if (!entry.items.empty() && topLevel) {
            auto* bar = static_cast<QMenuBar*>(widget);
            QMenu* menu = bar->addMenu(text);
            item.action = menu->menuAction();
            item.popup = std::make_unique<MenuBar>(menu, entry.items, owner, false);
        } else {
            item.action = topLevel ? static_cast<QMenuBar*>(widget)->addAction(text)
                                   : static_cast<QMenu*>(widget)->addAction(text);
            // Copied out because the lambda runs long after the loop's entry has gone out of
            // reach.
            int id = entry.commandId;
            QObject::connect(item.action, &QAction::triggered, widget,
                             [&owner, id] { owner.command(id, nullptr); });
        }
        item.action->setEnabled(!entry.greyed);
        items_.push_back(std::move(item));
    }
    // Letters can be handed out only once every title is in the list, so the texts set above are
    // replaced here.
    showTexts();
}

std::string MenuBar::itemText(int pos) const {
    return valid(pos) ? items_[static_cast<std::size_t>(pos)].text : std::string();
}

bool MenuBar::setItemText(int pos, std::string_view text) {
    if (!valid(pos)) return false;
    Item& item = items_[static_cast<std::size_t>(pos)];
    // The text is kept as given, without doubled or added '&', so itemText() returns what was set.
    item.text = std::string(text);
    // A new title can take or free a letter that later titles depend on, so all are worked out
    // again.
    showTexts();
    return true;
}

bool MenuBar::setItemChecked(int pos, bool checked) {
    if (!valid(pos)) return false;
    QAction* action = items_[static_cast<std::size_t>(pos)].action;
    // Qt ignores setChecked() on an action that is not checkable.
    action->setCheckable(true);
    action->setChecked(checked);
    return true;
}

bool MenuBar::setItemEnabled(int pos, bool enabled) {
    if (!valid(pos)) return false;
    items_[static_cast<std::size_t>(pos)].action->setEnabled(enabled);
    return true;
}

platform::Menu* MenuBar::submenu(int pos) {
    // Null for a position out of range and for an item that runs a command instead of opening a
    // popup.
    return valid(pos) ? items_[static_cast<std::size_t>(pos)].popup.get() : nullptr;
}

const platform::Menu* MenuBar::submenu(int pos) const {
    return valid(pos) ? items_[static_cast<std::size_t>(pos)].popup.get() : nullptr;
}

void MenuBar::redraw() { widget_->update(); }

void MenuBar::showTexts() {
    QString used;
    for (Item& item : items_) {
        QString text = menuText(item.text);
        if (topLevel_) {
            // "File" then "Fit" become "&File" and "F&it", as f is taken by then. A title with no
            // free letter gets no mark.
            for (qsizetype i = 0; i < text.size(); ++i) {
                QChar c = text[i].toLower();
                if (!c.isLetter() || used.contains(c)) continue;
                used.append(c);
                text.insert(i, QLatin1Char('&'));
                break;
            }
        }
        item.action->setText(text);
    }
}

}  // namespace platform::qt
