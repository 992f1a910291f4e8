// The wait over GLib's main context, which Qt's dispatcher runs on: prepare, query, poll and
// check, as one iteration does, but no dispatch, so what woke the wait is still there to handle.
#include "platform/qt/event_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#ifdef KES_HAVE_GLIB
#include <glib.h>

#include <vector>
#endif

namespace platform::qt {

bool waitForDispatcherWork(std::uint32_t ms) {
#ifdef KES_HAVE_GLIB
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // The main thread's GLib dispatcher runs on the default context; any other kind of dispatcher
    // polls what this cannot see.
    if (!app || QThread::currentThread() != app->thread() || !dispatcher ||
        !dispatcher->inherits("QEventDispatcherGlib"))
        return false;
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return false;
    gint priority = 0;
    // A source already ready (a posted event, a due timer) needs no wait.
    if (!g_main_context_prepare(context, &priority)) {
        static std::vector<GPollFD> fds(16);
        gint timeout = -1;
        gint count;
        while ((count = g_main_context_query(context, priority, &timeout, fds.data(),
                                             static_cast<gint>(fds.size()))) > static_cast<gint>(fds.size()))
            fds.resize(static_cast<std::size_t>(count));
        const gint wait =
            timeout < 0 || static_cast<std::uint32_t>(timeout) > ms ? static_cast<gint>(ms) : timeout;
        GPollFunc poll = g_main_context_get_poll_func(context);
        poll(fds.data(), static_cast<guint>(count), wait);
        // Marks what became ready, so that the next dispatch finds it; dispatches nothing.
        g_main_context_check(context, priority, fds.data(), count);
    }
    g_main_context_release(context);
    return true;
#else
    (void)ms;
    return false;
#endif
}

}  // namespace platform::qt
