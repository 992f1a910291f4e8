// Launching the user's web browser on an address.
#pragma once

#include <string_view>

namespace platform {

class Browser {
public:
    virtual ~Browser() = default;

    // Starts a browser showing `address` (an http URL, passed as one argument, never through a
    // shell) and returns once it has been started, without waiting for it to end. False when no
    // browser could be started; the caller tells the user. Main thread.
    virtual bool open(std::string_view address) = 0;
};

}  // namespace platform
