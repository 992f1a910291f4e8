// PostgreSQL behind the connection seam, over libpq; a connection the server dropped says so
// and is given up by the pool, so that the next request connects afresh.
#pragma once

#include <memory>
#include <string>

#include "server/sql/connection.h"

namespace server::sql {

const Dialect& postgresDialect();

// `conninfo`: a libpq connection string or postgresql:// address. Throws StoreError when the
// server cannot be reached.
std::unique_ptr<Connection> connectPostgres(const std::string& conninfo);

}  // namespace server::sql
