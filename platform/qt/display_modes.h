// The display modes on Qt: the desktop's own and a virtual 640 x 480 x 8 that means full screen.
#pragma once

#include "platform/display_modes.h"

namespace platform::qt {

class MainWindow;

// The desktop's real mode is never changed: switching to the game's mode shows the main window
// full screen, enlarged by a whole factor (MainWindow::enterFullScreen). Main thread only.
class DisplayModes : public platform::DisplayModes {
public:
    explicit DisplayModes(MainWindow& window) : window_(window) {}

    // 0: the desktop (its size, 32 bits, its refresh rate); 1: 640 x 480 x 8 at 60 Hz.
    std::optional<platform::DisplayMode> mode(int index) const override;
    bool change(const platform::DisplayMode& mode) override;
    void restore() override;
    int screenWidth() const override;
    int screenHeight() const override;

private:
    platform::DisplayMode desktop() const;

    MainWindow& window_;
};

}  // namespace platform::qt
