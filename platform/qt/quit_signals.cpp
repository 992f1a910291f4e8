// A self-pipe turns the quit signals into an event of the Qt loop.
#include "platform/qt/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace platform::qt {

namespace {

// The constructor opens this pipe and watches its read end before installing the handlers, so a
// signal finds a valid write end; the destructor restores default handling before closing it.
int pipeFds[2] = {-1, -1};
constexpr int quitSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] auto n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> callback) : onSignal_(std::move(callback)) {
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char buffer[16];
        // Drains the non-blocking pipe until read fails, so three signals queued together give one
        // callback.
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        if (onSignal_) onSignal_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : quitSignals) ::sigaction(s, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    // Without a notifier the constructor returned early, and the pipe may belong to another
    // instance.
    if (!notifier_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int s : quitSignals) ::sigaction(s, &action, nullptr);
    notifier_.reset();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

}  // namespace platform::qt
