// A display whose modes and whose willingness to switch a test decides.
#pragma once

#include <vector>

#include "platform/display_modes.h"

namespace platform::fake {

class FakeDisplay : public DisplayModes {
public:
    // The desktop at width x height, 32 bits, 60 Hz, and the game's 640 x 480 x 8 at 60 Hz.
    FakeDisplay(int desktopWidth = 1024, int desktopHeight = 768);

    std::optional<DisplayMode> mode(int index) const override;
    // Succeeds while switching works and the named fields ask for one of the listed modes.
    bool change(const DisplayMode& mode) override;
    void restore() override;
    int screenWidth() const override { return current_.width; }
    int screenHeight() const override { return current_.height; }

    void setModes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
    void setSwitchWorks(bool works) { works_ = works; }
    bool inGameMode() const { return inGameMode_; }
    int changeAttempts() const { return attempts_; }
    int successfulChanges() const { return successes_; }
    int restores() const { return restores_; }

private:
    DisplayMode desktop_;
    DisplayMode current_;
    std::vector<DisplayMode> modes_;
    bool works_ = true;
    bool inGameMode_ = false;
    int attempts_ = 0, successes_ = 0, restores_ = 0;
};

}  // namespace platform::fake
