// Whether Qt can open a display, asked before QApplication exists (which aborts without one).
#pragma once

#include <string>

namespace platform::qt {

// True when QT_QPA_PLATFORM names a platform that needs no display server, when a Wayland
// display is named, or when the X display in $DISPLAY accepts a connection. Otherwise false, with
// `why` saying what is missing in one line.
bool displayAvailable(std::string& why);

}  // namespace platform::qt
