// kes-server migrate: every table of one store copied into another, an empty one (moving from
// SQLite to PostgreSQL, say, or back), ids and all, in one transaction.
#pragma once

#include <string>
#include <vector>

namespace server {

// `args` after "migrate": --from DB --to DB, each a SQLite file (sqlite:PATH) or a postgresql://
// address. Prints what it did, or why not; the exit status.
int runMigrate(const std::vector<std::string>& args);

}  // namespace server
