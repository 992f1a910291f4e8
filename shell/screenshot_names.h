// Where a screenshot goes: its time-stamped file name, from a clock the caller passes in.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace shell {

// The local time of day as the desktop shows it; tests pass a fixed one.
using LocalClock = std::function<std::tm()>;

// The system clock in the local time zone.
std::tm localNow();

// "<folder>/<program>-YYYYMMDD-HHMMSS.png" for the play area, "...-window.png" for the window;
// an empty folder is the current one. When a file of that name exists (a second shot within the
// same second) the name gets "-2", "-3" ... up to "-99", after which the last is overwritten.
std::string screenshotPath(std::string folder, const std::string& programName, const std::tm& when,
                           bool wholeWindow);

}  // namespace shell
