// The X events of the main window's frame that Qt leaves out.
#include "platform/qt/cover_watch.h"

#ifdef KES_HAVE_XCB
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "platform/qt/main_window.h"

namespace platform::qt {

// Watches the frame through the X connection: the constructor looks up the close-request atoms and
// adds visibility events to the window's mask, then the filter sees the native events. Visibility
// changes go straight to the owner, while a close request is passed on only when a modal widget is
// active.
CoverWatch::CoverWatch(MainWindow& owner, xcb_connection_t* connection, xcb_window_t window)
    : owner_(owner), window_(window) {
    protocols_ = atom(connection, "WM_PROTOCOLS");
    deleteWindow_ = atom(connection, "WM_DELETE_WINDOW");
    auto* reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!reply) return;
    // Setting a mask replaces this client's old one, so the bits already selected are kept;
    // without them Qt would lose its own events on this window.
    std::uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(reply);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

bool CoverWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as close requests are: 0xA1 becomes 33,
    // XCB_CLIENT_MESSAGE.
    switch (event->response_type & 0x7F) {
    case XCB_VISIBILITY_NOTIFY: {
        auto* visibility = static_cast<xcb_visibility_notify_event_t*>(message);
        if (visibility->window == window_)
            owner_.setCovered(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* client = static_cast<xcb_client_message_event_t*>(message);
        if (client->window == window_ && client->format == 32 && protocols_ && client->type == protocols_ &&
            client->data.data32[0] == deleteWindow_ && QApplication::activeModalWidget()) {
            // After the event, not inside Qt's handling of it.
            QTimer::singleShot(0, qApp, [owner = &owner_] { owner->closeOverDialogs(); });
        }
        break;
    }
    default: break;
    }
    // False even for handled events, so Qt still processes them.
    return false;
}

xcb_atom_t CoverWatch::atom(xcb_connection_t* connection, const char* name) {
    // The 1 means only-if-exists: an unknown name yields 0, which the filter's test of protocols_
    // rejects.
    auto cookie = xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return 0;
    xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

}  // namespace platform::qt
#endif
