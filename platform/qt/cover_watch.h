// The X server's news about the main window that Qt does not pass on: wholly covered or not, and
// the window manager's close request while a dialog blocks the window.
#pragma once

#ifdef KES_HAVE_XCB
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>

namespace platform::qt {

class MainWindow;

// Qt knows a window as mapped or not; the X server also says when it is wholly covered. This asks
// for that news on the frame's X window and passes it on. It also hears the window manager's
// close request (the close box, Alt+F4), which Qt drops while a dialog blocks the frame.
// Main thread only; installed as the application's native event filter by the owner.
class CoverWatch : public QAbstractNativeEventFilter {
public:
    CoverWatch(MainWindow& owner, xcb_connection_t* connection, xcb_window_t window);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

private:
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name);

    MainWindow& owner_;
    xcb_window_t window_;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t deleteWindow_ = 0;
};

}  // namespace platform::qt
#endif
