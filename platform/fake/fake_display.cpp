// The scriptable display for tests of the full-screen state machine.
#include "platform/fake/fake_display.h"

namespace platform::fake {

// Holds a list of modes and the one in force. A switch takes the first listed mode that agrees
// with the wanted fields, and each call is counted for the tests, failed ones too.
FakeDisplay::FakeDisplay(int desktopWidth, int desktopHeight)
    : desktop_{desktopWidth, desktopHeight, 32, 60}, current_(desktop_) {
    modes_ = {desktop_, DisplayMode{640, 480, 8, 60}};
}

std::optional<DisplayMode> FakeDisplay::mode(int index) const {
    if (index < 0 || index >= static_cast<int>(modes_.size())) return std::nullopt;
    return modes_[static_cast<std::size_t>(index)];
}

bool FakeDisplay::change(const DisplayMode& wanted) {
    ++attempts_;
    if (!works_) return false;
    for (const auto& m : modes_) {
        // Fields missing from the mask are not compared: with only displayWidth set and 640
        // wanted, the 640 x 480 x 8 mode matches whatever height was given.
        if ((wanted.fields & displayWidth) && m.width != wanted.width) continue;
        if ((wanted.fields & displayHeight) && m.height != wanted.height) continue;
        if ((wanted.fields & displayBitsPerPixel) && m.bitsPerPixel != wanted.bitsPerPixel) continue;
        if ((wanted.fields & displayRefresh) && m.refreshRate != wanted.refreshRate) continue;
        current_ = m;
        inGameMode_ = !(m == desktop_);
        ++successes_;
        return true;
    }
    return false;
}

void FakeDisplay::restore() {
    ++restores_;
    current_ = desktop_;
    inGameMode_ = false;
}

}  // namespace platform::fake
