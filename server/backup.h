// kes-server backup: a consistent copy of a SQLite database while the server keeps running.
#pragma once

#include <string>
#include <vector>

namespace server {

// `args` after "backup": FILE, then the settings that name the database ([--config FILE]
// [--database DB]), as the server reads them. Copies the database into FILE, a new file that only
// its owner may read, through SQLite's online backup in one read transaction, so the copy is one
// moment of the database whatever the server writes meanwhile; checks the copy, then prints what
// it copied. A PostgreSQL database is refused (pg_dump backs it up). The exit status.
int runBackup(const std::vector<std::string>& args);

}  // namespace server
