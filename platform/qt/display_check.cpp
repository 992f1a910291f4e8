// Probing for a display server without letting Qt abort the process.
#include "platform/qt/display_check.h"

#ifdef KES_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform::qt {

namespace {

#ifndef KES_HAVE_XCB
// Connects to a local X server's socket (the abstract one first, as Xlib does).
bool localXServerAnswers(int number) {
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (bool abstract : {true, false}) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof(addr.sun_path)) {
            ::close(fd);
            return false;
        }
        std::memcpy(addr.sun_path + offset, path.data(), path.size());
        auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        ::close(fd);
        if (ok) return true;
    }
    return false;
}
#endif

// Connects to a Unix socket at `path`; true when something listens there.
bool socketAnswers(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) {
        ::close(fd);
        return false;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Qt's Wayland platform plug-in is installed (Debian's qt6-wayland).
bool waylandPluginInstalled() {
    QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
}

// The compositor named by WAYLAND_DISPLAY answers (a name is looked for in XDG_RUNTIME_DIR).
bool compositorAnswers(std::string_view display) {
    std::string path(display);
    if (!path.starts_with('/')) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    return socketAnswers(path);
}

}  // namespace

bool displayAvailable(std::string& why) {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && *qpa) {
        std::string_view p(qpa);
        if (p.starts_with("offscreen") || p.starts_with("minimal") || p.starts_with("vnc") ||
            p.starts_with("eglfs") || p.starts_with("linuxfb"))
            return true;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool xcbAsked = qpa && std::string_view(qpa).starts_with("xcb");
    const bool waylandAsked = qpa && std::string_view(qpa).starts_with("wayland");
    const char* display = std::getenv("DISPLAY");
    const bool haveX = display && *display;
    std::string waylandTrouble;
    if (wayland && *wayland && !xcbAsked) {
        if (!waylandPluginInstalled())
            waylandTrouble = "Qt's Wayland plug-in is not installed (package qt6-wayland)";
        else if (!compositorAnswers(wayland))
            waylandTrouble = std::string("cannot connect to Wayland display ") + wayland;
        else
            return true;
        // Qt would abort on the Wayland plug-in; the X server, when there is one, is used instead.
        if (waylandAsked || !haveX) {
            why = "no display: " + waylandTrouble;
            return false;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else if (waylandAsked) {
        why = "no display: QT_QPA_PLATFORM asks for Wayland but WAYLAND_DISPLAY is not set";
        return false;
    }

    if (!haveX) {
        why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#ifdef KES_HAVE_XCB
    // A real connection also checks the authorisation, which Qt would otherwise abort on.
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection) xcb_disconnect(connection);
    if (!ok) {
        why = std::string("cannot connect to display ") + display;
        return false;
    }
    return true;
#else
    std::string_view d(display);
    // ":N" or ":N.S" is a local server we can probe; remote forms are left to Qt.
    if (d.front() == ':') {
        int number = std::atoi(std::string(d.substr(1)).c_str());
        if (!localXServerAnswers(number)) {
            why = std::string("cannot connect to display ") + display;
            return false;
        }
    }
    return true;
#endif
}

}  // namespace platform::qt
