// kes-server operator add EMAIL: an operator's account for the publisher's desk, its password read
// from standard input or a file, never from the command line, where any user could see it.
#pragma once

#include <string>
#include <vector>

namespace server {

// `args` after "operator": add EMAIL [--password-file FILE] and the server's own settings
// (--config, --database, ...), which name the store. Prints what it did, or why not; the exit status.
int runOperator(const std::vector<std::string>& args);

}  // namespace server
