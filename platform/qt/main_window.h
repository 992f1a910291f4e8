// The game's main window on Qt: menu bar, play area painted through the palette, push buttons,
// and the virtual full-screen mode that enlarges the whole client by a whole factor.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

#include "platform/window.h"

class QMainWindow;
class QPainter;
class QWidget;

namespace platform::qt {

class MenuBar;
class ButtonWindow;
class Frame;
class PlayArea;
class CoverWatch;

// Needs a QApplication. Main thread only. Pump with pumpMessages(); never QApplication::exec().
class MainWindow : public platform::Window {
public:
    MainWindow();
    ~MainWindow() override;

    bool create(const platform::WindowLayout& layout, platform::WindowEvents& events) override;
    bool exists() const override;
    bool pumpMessages() override;
    // Over Qt's GLib event loop; false without it.
    bool waitForEvents(std::uint32_t ms) override;
    platform::MenuBar* menuBar() override;
    platform::ButtonWindow* createButton(std::string_view text, int x, int y, int width, int height,
                                         bool multiLine) override;
    int clientWidth() const override;
    int clientHeight() const override;
    void place(int x, int y, int width, int height) override;
    void setColourTable(const std::array<std::uint32_t, 256>& colours) override;
    void repaint() override;
    // Paints only the parts, in one paint; a minimised or unexposed window paints nothing and is
    // painted whole when it is shown again.
    void repaintParts(std::span<const platform::ClientRect> parts) override;
    void drawFrame(const std::uint8_t* pixels, int width, int height, int pitch, int x, int y) override;
    void setTitle(std::string_view title) override;
    bool menuOpen() const override;
    void setScale(int factor) override;
    int largestScale() const override;
    void setMaximizeCommand(int commandId) override { maximizeCommand_ = commandId; }
    bool saveClientPicture(const std::string& path, std::string& error) override;

    // The virtual display mode, switched by platform::qt::DisplayModes: full screen, menu bar on
    // top, the client's content centred and enlarged by the largest whole factor that fits.
    void enterFullScreen();
    void leaveFullScreen();
    bool inFullScreen() const { return fullScreen_; }
    // The factor the content is enlarged by now (the window's own factor in a window).
    int scale() const { return scale_; }

    // The Qt widget, for the dialogs' parent, the key latch's foreground test and tests.
    QMainWindow* widget() const;

    // For the Qt side of the window; not part of the platform interface.
    void paint(QPainter& painter, const QRegion& dirty);
    void mouse(platform::MouseAction action, QPointF position, bool left, bool right);
    void closed();
    // A quit from outside (the window manager's close while a dialog is open, a quit signal):
    // every open dialog ends without an answer, then the window closes.
    void closeOverDialogs();
    void stateChanged(Qt::WindowStates before, Qt::WindowStates now);
    void maximizeRequested();
    void frameResized();
    void layoutButtons();
    void command(int id, const platform::ButtonWindow* sender);
    void layoutChanged();
    // The X server reports the window wholly covered by others, or not any more: while covered
    // nothing is painted, and everything once it is uncovered.
    void setCovered(bool covered);
    // A rectangle of the client as the game sees it, in the play area widget's pixels.
    QRect deviceRect(int x, int y, int width, int height) const;

private:
    void applyPlacement();
    void fitArea();
    void updateScale();
    bool canBeSeen() const;
    void repaintArea(const QRegion& part);
    // One rectangle of the paint in progress: the frame's pixels under it, converted.
    void drawPart(const std::uint8_t* pixels, int pitch, const QRect& target, const QRect& part);
    // The image the paint goes into when it is the window's own 32-bit surface, with the play
    // area's offset in it; null otherwise.
    QImage* directSurface(QPoint& offset) const;

    platform::WindowEvents* events_ = nullptr;
    QPointer<Frame> frame_;
    PlayArea* area_ = nullptr;
    std::unique_ptr<MenuBar> menu_;
    std::vector<std::unique_ptr<ButtonWindow>> buttons_;
    int contentWidth_ = 0;  // the client as created: play area and button column
    int contentHeight_ = 0;
    int clientWidth_ = 0;  // the client as placed, in window pixels
    int clientHeight_ = 0;
    std::optional<QRect> pendingPlacement_;  // frame position and client size, applied at pumps
    bool fullScreen_ = false;
    bool restoringFromFullScreen_ = false;
    int scale_ = 1;
    int windowScale_ = 1;  // the factor in a window; full screen picks its own
    int maximizeCommand_ = 0;
    int menuFontPixels_ = 0;  // the menu bar's own font size at factor 1
    QPoint offset_;           // where the enlarged content starts, in the area's device pixels
    std::array<std::uint32_t, 256> colours_{};
    QImage rgb_;  // the converted frame when the surface cannot take it directly
    QPainter* painter_ = nullptr;
    QRegion dirty_;  // what the paint in progress has to cover, in the area's pixels
    QRect drawn_;    // where the last frame went in this paint
    bool covered_ = false;
    std::unique_ptr<CoverWatch> coverWatch_;
};

}  // namespace platform::qt
