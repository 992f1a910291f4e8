// The game's main window on Qt: its creation, placement, painting through the palette and the
// virtual full-screen mode.
#include "platform/qt/main_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#ifdef KES_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

#include "platform/qt/button_window.h"
#include "platform/qt/cover_watch.h"
#include "platform/qt/cp1252.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/frame_conversion.h"
#include "platform/qt/menu_bar.h"
#include "platform/qt/menu_keyboard_guard.h"
#include "platform/qt/play_area.h"
#include "platform/qt/window_frame.h"

namespace platform::qt {

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() {
    coverWatch_.reset();
    buttons_.clear();
    menu_.reset();
    delete frame_.data();
}

QMainWindow* MainWindow::widget() const { return frame_.data(); }

bool MainWindow::exists() const { return !frame_.isNull(); }

bool MainWindow::create(const platform::WindowLayout& layout, platform::WindowEvents& events) {
    if (frame_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    events_ = &events;
    contentWidth_ = clientWidth_ = layout.clientWidth;
    contentHeight_ = clientHeight_ = layout.clientHeight;

    frame_ = new Frame(*this);
    frame_->setWindowTitle(fromCp1252(layout.title));
    if (!layout.icon.empty()) {
        QPixmap icon;
        if (icon.loadFromData(layout.icon.data(), static_cast<uint>(layout.icon.size())))
            frame_->setWindowIcon(QIcon(icon));
    }
    if (!layout.menu.empty()) menu_ = std::make_unique<MenuBar>(frame_->menuBar(), layout.menu, *this, true);
    menuFontPixels_ = QFontInfo(frame_->menuBar()->font()).pixelSize();
    for (const auto& shortcut : layout.shortcuts) {
        auto* s = new QShortcut(QKeySequence::fromString(QString::fromStdString(shortcut.keys)), frame_);
        int id = shortcut.commandId;
        QObject::connect(s, &QShortcut::activated, frame_, [this, id] { command(id, nullptr); });
    }

    area_ = new PlayArea(frame_, *this);
    scale_ = windowScale_;
    fitArea();
    frame_->setCentralWidget(area_);
    if (menu_) new MenuKeyboardGuard(frame_->menuBar(), area_);
    frame_->layout()->setSizeConstraint(QLayout::SetFixedSize);

    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, frame_,
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) return;
                         // Decided a moment later: a minimise also deactivates, and it must be
                         // seen first so that full screen is remembered.
                         QTimer::singleShot(50, frame_, [this] {
                             if (!frame_ || frame_->isMinimized()) return;
                             if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                                 events_->onDeactivate();
                         });
                     });

    frame_->show();
#ifdef KES_HAVE_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && x11 && x11->connection()) {
        coverWatch_ = std::make_unique<CoverWatch>(*this, x11->connection(),
                                                   static_cast<xcb_window_t>(frame_->winId()));
        qApp->installNativeEventFilter(coverWatch_.get());
    }
#endif
    frame_->activateWindow();
    area_->setFocus();
    QCoreApplication::processEvents();
    return true;
}

void MainWindow::setCovered(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    // The frames painted while covered were skipped: the whole client again.
    if (!covered_ && area_) area_->update();
}

bool MainWindow::pumpMessages() {
    if (!frame_) return false;
    // What QCoreApplication::processEvents does, with the dispatcher's answer kept.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const bool handled = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
    const bool placed = pendingPlacement_.has_value();
    applyPlacement();
    return handled || placed;
}

bool MainWindow::waitForEvents(std::uint32_t ms) { return frame_ && waitForDispatcherWork(ms); }

platform::MenuBar* MainWindow::menuBar() { return menu_.get(); }

platform::ButtonWindow* MainWindow::createButton(std::string_view text, int x, int y, int width, int height,
                                                 bool multiLine) {
    if (!frame_) return nullptr;
    auto button = std::make_unique<ButtonWindow>(area_, *this, multiLine);
    button->setText(text);
    button->move(x, y, width, height);
    buttons_.push_back(std::move(button));
    layoutButtons();
    return buttons_.back().get();
}

int MainWindow::clientWidth() const {
    // A window made larger than its factor asks for (by a window manager, or before an outside
    // resize is undone) centres the content in it as full screen does.
    if (area_ && (fullScreen_ || !pendingPlacement_))
        return std::max((area_->width() - offset_.x() * 2) / scale_, fullScreen_ ? 0 : clientWidth_);
    return clientWidth_;
}

int MainWindow::clientHeight() const {
    if (area_ && (fullScreen_ || !pendingPlacement_))
        return std::max((area_->height() - offset_.y() * 2) / scale_, fullScreen_ ? 0 : clientHeight_);
    return clientHeight_;
}

void MainWindow::fitArea() {
    // At least the client at the factor, which the frame's fixed-size constraint makes the
    // window's size; larger only when something outside enlarges the window.
    QSize size(clientWidth_ * windowScale_, clientHeight_ * windowScale_);
    area_->setMinimumSize(size);
    area_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    area_->resize(size);
}

void MainWindow::place(int x, int y, int width, int height) {
    if (fullScreen_ || !frame_) return;
    // Never smaller than what the window was created for, so nothing is cut off.
    clientWidth_ = std::max(width - 6, contentWidth_);
    clientHeight_ = std::max(height - 44, contentHeight_);
    pendingPlacement_ = QRect(x, y, clientWidth_, clientHeight_);
}

void MainWindow::applyPlacement() {
    if (!pendingPlacement_ || !frame_ || fullScreen_) return;
    QRect p = *pendingPlacement_;
    pendingPlacement_.reset();
    fitArea();
    frame_->move(p.x(), p.y());
}

void MainWindow::setTitle(std::string_view title) {
    if (frame_) frame_->setWindowTitle(fromCp1252(title));
}

bool MainWindow::menuOpen() const {
    return frame_ && qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

void MainWindow::setScale(int factor) {
    factor = std::max(1, factor);
    if (factor == windowScale_ || !frame_) {
        windowScale_ = factor;
        return;
    }
    windowScale_ = factor;
    if (fullScreen_) return;
    fitArea();
    layoutChanged();
    frame_->adjustSize();
    // Grown past the screen's edge, the window moves back inside the available area.
    if (QScreen* screen = frame_->screen()) {
        QRect avail = screen->availableGeometry();
        QRect outer = frame_->frameGeometry();
        int x = std::max(avail.left(), std::min(outer.left(), avail.right() - outer.width() + 1));
        int y = std::max(avail.top(), std::min(outer.top(), avail.bottom() - outer.height() + 1));
        if (x != outer.left() || y != outer.top()) frame_->move(x, y);
    }
}

int MainWindow::largestScale() const {
    if (!frame_ || !area_) return 1;
    QScreen* screen = frame_->screen();
    if (!screen) return 1;
    QRect avail = screen->availableGeometry();
    // What the window adds around its client (decoration and menu bar) at factor 1; the menu bar
    // grows with the factor like the rest.
    QRect outer = frame_->frameGeometry();
    int extraWidth = std::max(0, outer.width() - area_->width());
    int menuHeight = frame_->menuBar() && frame_->menuBar()->isVisible()
                         ? frame_->menuBar()->height() / std::max(1, scale_)
                         : 0;
    int frameHeight = std::max(0, outer.height() - area_->height() - menuHeight * scale_);
    int best = 1;
    for (int k = 2; k <= 8; ++k) {
        if (contentWidth_ * k + extraWidth > avail.width()) break;
        if ((contentHeight_ + menuHeight) * k + frameHeight > avail.height()) break;
        best = k;
    }
    return best;
}

bool MainWindow::saveClientPicture(const std::string& path, std::string& error) {
    if (!frame_ || !area_) {
        error = "there is no window";
        return false;
    }
    QImage picture = area_->grab().toImage();
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

void MainWindow::setColourTable(const std::array<std::uint32_t, 256>& colours) { colours_ = colours; }

void MainWindow::repaint() {
    if (!frame_ || !area_) return;
    applyPlacement();
    // Only the play area changes from frame to frame; the buttons and the border around them are
    // painted when they are exposed. Repainting them every frame would cost more than the frame.
    if (drawn_.isValid() && area_->rect().contains(drawn_))
        repaintArea(drawn_);
    else
        repaintArea(area_->rect());
}

void MainWindow::repaintParts(std::span<const platform::ClientRect> parts) {
    if (!frame_ || !area_) return;
    applyPlacement();
    QRegion region;
    for (const platform::ClientRect& p : parts) region += deviceRect(p.x, p.y, p.width, p.height);
    repaintArea(region & area_->rect());
}

bool MainWindow::canBeSeen() const {
    const QWindow* window = frame_->windowHandle();
    return window && window->isExposed() && !frame_->isMinimized();
}

void MainWindow::repaintArea(const QRegion& part) {
    if (part.isEmpty() || covered_) return;
    // Unmapped, the part is only marked: Qt paints it, from the frame of that moment, once the
    // window is exposed again.
    if (canBeSeen())
        area_->repaint(part);
    else
        area_->update(part);
}

QImage* MainWindow::directSurface(QPoint& offset) const {
    QPaintEngine* engine = painter_ ? painter_->paintEngine() : nullptr;
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // A painter on the widget paints into the window's surface, moved to where the widget is.
    const QTransform& t = painter_->deviceTransform();
    if (image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate) return nullptr;
    offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return image;
}

void MainWindow::paint(QPainter& painter, const QRegion& dirty) {
    painter_ = &painter;
    dirty_ = dirty;
    QRegion uncovered(area_->rect());
    if (events_) {
        drawn_ = QRect();
        events_->onPaint();
        uncovered -= drawn_;
    }
    painter_ = nullptr;
    for (const QRect& r : uncovered& dirty) painter.fillRect(r, Qt::black);
}

void MainWindow::drawFrame(const std::uint8_t* pixels, int width, int height, int pitch, int x, int y) {
    if (!painter_ || !pixels || width <= 0 || height <= 0) return;
    QRect target = deviceRect(x, y, width, height);
    drawn_ = target;
    // Only the source pixels under the parts being painted.
    for (const QRect& part : dirty_& target) drawPart(pixels, pitch, target, part);
}

void MainWindow::drawPart(const std::uint8_t* pixels, int pitch, const QRect& target, const QRect& part) {
    const int k = scale_;
    // Whole source pixels: the part widened to the virtual pixels it touches.
    int sx0 = (part.left() - target.left()) / k, sy0 = (part.top() - target.top()) / k;
    int sx1 = (part.right() + 1 - target.left() + k - 1) / k;
    int sy1 = (part.bottom() + 1 - target.top() + k - 1) / k;
    QRect area(target.left() + sx0 * k, target.top() + sy0 * k, (sx1 - sx0) * k, (sy1 - sy0) * k);
    const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(sy0) * pitch + sx0;

    // Converted straight into the surface that goes to the screen: no picture of our own and no
    // painter copy in between.
    QPoint offset;
    if (QImage* surface = directSurface(offset)) {
        QRect inSurface = area.translated(offset);
        if (surface->rect().contains(inSurface)) {
            // Written through the const view: a non-const scanLine would detach a shared surface.
            auto* base = const_cast<uchar*>(surface->constBits());
            auto* dst = reinterpret_cast<std::uint32_t*>(base + inSurface.top() * surface->bytesPerLine()) +
                        inSurface.left();
            convertFrame(src, pitch, sx1 - sx0, sy1 - sy0, dst, surface->bytesPerLine(), k, colours_.data());
            return;
        }
    }
    if (rgb_.width() != area.width() || rgb_.height() != area.height())
        rgb_ = QImage(area.width(), area.height(), QImage::Format_RGB32);
    convertFrame(src, pitch, sx1 - sx0, sy1 - sy0, reinterpret_cast<std::uint32_t*>(rgb_.bits()),
                 rgb_.bytesPerLine(), k, colours_.data());
    painter_->drawImage(area.topLeft(), rgb_);
}

QRect MainWindow::deviceRect(int x, int y, int width, int height) const {
    return QRect(offset_.x() + x * scale_, offset_.y() + y * scale_, width * scale_, height * scale_);
}

void MainWindow::updateScale() {
    if (!area_) {
        scale_ = windowScale_;
        offset_ = QPoint();
        return;
    }
    int w = area_->width(), h = area_->height();
    scale_ = fullScreen_
                 ? std::max(1, std::min(w / std::max(1, contentWidth_), h / std::max(1, contentHeight_)))
                 : windowScale_;
    // The remainder that whole virtual pixels leave is split evenly around the content.
    offset_ = QPoint((w % scale_) / 2, (h % scale_) / 2);
}

void MainWindow::layoutChanged() {
    updateScale();
    if (frame_ && menuFontPixels_ > 0) {
        QFont font = frame_->menuBar()->font();
        if (font.pixelSize() != menuFontPixels_ * scale_) {
            font.setPixelSize(menuFontPixels_ * scale_);
            frame_->menuBar()->setFont(font);
            // The popups are windows of their own and do not inherit the bar's font.
            for (QMenu* popup : frame_->menuBar()->findChildren<QMenu*>()) popup->setFont(font);
        }
    }
    layoutButtons();
    if (area_) area_->update();
}

void MainWindow::enterFullScreen() {
    if (!frame_ || fullScreen_) return;
    pendingPlacement_.reset();
    fullScreen_ = true;
    frame_->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    area_->setMinimumSize(0, 0);
    area_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame_->setMinimumSize(0, 0);
    frame_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame_->ignoreStateChanges = true;
    frame_->showFullScreen();
    // Without a window manager the full-screen state is not acted on: take the screen ourselves.
    if (QScreen* screen = frame_->screen()) frame_->setGeometry(screen->geometry());
    frame_->ignoreStateChanges = false;
    layoutChanged();
}

void MainWindow::leaveFullScreen() {
    if (!frame_ || !fullScreen_) return;
    fullScreen_ = false;
    frame_->ignoreStateChanges = true;
    if (frame_->isMinimized())
        frame_->setWindowState(Qt::WindowMinimized);
    else
        frame_->showNormal();
    fitArea();
    frame_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    frame_->ignoreStateChanges = false;
    layoutChanged();
}

void MainWindow::mouse(platform::MouseAction action, QPointF position, bool left, bool right) {
    if (!events_) return;
    platform::MouseEvent e;
    e.action = action;
    e.x = static_cast<int>((position.x() - offset_.x()) / scale_);
    e.y = static_cast<int>((position.y() - offset_.y()) / scale_);
    e.leftDown = left;
    e.rightDown = right;
    events_->onMouse(e);
}

void MainWindow::closed() {
    if (events_) events_->onClose();
}

void MainWindow::closeOverDialogs() {
    // Open dialogs end first, as if left without an answer, so that the main loop gets to quit.
    for (int i = 0; i < 8; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) break;
        dialog->done(-1);
    }
    if (frame_) frame_->close();
}

void MainWindow::stateChanged(Qt::WindowStates before, Qt::WindowStates now) {
    if (!events_) return;
    if (!(before & Qt::WindowMinimized) && (now & Qt::WindowMinimized)) events_->onMinimize();
    if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) events_->onRestore();
    if ((now & Qt::WindowMaximized) && !(before & Qt::WindowMaximized)) {
        // The window is never maximised: the maximise button asks for full screen instead.
        frame_->ignoreStateChanges = true;
        frame_->setWindowState(now & ~Qt::WindowMaximized);
        frame_->ignoreStateChanges = false;
        if (maximizeCommand_)
            events_->onCommand(maximizeCommand_, nullptr);
        else
            events_->onMaximizeRequest();
    }
}

void MainWindow::layoutButtons() {
    // One size for every caption: the largest at which the longest of them still fits its face
    // (the web addresses of the build are longer than the captions they stand beside).
    const int k = scale_;
    int pixels = 11 * k;
    for (auto& b : buttons_) pixels = std::min(pixels, b->fittingPixels(11 * k, 8 * k));
    for (auto& b : buttons_) b->apply(pixels);
}

void MainWindow::frameResized() {
    // Without a window manager nobody refuses an outside resize (xdotool, another program): the
    // play area would then sit in a corner of a grey window. The window keeps its size.
    if (!frame_ || fullScreen_ || frame_->isMinimized()) return;
    if (frame_->minimumSize() != frame_->maximumSize() || frame_->size() == frame_->minimumSize()) return;
    QTimer::singleShot(0, frame_, [this] {
        if (frame_ && !fullScreen_ && frame_->minimumSize() == frame_->maximumSize())
            frame_->resize(frame_->minimumSize());
    });
}

void MainWindow::maximizeRequested() {
    if (events_) events_->onMaximizeRequest();
}

void MainWindow::command(int id, const platform::ButtonWindow* sender) {
    if (events_) events_->onCommand(id, sender);
}

}  // namespace platform::qt
