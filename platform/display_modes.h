// The display's modes: listing them, switching to the game's full-screen mode and back.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Which fields of a DisplayMode a switch is to apply.
enum DisplayField : std::uint32_t {
    displayBitsPerPixel = 1u << 0,
    displayWidth = 1u << 1,
    displayHeight = 1u << 2,
    displayRefresh = 1u << 3,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;  // Hz; 0 and 1 mean the display's default
    std::uint32_t fields = displayBitsPerPixel | displayWidth | displayHeight | displayRefresh;
    bool operator==(const DisplayMode&) const = default;
};

// Main thread only. Implemented by platform::qt::DisplayModes (whose only mode other than the
// desktop's is a virtual 640 x 480 x 8: switching to it shows the main window full screen, the
// desktop's real mode is never changed) and platform::fake::FakeDisplay.
class DisplayModes {
public:
    virtual ~DisplayModes() = default;

    // The mode with this number, counting from 0 in the order the display lists them; nullopt
    // past the last one.
    virtual std::optional<DisplayMode> mode(int index) const = 0;

    // Switches the display to `mode`, applying only the fields it names; true on success.
    virtual bool change(const DisplayMode& mode) = 0;

    // Puts the desktop's own mode back; nothing when it is in force.
    virtual void restore() = 0;

    // The screen's size in pixels in the mode now in force.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
};

}  // namespace platform
