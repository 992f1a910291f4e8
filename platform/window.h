// The main window as the shell drives it: menu bar, play area, push buttons and its events.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"

namespace platform {

// One item of the menu the window is created with: a top-level entry with its popup's items, or
// an item of a popup. Texts are Windows-1252 (keys until the text table relabels them).
struct MenuItemLayout {
    std::string text;
    int commandId = 0;                  // sent as a command when chosen; 0 for a top-level entry with a popup
    bool greyed = false;                // shown but cannot be chosen
    std::vector<MenuItemLayout> items;  // the popup's items; empty for a plain item
};

// A rectangle of the client area, in its own pixels.
struct ClientRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ClientRect&) const = default;
};

// A key combination that sends a command while the main window has the keyboard, written as
// "P", "Pause", "F12", "Shift+F12", "Ctrl++", "Escape".
struct ShortcutBinding {
    std::string keys;
    int commandId = 0;
};

struct WindowLayout {
    std::string title;    // Windows-1252; caption and application name
    int clientWidth = 0;  // the client area below the menu bar, in pixels
    int clientHeight = 0;
    std::vector<MenuItemLayout> menu;        // empty: no menu bar
    std::span<const std::uint8_t> icon;      // PNG bytes of the window icon; may be empty
    std::vector<ShortcutBinding> shortcuts;  // sent through WindowEvents::onCommand
};

// A push button, a child of the main window. Owned by the window; valid until it is destroyed.
class ButtonWindow {
public:
    virtual ~ButtonWindow() = default;
    // Shows `text` at once (Windows-1252; a line feed breaks the line of a multi-line button).
    virtual void setText(std::string_view text) = 0;
    // Moves the button to (x, y) of the client area with the given size, and repaints it.
    virtual void move(int x, int y, int width, int height) = 0;
};

enum class MouseAction { Move, LeftDown, LeftUp, RightDown, RightUp };

struct MouseEvent {
    MouseAction action = MouseAction::Move;
    int x = 0, y = 0;       // client coordinates
    bool leftDown = false;  // the buttons held during the event
    bool rightDown = false;
};

// The window procedure: what the window tells its owner. Implemented by shell::AppWindow. Called
// on the main thread from inside Window::pumpMessages, Window::repaint, or the event loop of a
// modal dialog.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // The user closed the window (close box, Alt+F4, the window manager). The window is gone
    // afterwards as far as the game is concerned.
    virtual void onClose() = 0;
    // The program lost the activation to a window that is not its own.
    virtual void onDeactivate() = 0;
    // The window is about to be minimised / is being restored from minimised.
    virtual void onMinimize() = 0;
    virtual void onRestore() = 0;
    // F11 or Alt+Enter: full screen on or off. The maximise button instead sends the command the
    // window was told of with setMaximizeCommand; the window itself is never maximised.
    virtual void onMaximizeRequest() = 0;
    // A menu item (its command id, sender null) or a push button (commandId 0, sender the button).
    virtual void onCommand(int commandId, const ButtonWindow* sender) = 0;
    virtual void onMouse(const MouseEvent& event) = 0;
    // The client area needs painting: the owner calls drawFrame (at most once) before returning.
    virtual void onPaint() = 0;
};

class Window {
public:
    virtual ~Window() = default;

    // Creates and shows the window; events go to `events` from then on (it must outlive the
    // window). False when there is no display: the program runs on without a window. Once only.
    virtual bool create(const WindowLayout& layout, WindowEvents& events) = 0;
    virtual bool exists() const = 0;

    // Handles every pending event and returns; never blocks. Main loop, once per pass. True when
    // it handled anything (which may have been input).
    virtual bool pumpMessages() = 0;

    // Blocks until the window system has something to handle (input, a paint, a timer or a
    // signal of the window's own) or `ms` milliseconds have passed, and leaves it for the next
    // pumpMessages. False at once when the backend cannot wait so; the caller must then not rely
    // on being woken.
    virtual bool waitForEvents(std::uint32_t ms) {
        (void)ms;
        return false;
    }

    // The menu bar made from WindowLayout::menu; null without a window or a menu. Owned by the window.
    virtual MenuBar* menuBar() = 0;

    // A push button at (x, y) of the client area; a multi-line button wraps its text. Owned by the
    // window; null without a window. Buttons never take the keyboard focus.
    virtual ButtonWindow* createButton(std::string_view text, int x, int y, int width, int height,
                                       bool multiLine) = 0;

    // The client area's size in the window's own pixels; in full screen, the size the virtual
    // display mode gives it (the backend enlarges what is drawn and maps the mouse back).
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;

    // Places the window: its frame's top-left corner at (x, y), and its outer size as the game
    // reckons it, a frame of 3 pixels around and 41 above the client area (caption and menu); the
    // client area becomes (width - 6) x (height - 44). Ignored while the display runs in the
    // game's full-screen mode. Never changes the stacking order.
    virtual void place(int x, int y, int width, int height) = 0;

    // The colours of the frame to paint, 0xFFRRGGBB per palette index; kept until the next call.
    virtual void setColourTable(const std::array<std::uint32_t, 256>& colours) = 0;

    // Paints now: onPaint runs before repaint returns. Nothing without a window.
    virtual void repaint() = 0;
    // Paints these parts of the client area now, together: onPaint runs once before it returns,
    // and what drawFrame paints outside the parts may be left out. A window that cannot be seen
    // (minimised, covered) may paint nothing and catch up when it is shown again.
    virtual void repaintParts(std::span<const ClientRect> parts) {
        (void)parts;
        repaint();
    }

    // The caption (Windows-1252).
    virtual void setTitle(std::string_view title) = 0;

    // True while a popup of the menu bar is open (the player is choosing from it).
    virtual bool menuOpen() const = 0;

    // Enlarges the client's content by a whole factor (1 or more) in a window, with sharp pixels;
    // clientWidth/Height and the mouse stay in the content's own pixels. Full screen picks its own
    // factor and keeps this one for when it ends.
    virtual void setScale(int factor) = 0;
    // The largest factor whose window (frame included) fits the screen's available area; 1 when
    // even the content does not fit or the screen is unknown.
    virtual int largestScale() const = 0;

    // The command the maximise button sends instead of maximising; 0 sends none.
    virtual void setMaximizeCommand(int commandId) = 0;

    // Writes the client area as it is on the screen (at its current enlargement) to `path` as a
    // PNG; false, with the reason in `error`, when that fails.
    virtual bool saveClientPicture(const std::string& path, std::string& error) = 0;

    // From inside onPaint only: paints `height` rows of `width` palette indices, rows `pitch`
    // bytes apart, with their top-left corner at (x, y) of the client area, through the colour
    // table. The pixels are only read during the call.
    virtual void drawFrame(const std::uint8_t* pixels, int width, int height, int pitch, int x, int y) = 0;
};

}  // namespace platform
