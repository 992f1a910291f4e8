// One push button of the column beside the play area: its caption, its command and its window.
#pragma once

#include <string>
#include <string_view>

#include "scene/scene_element.h"

namespace platform {
class ButtonWindow;
class Window;
}  // namespace platform

namespace shell {

// A scene element only so that the button bar (an element list) can hold it; it is never put into
// the scene and its per-tick phases do nothing. Its position is the element's integer position,
// in play-area-relative client coordinates. Main thread only.
class PushButton : public scene::SceneElement {
public:
    // Size 100 x 30 at (0, 0) until the bar lays it out; no window yet.
    PushButton(std::string_view caption, int commandId);

    // Captions of 50 characters or more show "caption to long" instead. Updates the window's text
    // at once when it exists.
    void setCaption(std::string_view text);
    const std::string& caption() const { return caption_; }

    int commandId() const { return commandId_; }
    platform::ButtonWindow* window() const { return window_; }

    // multiline := height > 45.
    void setSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool multiline() const { return multiline_; }

    // Creates the child window in `parent` at the button's position; multi-line when the caption
    // holds a line feed or the button is tall. Called by the bar when the main window is created.
    void createWindow(platform::Window& parent);

    // Moves the window to the button's place offset by (dx, dy); nothing without a window. (Named
    // apart from SceneElement::moveBy, which moves the element's own position.)
    void moveWindowBy(int dx, int dy);

    static constexpr std::size_t maxCaptionLength = 49;
    static constexpr std::string_view tooLongCaption = "caption to long";

private:
    std::string caption_;
    int commandId_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool multiline_ = false;
    platform::ButtonWindow* window_ = nullptr;
};

}  // namespace shell
