/*
 * Picks the database by the address's prefix and gives SqlStore a dialect with the matching
 * opener, which the store's pool calls when it needs a connection.
 */
#include "server/sql/open_store.h"

#include "server/sql/postgres_connection.h"

namespace server::sql {

bool isPostgresAddress(std::string_view address) {
    return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::unique_ptr<SqlStore> openStore(const std::string& address, Sync sync) {
    if (isPostgresAddress(address))
        // The address may carry a password: errors name the database without it.
        return std::make_unique<SqlStore>(
            postgresDialect(), [address] { return connectPostgres(address); }, "the database");
    // Seven is the length of "sqlite:", so sqlite:scores.db and scores.db name the same file.
    const std::string path = address.starts_with("sqlite:") ? address.substr(7) : address;
    return std::make_unique<SqlStore>(
        sqliteDialect(), [path, sync] { return openSqlite(path, sync); }, path);
}

}  // namespace server::sql
