// The column of push buttons beside the play area: layout, windows, clicks and captions.
#pragma once

#include <vector>

#include "scene/element_list.h"
#include "shell/push_button.h"
#include "text/button_labels.h"

namespace shell {

// Holds its buttons in order (the list owns them by reference count) and offers them to the text
// table for relabelling. Lives inside the AppWindow. Main thread only.
class ButtonBar : public scene::ElementList, public text::ButtonLabels {
public:
    ButtonBar() = default;

    // Where the column starts and how wide every button is. Buttons added before are ignored.
    void layout(int x, int y, int width);
    bool laidOut() const { return laidOut_; }

    // Takes a heap-allocated button (the list takes it over; a button added before layout() is
    // deleted at once), sizes it to the bar's width and `height` and puts it below the last one.
    void addButton(PushButton* button, int height);

    // Creates every button's window, in order. Called once the main window exists.
    void createWindows(platform::Window& parent);

    // The command of the button whose window sent a click; 0 when none of them did.
    int commandFor(const platform::ButtonWindow* sender) const;

    // Moves every button's window to its place offset by (dx, dy): the play area moved.
    void moveAll(int dx, int dy);

    // The width the main window reserves beside the play area.
    int barWidth() const { return buttonWidth_ + 2; }

    PushButton& button(int i) { return *buttons_.at(static_cast<std::size_t>(i)); }

    // text::ButtonLabels
    int count() const override { return static_cast<int>(buttons_.size()); }
    std::string caption(int i) const override;
    void setCaption(int i, std::string_view text) override;

private:
    bool laidOut_ = false;
    int buttonWidth_ = 0;
    int nextX_ = 0;
    int nextY_ = 0;
    // The same buttons as the list, in bar order, for indexed access; the list owns them.
    std::vector<PushButton*> buttons_;
};

}  // namespace shell
