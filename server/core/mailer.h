// Hands a finished mail to the system's mail transport.
#pragma once

#include <string>

namespace server {

struct Mail {
    std::string to;       // one checked address
    std::string subject;  // one line
    std::string body;
};

// Called from request threads; blocks until the transport has taken the mail or refused it.
class Mailer {
public:
    virtual ~Mailer() = default;
    // Whether a transport is configured at all; without one, requests are only stored.
    virtual bool configured() const = 0;
    // True when the transport took the mail.
    virtual bool send(const Mail& mail) = 0;
};

}  // namespace server
