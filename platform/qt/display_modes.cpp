// Virtual display modes over the main window's full-screen state.
#include "platform/qt/display_modes.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/qt/main_window.h"

namespace platform::qt {

namespace {

// Width, height, bits per pixel and refresh rate; the screen size queries below report this size
// while the window is full screen.
constexpr platform::DisplayMode gameMode{640, 480, 8, 60};

// Only the fields flagged in want.fields are compared, so a request that flags none of them
// matches whatever it is held against.
bool matches(const platform::DisplayMode& want, const platform::DisplayMode& have) {
    using namespace platform;
    if ((want.fields & displayWidth) && want.width != have.width) return false;
    if ((want.fields & displayHeight) && want.height != have.height) return false;
    if ((want.fields & displayBitsPerPixel) && want.bitsPerPixel != have.bitsPerPixel) return false;
    // 0 and 1 ask for the display's default rate.
    if ((want.fields & displayRefresh) && want.refreshRate > 1 && want.refreshRate != have.refreshRate)
        return false;
    return true;
}

}  // namespace

platform::DisplayMode DisplayModes::desktop() const {
    platform::DisplayMode m{1024, 768, 32, 60};
    // Without a primary screen the values above stand.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        m.width = s->geometry().width();
        m.height = s->geometry().height();
        m.bitsPerPixel = s->depth();
        // Rounded because the rate is compared as a whole number: 59.94 Hz becomes 60.
        m.refreshRate = static_cast<int>(std::lround(s->refreshRate()));
    }
    return m;
}

// Any index other than 0 and 1, negative ones included, gives no mode.
std::optional<platform::DisplayMode> DisplayModes::mode(int index) const {
    if (index == 0) return desktop();
    if (index == 1) return gameMode;
    return std::nullopt;
}

bool DisplayModes::change(const platform::DisplayMode& mode) {
    // A request naming only the depth (after a size change) keeps the mode in force.
    if (mode.fields == platform::displayBitsPerPixel)
        return mode.bitsPerPixel == 8 || mode.bitsPerPixel == desktop().bitsPerPixel;
    // The game's mode is tried before the desktop's, so a request that fits both, such as one
    // naming only a refresh rate of 60, goes full screen.
    if (matches(mode, gameMode)) {
        window_.enterFullScreen();
        // enterFullScreen does nothing while there is no window, so success is read from the
        // window's state.
        return window_.inFullScreen();
    }
    if (matches(mode, desktop())) {
        window_.leaveFullScreen();
        return true;
    }
    // A request that fits neither mode leaves the window as it was.
    return false;
}

void DisplayModes::restore() { window_.leaveFullScreen(); }

int DisplayModes::screenWidth() const { return window_.inFullScreen() ? gameMode.width : desktop().width; }

int DisplayModes::screenHeight() const { return window_.inFullScreen() ? gameMode.height : desktop().height; }

}  // namespace platform::qt
