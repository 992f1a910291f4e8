// A window in memory: records what the shell asks of it and replays events a test queues.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/fake/fake_menu.h"
#include "platform/fake/fake_timer.h"
#include "platform/window.h"

namespace platform::fake {

class FakeButton : public ButtonWindow {
public:
    void setText(std::string_view t) override { text = std::string(t); }
    void move(int nx, int ny, int w, int h) override {
        x = nx, y = ny, width = w, height = h;
        ++moves;
    }

    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    bool multiLine = false;
    int moves = 0;
};

class FakeWindow : public Window {
public:
    struct Placement {
        int x, y, width, height;
    };

    bool create(const WindowLayout& layout, WindowEvents& events) override;
    bool exists() const override { return created_; }
    // Runs the queued events in order (those they queue run at the next pump), then those timed
    // events that are due; true when it ran any.
    bool pumpMessages() override;
    // Only after waitOn: moves the timer on by `ms`, or to the next timed event if that comes
    // first; at once when events are queued.
    bool waitForEvents(std::uint32_t ms) override;
    MenuBar* menuBar() override { return menu_.get(); }
    ButtonWindow* createButton(std::string_view text, int x, int y, int width, int height,
                               bool multiLine) override;
    int clientWidth() const override { return clientWidth_; }
    int clientHeight() const override { return clientHeight_; }
    // Like a Windows frame: the client becomes (width - 6) x (height - 44).
    void place(int x, int y, int width, int height) override;
    void setColourTable(const std::array<std::uint32_t, 256>& colours) override;
    void repaint() override;
    // Counts as one repaint; the frame is drawn whole, as a real window may do too.
    void repaintParts(std::span<const ClientRect> parts) override;
    void drawFrame(const std::uint8_t* pixels, int width, int height, int pitch, int x, int y) override;
    void setTitle(std::string_view title) override { title_ = std::string(title); }
    bool menuOpen() const override { return menuOpen_; }
    void setScale(int factor) override { scale_ = factor; }
    int largestScale() const override { return largestScale_; }
    void setMaximizeCommand(int commandId) override { maximizeCommand_ = commandId; }
    // Writes nothing: records the path and answers as the test asked.
    bool saveClientPicture(const std::string& path, std::string& error) override;

    // Test controls.
    void setAvailable(bool available) { available_ = available; }
    void queue(std::function<void(WindowEvents&)> event) { pending_.push_back(std::move(event)); }
    // An event that arrives at `time` of `timer`, in the order given; pumps from then on run it.
    void queueAt(Timer& timer, std::uint32_t time, std::function<void(WindowEvents&)> event);
    // Lets the loop wait for events (off by default): the wait moves `timer` on as time passing.
    void waitOn(FakeTimer& timer) { waitTimer_ = &timer; }
    std::uint64_t waitedMs() const { return waited_; }
    void queueCommand(int commandId);
    void queueButtonClick(int index);
    void queueClose();
    void queueDeactivate();
    void setMenuOpen(bool open) { menuOpen_ = open; }
    void setLargestScale(int factor) { largestScale_ = factor; }
    const std::string& title() const { return title_; }
    int scale() const { return scale_; }
    int maximizeCommand() const { return maximizeCommand_; }
    const std::vector<std::string>& savedPictures() const { return savedPictures_; }

    const WindowLayout& layout() const { return layout_; }
    FakeMenu* fakeMenu() { return menu_.get(); }
    FakeButton& button(int index) { return *buttons_.at(static_cast<std::size_t>(index)); }
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    const std::vector<Placement>& placements() const { return placements_; }
    int colourTableChanges() const { return colourTableChanges_; }
    const std::array<std::uint32_t, 256>& colours() const { return colours_; }
    int repaints() const { return repaints_; }
    // The parts of the last repaintParts, and whether the last repaint was one.
    const std::vector<ClientRect>& lastParts() const { return lastParts_; }
    bool lastRepaintWasPart() const { return lastWasPart_; }
    int framesDrawn() const { return framesDrawn_; }
    int lastFrameX() const { return lastX_; }
    int lastFrameY() const { return lastY_; }
    // The last frame drawn, as palette indices, width x height without gaps.
    const std::vector<std::uint8_t>& lastFrame() const { return lastFrame_; }
    int lastFrameWidth() const { return lastWidth_; }

private:
    bool available_ = true;
    bool created_ = false;
    WindowLayout layout_;
    WindowEvents* events_ = nullptr;
    std::unique_ptr<FakeMenu> menu_;
    std::vector<std::unique_ptr<FakeButton>> buttons_;
    std::deque<std::function<void(WindowEvents&)>> pending_;
    struct Timed {
        Timer* timer;
        std::uint32_t time;
        std::function<void(WindowEvents&)> event;
    };
    std::deque<Timed> timed_;
    FakeTimer* waitTimer_ = nullptr;
    std::uint64_t waited_ = 0;
    std::vector<Placement> placements_;
    int clientWidth_ = 0, clientHeight_ = 0;
    std::array<std::uint32_t, 256> colours_{};
    int colourTableChanges_ = 0;
    int repaints_ = 0;
    std::vector<ClientRect> lastParts_;
    bool lastWasPart_ = false;
    bool painting_ = false;
    int framesDrawn_ = 0;
    int lastX_ = 0, lastY_ = 0, lastWidth_ = 0;
    std::vector<std::uint8_t> lastFrame_;
    std::string title_;
    bool menuOpen_ = false;
    int scale_ = 1;
    int largestScale_ = 1;
    int maximizeCommand_ = 0;
    std::vector<std::string> savedPictures_;
};

}  // namespace platform::fake
