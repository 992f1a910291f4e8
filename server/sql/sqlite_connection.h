// SQLite behind the connection seam: one file in write-ahead-log mode, foreign keys on.
#pragma once

#include <memory>
#include <string>

#include "server/sql/connection.h"

namespace server::sql {

// How far a commit goes before it returns: `full` waits for the disk, so an answered
// registration survives a power cut; `normal` leaves the last commits in the operating system's
// cache, which a crash of the process does not lose but a power cut may.
enum class Sync { full, normal };

const Dialect& sqliteDialect();

// Opens or creates the file. Throws StoreError when it cannot be opened or is no database.
std::unique_ptr<Connection> openSqlite(const std::string& path, Sync sync);

}  // namespace server::sql
