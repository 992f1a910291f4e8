// The menu items that show a state: check marks, greyed items and texts that carry a value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Menu;
class MenuBar;
}  // namespace platform

namespace shell {

// Finds items by command id through the menu template's places. Each state is set on the menu
// only when it changes, so the loop can ask for all of them every pass. Main thread only.
class MenuStates {
public:
    // The menu bar the states go to; null (a window without menu) makes every call do nothing.
    void attach(platform::MenuBar* bar) { bar_ = bar; }

    void setChecked(int commandId, bool checked);
    void setEnabled(int commandId, bool enabled);
    // The item's whole text. Set again whenever the menu shows another one, since a language
    // load gives every item its plain label back.
    void setText(int commandId, std::string_view text);

private:
    struct Known {
        int commandId;
        bool value;
    };
    bool changed(std::vector<Known>& known, int commandId, bool value);
    template <typename Apply>
    void forItem(int commandId, Apply&& apply);

    platform::MenuBar* bar_ = nullptr;
    std::vector<Known> checks_;
    std::vector<Known> enabled_;
};

}  // namespace shell
