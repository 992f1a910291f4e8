// kes-server migrate: every account, registration and kept recording of one store copied into
// another, an empty one (moving from SQLite to PostgreSQL, say). Sessions, codes and rate windows are short-lived
// and stay behind.
#pragma once

#include <string>
#include <vector>

namespace server {

// `args` after "migrate": --from DB --to DB, each a SQLite file (sqlite:PATH) or a postgresql://
// address. Prints what it did, or why not; the exit status.
int runMigrate(const std::vector<std::string>& args);

}  // namespace server
