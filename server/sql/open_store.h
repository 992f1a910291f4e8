// The one way a store is chosen from its address, for the server and for `kes-server migrate`.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/sql/sql_store.h"
#include "server/sql/sqlite_connection.h"

namespace server::sql {

// A postgresql:// (or postgres://) address names a PostgreSQL database.
bool isPostgresAddress(std::string_view address);

// A PostgreSQL address, or a SQLite file as `sqlite:PATH` or the bare path; `sync` is SQLite's.
// Opens it and brings its schema up to date; throws StoreError when that cannot be done.
std::unique_ptr<SqlStore> openStore(const std::string& address, Sync sync = Sync::full);

}  // namespace server::sql
