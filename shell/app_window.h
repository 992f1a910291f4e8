// The main window: the frame-buffer Image the scene draws into, its presentation through the
// palette, the pending command, the quit flag and the full-screen state machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_modes.h"
#include "platform/window.h"
#include "scene/frame_buffer.h"
#include "scene/palette.h"
#include "shell/button_bar.h"

namespace game {
class MouseInput;
}
namespace platform {
class ResourceSource;
}

namespace shell {

// One exists; the main loop creates it and hands it to the game as the frame buffer once it has a
// window. It is the window procedure of its platform::Window. Main thread only.
class AppWindow : public scene::FrameBuffer, public platform::WindowEvents {
public:
    // Nothing is owned; all must outlive this object. The display's modes are listed now. The
    // resources give the window its icon; without them it has none.
    AppWindow(platform::Window& window, platform::DisplayModes& display, std::string title,
              const platform::ResourceSource* resources = nullptr);
    ~AppWindow() override;

    // Menu 128 is the game's menu bar; any other id means none. Ignored once the window exists.
    void setMenu(int resourceId);
    // The play area's size; default 320 x 256. Ignored once the window exists.
    void setImageSize(int width, int height);
    // The pointer device the window feeds from mouse events; may be null.
    void setPointer(game::MouseInput* mouse) { mouse_ = mouse; }
    // The key combinations that send commands. Ignored once the window exists.
    void setShortcuts(std::vector<platform::ShortcutBinding> shortcuts) { shortcuts_ = std::move(shortcuts); }

    // Creates and shows the window with its menu, buttons and icon (ICON 341 of the resources);
    // nothing when it exists. False when no window could be made.
    bool create();
    bool exists() const { return window_.exists(); }

    bool pumpMessages() { return window_.pumpMessages(); }
    // The last command from the menu or a button since the previous call, then 0.
    int takeCommand();
    // Leaves full screen and sets the quit flag.
    void requestQuit();
    bool quitRequested() const { return quitRequested_; }
    void leaveFullScreen();

    // scene::FrameBuffer: the palette for the next presentation; null asks for the own palette.
    void setPalette(const scene::Palette* palette) override;

    // Once per main-loop pass and by dialogs being moved: the full-screen step, the palette
    // reselection when the requested palette (or its colours) changed, then, unless the quit flag
    // is set, a synchronous paint of what changed since the last presentation: the whole frame
    // after a reselection or a move, rectangles around the changed pixels otherwise, nothing
    // for an unchanged frame (not even a compare when nothing was drawn into it since). Nothing
    // while there is no window.
    void present();

    ButtonBar& buttonBar() { return bar_; }
    platform::MenuBar* menuBar() { return window_.menuBar(); }
    platform::Window& nativeWindow() { return window_; }

    // State, for the main loop and tests.
    bool fullScreenWanted() const { return fullScreenWanted_; }
    bool fullScreenActive() const { return fullScreenActive_; }
    bool paletteDirty() const { return paletteDirty_; }
    int imageOriginX() const { return originX_; }
    int imageOriginY() const { return originY_; }
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }
    // How many times present() reselected a palette and rebuilt the frame buffer.
    int reselections() const { return reselections_; }
    // How many presentations painted anything.
    int paints() const { return paints_; }
    const scene::Palette& ownPalette() const { return ownPalette_; }
    // The palette the last presentation showed the frame through; null before the first.
    const scene::Palette* presentedPalette() const { return current_; }
    // Whether the program lost the activation (or was minimised) since the last call.
    bool takeDeactivation() {
        bool lost = deactivated_;
        deactivated_ = false;
        return lost;
    }

    // platform::WindowEvents: the window procedure.
    void onClose() override;
    void onDeactivate() override;
    void onMinimize() override;
    void onRestore() override;
    void onMaximizeRequest() override;
    void onCommand(int commandId, const platform::ButtonWindow* sender) override;
    void onMouse(const platform::MouseEvent& event) override;
    void onPaint() override;

private:
    void fullScreenStep();
    bool switchDisplay(int width, int height, int bitsPerPixel);
    void rebuildFrameBuffer();
    // Where onPaint puts the frame for the window's present client size.
    std::pair<int, int> frameOrigin() const;
    // Compares the frame with the one last painted and takes it as painted; false when nothing
    // changed, else parts_ holds every change (in frame pixels): a few rectangles, each round
    // changed rows that lie close together.
    bool takeChanges();

    platform::Window& window_;
    platform::DisplayModes& display_;
    std::string title_;
    const platform::ResourceSource* resources_;
    ButtonBar bar_;
    game::MouseInput* mouse_ = nullptr;
    std::vector<platform::ShortcutBinding> shortcuts_;
    bool deactivated_ = false;

    bool paletteDirty_ = false;
    bool fullScreenWanted_ = false;
    bool fullScreenActive_ = false;
    bool fullScreenBeforeMinimize_ = false;
    std::uint16_t pendingCommand_ = 0;
    bool quitRequested_ = false;

    int menuId_ = 0;
    int imageWidth_ = 320;
    int imageHeight_ = 256;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int originX_ = 0;
    int originY_ = 0;

    scene::Palette ownPalette_;
    const scene::Palette* current_ = nullptr;
    std::uint32_t currentVersion_ = 0;
    const scene::Palette* requested_ = nullptr;
    int reselections_ = 0;
    // The frame buffer's pixels: owned here, borrowed by the Image.
    std::vector<std::uint8_t> pixels_;
    // The frame as last painted, to find what the next one changes; empty: paint it whole.
    std::vector<std::uint8_t> painted_;
    std::vector<platform::ClientRect> parts_;
    // writes() when painted_ was last brought up to date.
    std::uint32_t paintedWrites_ = 0;
    int paints_ = 0;

    int desktopWidth_ = 0;
    int desktopHeight_ = 0;
    std::vector<platform::DisplayMode> displayModes_;
};

// The menu bar of menu 128 as the window is created with it: keys as texts, command ids, the
// greyed spacer.
std::vector<platform::MenuItemLayout> menu128();

}  // namespace shell
