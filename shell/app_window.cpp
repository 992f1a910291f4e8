// The main window's presentation, full-screen state machine and window procedure.
#include "shell/app_window.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "game/input_devices.h"
#include "platform/resources.h"
#include "shell/argb_table.h"
#include "text/menu_template.h"

namespace shell {

namespace {

// The frame the game's layout was made for: 3 pixels around, 41 above the client area.
constexpr int frameWidth = 6;
constexpr int frameHeight = 44;
constexpr int iconId = 341;
// Changed rows at most this far apart are painted as one part: a part of its own costs more than
// the unchanged rows between. Changes scattered wider still make at most maxParts parts.
constexpr int partGap = 16;
constexpr std::size_t maxParts = 8;

}  // namespace

std::vector<platform::MenuItemLayout> menu128() {
    std::vector<platform::MenuItemLayout> bar;
    for (const auto& top : text::menu128Template) {
        platform::MenuItemLayout item{std::string(top.text), top.commandId, top.greyed, {}};
        for (const auto& sub : top.items)
            item.items.push_back({std::string(sub.key), sub.commandId, false, {}});
        bar.push_back(std::move(item));
    }
    return bar;
}

AppWindow::AppWindow(platform::Window& window, platform::DisplayModes& display, std::string title,
                     const platform::ResourceSource* resources)
    : window_(window), display_(display), title_(std::move(title)), resources_(resources) {
    setPalette(&ownPalette_);
    desktopWidth_ = display_.screenWidth();
    desktopHeight_ = display_.screenHeight();
    for (int i = 0;; ++i) {
        auto mode = display_.mode(i);
        if (!mode) break;
        displayModes_.push_back(*mode);
    }
}

AppWindow::~AppWindow() = default;

void AppWindow::setMenu(int resourceId) {
    if (!window_.exists()) menuId_ = resourceId;
}

void AppWindow::setImageSize(int width, int height) {
    if (window_.exists()) return;
    imageWidth_ = width;
    imageHeight_ = height;
}

bool AppWindow::create() {
    if (window_.exists()) return true;
    clientWidth_ = bar_.barWidth() + imageWidth_;
    clientHeight_ = imageHeight_;

    platform::WindowLayout layout;
    layout.title = title_;
    layout.clientWidth = clientWidth_;
    layout.clientHeight = clientHeight_;
    if (menuId_ == 128) layout.menu = menu128();
    layout.shortcuts = shortcuts_;
    if (resources_)
        if (auto icon = resources_->find(platform::ResourceType::Icon, iconId)) layout.icon = *icon;

    if (!window_.create(layout, *this)) return false;
    // The frame has its size from now on, so what the game draws before the first presentation
    // is kept by it.
    rebuildFrameBuffer();
    bar_.createWindows(window_);
    return true;
}

int AppWindow::takeCommand() {
    int command = pendingCommand_;
    pendingCommand_ = 0;
    return command;
}

void AppWindow::requestQuit() {
    leaveFullScreen();
    quitRequested_ = true;
}

void AppWindow::leaveFullScreen() {
    if (!fullScreenActive_) return;
    window_.place(-3, -3, desktopWidth_ + frameWidth, desktopHeight_ + frameWidth);
    fullScreenActive_ = false;
    fullScreenWanted_ = false;
    display_.restore();
    window_.place(10, 10, clientWidth_ + frameWidth, clientHeight_ + frameHeight);
}

void AppWindow::setPalette(const scene::Palette* palette) { requested_ = palette ? palette : &ownPalette_; }

void AppWindow::present() {
    if (!window_.exists()) return;
    fullScreenStep();
    if (paletteDirty_) {
        current_ = nullptr;
        paletteDirty_ = false;
    }
    // A palette whose colours were reloaded counts as changed too: the window would otherwise
    // keep showing the colours it had.
    if (requested_ != current_ || (current_ && current_->version() != currentVersion_)) {
        current_ = requested_;
        currentVersion_ = current_->version();
        window_.setColourTable(argbTable(current_));
        rebuildFrameBuffer();
        ++reselections_;
        painted_.clear();
    }
    if (quitRequested_) return;
    auto [x, y] = frameOrigin();
    if (x != originX_ || y != originY_) painted_.clear();
    if (painted_.empty()) {
        painted_ = pixels_;
        paintedWrites_ = writes();
        ++paints_;
        window_.repaint();
        return;
    }
    // Nothing drew into the frame since it was last taken: no compare either.
    if (writes() == paintedWrites_) return;
    paintedWrites_ = writes();
    if (!takeChanges()) return;
    ++paints_;
    for (platform::ClientRect& part : parts_) part.x += x, part.y += y;
    window_.repaintParts(parts_);
}

bool AppWindow::takeChanges() {
    parts_.clear();
    if (pixels_.size() != painted_.size()) {
        painted_ = pixels_;
        parts_.push_back({0, 0, imageWidth_, imageHeight_});
        return true;
    }
    const auto w = static_cast<std::size_t>(imageWidth_);
    int lastRow = 0;
    for (int row = 0; row < imageHeight_; ++row) {
        const std::uint8_t* now = pixels_.data() + static_cast<std::size_t>(row) * w;
        std::uint8_t* before = painted_.data() + static_cast<std::size_t>(row) * w;
        if (std::memcmp(now, before, w) == 0) continue;
        int left = 0, right = imageWidth_;
        while (now[left] == before[left]) ++left;
        while (now[right - 1] == before[right - 1]) --right;
        std::memcpy(before + left, now + left, static_cast<std::size_t>(right - left));
        // Changes a few rows apart share a part; beyond the last part allowed everything does.
        if (!parts_.empty() && (row - lastRow <= partGap || parts_.size() == maxParts)) {
            platform::ClientRect& part = parts_.back();
            const int end = std::max(part.x + part.width, right);
            part.x = std::min(part.x, left);
            part.width = end - part.x;
            part.height = row + 1 - part.y;
        } else {
            parts_.push_back({left, row, right - left, 1});
        }
        lastRow = row;
    }
    return !parts_.empty();
}

std::pair<int, int> AppWindow::frameOrigin() const {
    return {(window_.clientWidth() - imageWidth_ - bar_.barWidth()) / 2,
            (window_.clientHeight() - imageHeight_) / 2};
}

void AppWindow::rebuildFrameBuffer() {
    // The pixels stay where they are when the size is unchanged: only the colours changed, and
    // the next composed frame covers the whole picture anyway.
    std::size_t size = static_cast<std::size_t>(imageWidth_) * static_cast<std::size_t>(imageHeight_);
    if (pixels_.size() != size || std::as_const(*this).pixels() != pixels_.data()) {
        pixels_.assign(size, 0);
        borrowPixels(pixels_.data(), imageWidth_, imageHeight_, imageWidth_);
    }
}

void AppWindow::fullScreenStep() {
    if (fullScreenWanted_ && !fullScreenActive_) {
        window_.place(-3, -3, desktopWidth_ + frameWidth, desktopHeight_ + frameWidth);
        if (switchDisplay(640, 480, 8)) {
            window_.place(-3, -3, display_.screenWidth() + frameWidth, display_.screenHeight() + frameWidth);
            fullScreenActive_ = true;
            paletteDirty_ = true;
        }
        // On failure the window stays enlarged and the next presentation tries again.
    } else if (fullScreenActive_ && !fullScreenWanted_) {
        leaveFullScreen();
        paletteDirty_ = true;
        bar_.moveAll(0, 0);
    }
}

bool AppWindow::switchDisplay(int width, int height, int bitsPerPixel) {
    for (int rate : {60, 0, 1}) {
        for (auto& record : displayModes_) {
            if (record.bitsPerPixel != bitsPerPixel || record.width != width || record.height != height ||
                record.refreshRate != rate)
                continue;
            if (display_.change(record)) return true;

            // The listed record was refused: try the display's first mode with only the size and
            // depth changed, then the size alone.
            if (auto first = display_.mode(0)) record = *first;
            record.bitsPerPixel = bitsPerPixel;
            record.width = width;
            record.height = height;
            record.fields = platform::displayBitsPerPixel | platform::displayWidth | platform::displayHeight;
            if (display_.change(record)) return true;

            record.fields = platform::displayWidth | platform::displayHeight;
            if (display_.change(record)) {
                record.fields = platform::displayBitsPerPixel;
                display_.change(record);
                return true;
            }
        }
    }
    return false;
}

void AppWindow::onClose() { requestQuit(); }

void AppWindow::onDeactivate() {
    deactivated_ = true;
    leaveFullScreen();
}

void AppWindow::onMinimize() {
    // Minimised counts as losing the focus, whatever the window system reports besides.
    deactivated_ = true;
    fullScreenBeforeMinimize_ = fullScreenActive_;
    leaveFullScreen();
}

void AppWindow::onRestore() {
    fullScreenActive_ = false;
    fullScreenWanted_ = fullScreenBeforeMinimize_;
}

void AppWindow::onMaximizeRequest() { fullScreenWanted_ = !fullScreenWanted_; }

void AppWindow::onCommand(int commandId, const platform::ButtonWindow* sender) {
    int command = bar_.commandFor(sender);
    if (command == 0) command = commandId;
    // A later command in the same pump replaces an earlier one.
    pendingCommand_ = static_cast<std::uint16_t>(command);
}

void AppWindow::onMouse(const platform::MouseEvent& event) {
    if (!mouse_) return;
    switch (event.action) {
    case platform::MouseAction::Move:
        mouse_->movedTo(static_cast<std::int16_t>(event.x - originX_),
                        static_cast<std::int16_t>(event.y - originY_), event.leftDown && !event.rightDown,
                        event.rightDown && !event.leftDown);
        break;
    case platform::MouseAction::LeftDown: mouse_->setPrimaryHeld(true); break;
    case platform::MouseAction::LeftUp: mouse_->setPrimaryHeld(false); break;
    case platform::MouseAction::RightDown: mouse_->setSecondaryHeld(true); break;
    case platform::MouseAction::RightUp: mouse_->setSecondaryHeld(false); break;
    }
}

void AppWindow::onPaint() {
    // Read through the const view: painting is no write, and must not look like a change.
    const std::uint8_t* frame = std::as_const(*this).pixels();
    if (pixels_.empty() || frame != pixels_.data()) return;
    auto [x, y] = frameOrigin();
    window_.drawFrame(frame, width(), height(), pitch(), x, y);
    if (x != originX_ || y != originY_) {
        bar_.moveAll(x, y);
        originX_ = x;
        originY_ = y;
    }
}

}  // namespace shell
