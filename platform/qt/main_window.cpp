// The Qt widgets behind the main window, and the conversion of the 8-bit frame for painting.
#include "platform/qt/main_window.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cstdlib>
#include <cstring>

#ifdef KES_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#endif

#include "platform/qt/cp1252.h"
#include "platform/qt/event_wait.h"
#include "platform/qt/frame_conversion.h"

namespace platform::qt {

namespace {

// A menu text for Qt: a literal '&' doubled, so that it shows instead of marking a mnemonic.
QString menuText(std::string_view text) {
    return fromCp1252(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

#ifdef KES_HAVE_XCB
// Qt knows a window as mapped or not; the X server also says when it is wholly covered. This asks
// for that news on the frame's X window and passes it on. It also hears the window manager's
// close request (the close box, Alt+F4), which Qt drops while a dialog blocks the frame.
class CoverWatch : public QAbstractNativeEventFilter {
public:
    CoverWatch(MainWindow& owner, xcb_connection_t* connection, xcb_window_t window)
        : owner_(owner), window_(window) {
        protocols_ = atom(connection, "WM_PROTOCOLS");
        deleteWindow_ = atom(connection, "WM_DELETE_WINDOW");
        auto* reply = xcb_get_window_attributes_reply(connection,
                                                      xcb_get_window_attributes(connection, window), nullptr);
        if (!reply) return;
        std::uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        std::free(reply);
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_VISIBILITY_NOTIFY: {
            auto* visibility = static_cast<xcb_visibility_notify_event_t*>(message);
            if (visibility->window == window_)
                owner_.setCovered(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* client = static_cast<xcb_client_message_event_t*>(message);
            if (client->window == window_ && client->format == 32 && protocols_ &&
                client->type == protocols_ && client->data.data32[0] == deleteWindow_ &&
                QApplication::activeModalWidget()) {
                // After the event, not inside Qt's handling of it.
                QTimer::singleShot(0, qApp, [owner = &owner_] { owner->closeOverDialogs(); });
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
        auto cookie = xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        if (!reply) return 0;
        xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    }

    MainWindow& owner_;
    xcb_window_t window_;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t deleteWindow_ = 0;
};
#endif

// One level of the menu: the bar or one of its popups. Only the top level has a popup per item.
class MenuBar : public platform::MenuBar {
public:
    struct Item {
        QAction* action = nullptr;
        std::string text;
        std::unique_ptr<MenuBar> popup;
    };

    MenuBar(QWidget* widget, const std::vector<platform::MenuItemLayout>& items, MainWindow& owner,
            bool topLevel)
        : widget_(widget), topLevel_(topLevel) {
        for (const auto& entry : items) {
            Item item;
            item.text = entry.text;
            QString text = menuText(entry.text);
            if (!entry.items.empty() && topLevel) {
                auto* bar = static_cast<QMenuBar*>(widget);
                QMenu* menu = bar->addMenu(text);
                item.action = menu->menuAction();
                item.popup = std::make_unique<MenuBar>(menu, entry.items, owner, false);
            } else {
                item.action = topLevel ? static_cast<QMenuBar*>(widget)->addAction(text)
                                       : static_cast<QMenu*>(widget)->addAction(text);
                int id = entry.commandId;
                QObject::connect(item.action, &QAction::triggered, widget,
                                 [&owner, id] { owner.command(id, nullptr); });
            }
            item.action->setEnabled(!entry.greyed);
            items_.push_back(std::move(item));
        }
        showTexts();
    }

    int itemCount() const override { return static_cast<int>(items_.size()); }
    std::string itemText(int pos) const override {
        return valid(pos) ? items_[static_cast<std::size_t>(pos)].text : std::string();
    }
    bool setItemText(int pos, std::string_view text) override {
        if (!valid(pos)) return false;
        Item& item = items_[static_cast<std::size_t>(pos)];
        item.text = std::string(text);
        showTexts();
        return true;
    }
    bool setItemChecked(int pos, bool checked) override {
        if (!valid(pos)) return false;
        QAction* action = items_[static_cast<std::size_t>(pos)].action;
        action->setCheckable(true);
        action->setChecked(checked);
        return true;
    }
    bool setItemEnabled(int pos, bool enabled) override {
        if (!valid(pos)) return false;
        items_[static_cast<std::size_t>(pos)].action->setEnabled(enabled);
        return true;
    }
    platform::Menu* submenu(int pos) override {
        return valid(pos) ? items_[static_cast<std::size_t>(pos)].popup.get() : nullptr;
    }
    const platform::Menu* submenu(int pos) const override {
        return valid(pos) ? items_[static_cast<std::size_t>(pos)].popup.get() : nullptr;
    }
    void redraw() override { widget_->update(); }

private:
    bool valid(int pos) const { return pos >= 0 && pos < itemCount(); }

    // The menu bar's titles open with Alt and a letter: the first letter of each title that no
    // title before it uses, so that every language gets its own keys.
    void showTexts() {
        QString used;
        for (Item& item : items_) {
            QString text = menuText(item.text);
            if (topLevel_) {
                for (qsizetype i = 0; i < text.size(); ++i) {
                    QChar c = text[i].toLower();
                    if (!c.isLetter() || used.contains(c)) continue;
                    used.append(c);
                    text.insert(i, QLatin1Char('&'));
                    break;
                }
            }
            item.action->setText(text);
        }
    }

    QWidget* widget_;
    bool topLevel_ = false;
    std::vector<Item> items_;
};

// The menu bar takes the keyboard only when the player asks for it: F10, or Alt with a title's
// letter. Qt also hands it the keyboard when a menu opened with the mouse is closed with Escape,
// or when Alt is pressed alone; nothing then looks selected, yet the next arrow opens a menu and
// Return runs its item ("New game" throws the running game away). Such a focus goes straight
// back to the play area. Escape ends the menu bar's hold on the keys however it was opened: Qt
// would leave the title selected and the next Down would open its menu again.
class MenuKeyboardGuard : public QObject {
public:
    MenuKeyboardGuard(QMenuBar* bar, QWidget* playArea) : QObject(bar), bar_(bar), area_(playArea) {
        bar->installEventFilter(this);
        for (QAction* a : bar->actions())
            if (QMenu* menu = a->menu()) menu->installEventFilter(this);
        playArea->window()->installEventFilter(this);
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), playArea->window());
        QObject::connect(f10, &QShortcut::activated, this, [this] {
            for (QAction* a : bar_->actions())
                if (a->isEnabled() && a->menu()) {
                    wanted_ = true;
                    bar_->setActiveAction(a);
                    break;
                }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            (watched == bar_ || qobject_cast<QMenu*>(watched))) {
            wanted_ = false;
            giveBack();
            return QObject::eventFilter(watched, event);
        }
        if (watched == bar_) {
            switch (event->type()) {
            case QEvent::Shortcut: wanted_ = true; break;  // Alt and a title's letter
            case QEvent::FocusIn:
                if (!wanted_) giveBack();
                break;
            case QEvent::FocusOut:
                // A popup of the bar takes the focus for a while; anything else ends the wish.
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) wanted_ = false;
                break;
            default: break;
            }
        } else if (event->type() == QEvent::WindowActivate) {
            // Back from a dialog or another program: the keys are the game's again.
            wanted_ = false;
            giveBack();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void giveBack() {
        // Not from inside the focus change that is under way; the bar's own focus-out then leaves
        // its keyboard mode and clears its selection.
        QTimer::singleShot(0, this, [this] {
            if (wanted_ || isPopupOpen(bar_)) return;
            if (QApplication::focusWidget() != area_ && area_->window()->isActiveWindow())
                area_->setFocus(Qt::OtherFocusReason);
        });
    }
    static bool isPopupOpen(QMenuBar* bar) {
        QAction* a = bar->activeAction();
        return a && a->menu() && a->menu()->isVisible();
    }

    QMenuBar* bar_;
    QWidget* area_;
    bool wanted_ = false;
};

// The buttons' look: the game's night-blue panels with a gold rim, the face lighter under the
// pointer and darker while pressed. The blank filler at the bottom is the same panel without the
// pointer's changes, since it does nothing.
const char* const buttonStyle =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c3c7c, stop:1 #18214e);"
    " border: 1px solid #f4c400; border-radius: 4px; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3c50a0, stop:1 #222e66); }"
    "QPushButton:pressed { background: #101838; }"
    "QPushButton[filler=\"true\"], QPushButton[filler=\"true\"]:hover, QPushButton[filler=\"true\"]:pressed {"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #22306a, stop:1 #141c44);"
    " border: 1px solid #8c7428; }"
    "QLabel { color: #fff4d0; background: transparent; }";

// A push button whose caption is a label, so that it can be left-aligned and wrap as the game's
// buttons do. It never takes the focus, so the arrows and Space stay with the game.
class ButtonWindow : public platform::ButtonWindow {
public:
    ButtonWindow(QWidget* parent, MainWindow& owner, bool multiLine)
        : owner_(owner), button_(new QPushButton(parent)), label_(new QLabel(button_)) {
        button_->setFocusPolicy(Qt::NoFocus);
        button_->setStyleSheet(QString::fromLatin1(buttonStyle));
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(multiLine);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(button_, &QPushButton::clicked, button_, [this] { owner_.command(0, this); });
        button_->show();
    }

    void setText(std::string_view text) override {
        label_->setText(fromCp1252(text));
        bool filler = label_->text().isEmpty();
        if (button_->property("filler").toBool() != filler) {
            button_->setProperty("filler", filler);
            button_->style()->unpolish(button_);
            button_->style()->polish(button_);
        }
        owner_.layoutButtons();
    }
    void move(int x, int y, int width, int height) override {
        logical_ = QRect(x, y, width, height);
        owner_.layoutButtons();
    }

    // The caption's room on the face for the window's current enlargement.
    int faceWidth() const {
        return std::max(0, owner_.deviceRect(0, 0, logical_.width(), 0).width() - 12 * owner_.scale());
    }

    // The largest font size, in pixels, at which every line (on a wrapping button, every word)
    // of the caption fits the face; `from` at most, `to` at least.
    int fittingPixels(int from, int to) const {
        QFont font = button_->font();
        const QStringList lines = label_->text().split(QLatin1Char('\n'));
        for (int px = from; px > to; --px) {
            font.setPixelSize(px);
            QFontMetrics metrics(font);
            int widest = 0;
            for (const QString& line : lines) {
                if (label_->wordWrap()) {
                    for (const QString& word : line.split(QLatin1Char(' ')))
                        widest = std::max(widest, metrics.horizontalAdvance(word));
                } else {
                    widest = std::max(widest, metrics.horizontalAdvance(line));
                }
            }
            if (widest <= faceWidth()) return px;
        }
        return to;
    }

    // Places the button for the window's current enlargement, its caption at `pixels`.
    void apply(int pixels) {
        int k = owner_.scale();
        QRect r = owner_.deviceRect(logical_.x(), logical_.y(), logical_.width(), logical_.height());
        button_->setGeometry(r);
        QFont font = button_->font();
        font.setPixelSize(pixels);
        label_->setFont(font);
        // The caption keeps inside the button's face; what does not fit is cut, not moved.
        label_->setGeometry(6 * k, 3 * k, faceWidth(), std::max(0, r.height() - 6 * k));
        button_->update();
    }

private:
    MainWindow& owner_;
    QPushButton* button_;
    QLabel* label_;
    QRect logical_;
};

// The client area: the play area and the button column, painted by the owner.
class PlayArea : public QWidget {
public:
    PlayArea(QWidget* parent, MainWindow& owner) : QWidget(parent), owner_(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        owner_.paint(painter, e->region());
    }
    void resizeEvent(QResizeEvent*) override { owner_.layoutChanged(); }
    void mouseMoveEvent(QMouseEvent* e) override { send(platform::MouseAction::Move, e); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) send(platform::MouseAction::LeftDown, e);
        if (e->button() == Qt::RightButton) send(platform::MouseAction::RightDown, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) send(platform::MouseAction::LeftUp, e);
        if (e->button() == Qt::RightButton) send(platform::MouseAction::RightUp, e);
    }

private:
    void send(platform::MouseAction action, QMouseEvent* e) {
        owner_.mouse(action, e->position(), e->buttons() & Qt::LeftButton, e->buttons() & Qt::RightButton);
    }

    MainWindow& owner_;
};

// The top-level window: closing, minimising and the maximise request reach the owner.
class Frame : public QMainWindow {
public:
    explicit Frame(MainWindow& owner) : owner_(owner) {
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowCloseButtonHint);
        auto toggle = [this] { owner_.maximizeRequested(); };
        for (QKeySequence keys : {QKeySequence(Qt::Key_F11), QKeySequence(Qt::ALT | Qt::Key_Return),
                                  QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
            auto* s = new QShortcut(keys, this);
            QObject::connect(s, &QShortcut::activated, this, toggle);
        }
        // The window manager normally closes on Alt+F4; without one this keeps the habit.
        auto* quit = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
        QObject::connect(quit, &QShortcut::activated, this, [this] { close(); });
    }

    bool ignoreStateChanges = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        owner_.closed();
        e->accept();
    }
    void resizeEvent(QResizeEvent* e) override {
        QMainWindow::resizeEvent(e);
        owner_.frameResized();
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange && !ignoreStateChanges)
            owner_.stateChanged(static_cast<QWindowStateChangeEvent*>(e)->oldState(), windowState());
        QMainWindow::changeEvent(e);
    }

private:
    MainWindow& owner_;
};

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
