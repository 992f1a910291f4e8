// The push button's caption rule and its child window.
#include "shell/push_button.h"

#include "platform/window.h"

namespace shell {

// Holds a button's caption, place and size before it has a window and hands them over in
// createWindow; afterwards a new caption reaches the window at once, while a new position or size
// waits for moveWindowBy.
PushButton::PushButton(std::string_view caption, int commandId) : commandId_(commandId) {
    setCaption(caption);
    setPositionXY(0, 0);
    setSize(100, 30);
}

void PushButton::setCaption(std::string_view text) {
    caption_ = text.size() > maxCaptionLength ? std::string(tooLongCaption) : std::string(text);
    if (window_) window_->setText(caption_);
}

void PushButton::setSize(int width, int height) {
    width_ = width;
    height_ = height;
    // A height of 45 is still single-line; 46 is not.
    multiline_ = height > 45;
}

void PushButton::createWindow(platform::Window& parent) {
    bool multi = multiline_ || caption_.find('\n') != std::string::npos;
    window_ = parent.createButton(caption_, x(), y(), width_, height_, multi);
}

void PushButton::moveWindowBy(int dx, int dy) {
    if (window_) window_->move(x() + dx, y() + dy, width_, height_);
}

}  // namespace shell
