// The in-memory window for tests.
#include "platform/fake/fake_window.h"

#include <algorithm>

namespace platform::fake {

// Plays a window without a screen: create builds the menu from the layout and keeps a pointer to
// the events object, which must outlive the window's use. Tests queue functions, and pumpMessages
// runs them against that object. Painting goes round through it too: repaint calls onPaint, which
// is expected to call drawFrame, and the pixels are kept for inspection.
bool FakeWindow::create(const WindowLayout& layout, WindowEvents& events) {
    if (!available_ || created_) return false;
    created_ = true;
    layout_ = layout;
    title_ = layout.title;
    events_ = &events;
    clientWidth_ = layout.clientWidth;
    clientHeight_ = layout.clientHeight;
    if (!layout.menu.empty()) {
        menu_ = std::make_unique<FakeMenu>();
        for (const auto& top : layout.menu) {
            if (top.items.empty()) {
                menu_->addItem(top.text, static_cast<std::uint16_t>(top.commandId), top.greyed);
                continue;
            }
            FakeMenu& popup = menu_->addPopup(top.text);
            for (const auto& item : top.items)
                popup.addItem(item.text, static_cast<std::uint16_t>(item.commandId), item.greyed);
        }
    }
    return true;
}

bool FakeWindow::pumpMessages() {
    if (!events_) return false;
    // Taken out before running, so an event that queues another neither disturbs this loop nor
    // extends it.
    auto now = std::move(pending_);
    pending_.clear();
    for (auto& event : now) event(*events_);
    bool ran = !now.empty();
    // The signed difference survives the clock's wrap: now 5 and time 0xFFFFFFFE give 7, so the
    // event is due. Only the front is tested, so an event not yet due holds back those behind it.
    while (!timed_.empty() &&
           static_cast<std::int32_t>(timed_.front().timer->now() - timed_.front().time) >= 0) {
        // Moved out and popped first, since the event may itself call queueAt and change the
        // deque.
        auto event = std::move(timed_.front().event);
        timed_.pop_front();
        event(*events_);
        ran = true;
    }
    return ran;
}

void FakeWindow::queueAt(Timer& timer, std::uint32_t time, std::function<void(WindowEvents&)> event) {
    timed_.push_back({&timer, time, std::move(event)});
}

bool FakeWindow::waitForEvents(std::uint32_t ms) {
    if (!waitTimer_) return false;
    if (!pending_.empty()) return true;
    std::uint32_t step = ms;
    if (!timed_.empty()) {
        // With the clock at 120, an event at 150 and ms 50, the step is 30; an overdue event gives
        // a negative value, raised to 0.
        const auto until = static_cast<std::int32_t>(timed_.front().time - waitTimer_->now());
        step = std::min<std::uint32_t>(step, static_cast<std::uint32_t>(std::max(until, 0)));
    }
    waitTimer_->advance(step);
    waited_ += step;
    return true;
}

ButtonWindow* FakeWindow::createButton(std::string_view text, int x, int y, int width, int height,
                                       bool multiLine) {
    if (!created_) return nullptr;
    auto b = std::make_unique<FakeButton>();
    b->text = std::string(text);
    b->x = x, b->y = y, b->width = width, b->height = height;
    b->multiLine = multiLine;
    buttons_.push_back(std::move(b));
    return buttons_.back().get();
}

void FakeWindow::place(int x, int y, int width, int height) {
    placements_.push_back({x, y, width, height});
    // A 646 x 524 placement leaves a 640 x 480 client.
    clientWidth_ = width - 6;
    clientHeight_ = height - 44;
}

void FakeWindow::setColourTable(const std::array<std::uint32_t, 256>& colours) {
    colours_ = colours;
    ++colourTableChanges_;
}

void FakeWindow::repaintParts(std::span<const ClientRect> parts) {
    // Must come first, as repaint clears lastWasPart_.
    repaint();
    lastParts_.assign(parts.begin(), parts.end());
    lastWasPart_ = true;
}

void FakeWindow::repaint() {
    if (!created_ || !events_) return;
    lastWasPart_ = false;
    ++repaints_;
    // Opens the only period in which drawFrame accepts pixels.
    painting_ = true;
    events_->onPaint();
    painting_ = false;
}

void FakeWindow::drawFrame(const std::uint8_t* pixels, int width, int height, int pitch, int x, int y) {
    if (!painting_ || !pixels || width <= 0 || height <= 0) return;
    ++framesDrawn_;
    lastX_ = x, lastY_ = y, lastWidth_ = width;
    lastFrame_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Drops the padding between rows: with width 6 and pitch 8, row 2 is read from offset 16 and
    // stored at 12.
    for (int row = 0; row < height; ++row)
        std::copy_n(pixels + static_cast<std::ptrdiff_t>(row) * pitch, width,
                    lastFrame_.begin() + static_cast<std::ptrdiff_t>(row) * width);
}

void FakeWindow::queueCommand(int commandId) {
    queue([commandId](WindowEvents& e) { e.onCommand(commandId, nullptr); });
}

void FakeWindow::queueButtonClick(int index) {
    // The index is looked up when the event runs, so the button may be created after queueing; a
    // bad index throws during the pump.
    queue([this, index](WindowEvents& e) { e.onCommand(0, &button(index)); });
}

bool FakeWindow::saveClientPicture(const std::string& path, std::string&) {
    savedPictures_.push_back(path);
    return true;
}

void FakeWindow::queueDeactivate() {
    queue([](WindowEvents& e) { e.onDeactivate(); });
}

void FakeWindow::queueClose() {
    queue([](WindowEvents& e) { e.onClose(); });
}

}  // namespace platform::fake
