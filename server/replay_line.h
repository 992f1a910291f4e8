// The replay worker's one result line: written by the worker, read by the server.
#pragma once

#include <string>
#include <string_view>

#include "server/core/replay_check.h"

namespace server {

// One line, newline included; the error text goes last, so it needs no quoting.
std::string formatOutcome(const ReplayOutcome& outcome);
// What a worker's line says; `failed` for anything that is not such a line.
ReplayOutcome parseOutcome(std::string_view line);

}  // namespace server
