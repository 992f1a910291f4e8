// Waiting for the Qt event loop to have work without doing that work.
#pragma once

#include <cstdint>

namespace platform::qt {

// Blocks until the main thread's event dispatcher has something to dispatch (an X event, a posted
// event, a due timer, a socket notifier) or `ms` milliseconds have passed, and dispatches nothing:
// the next processEvents does. False at once when the dispatcher is not one this can watch (Qt
// without GLib, or QT_NO_GLIB set). Main thread, outside any event handler.
bool waitForDispatcherWork(std::uint32_t ms);

}  // namespace platform::qt
