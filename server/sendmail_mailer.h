// Mail through a sendmail-compatible program, started with an argument vector, never a shell.
#pragma once

#include <string>

#include "server/core/mailer.h"

namespace server {

class SendmailMailer : public Mailer {
public:
    // `program` empty: nothing is configured and send() refuses. `from` is the envelope and
    // header sender.
    SendmailMailer(std::string program, std::string from);

    bool configured() const override { return !program_.empty(); }
    // Runs `program -i -f FROM -- TO` with the message on standard input; true when it exits 0
    // within 30 seconds.
    bool send(const Mail& mail) override;

private:
    std::string program_;
    std::string from_;
};

}  // namespace server
