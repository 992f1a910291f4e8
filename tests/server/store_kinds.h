// The two stores every store and service test runs over: SQLite in a temporary folder, and a
// fresh database of the tests' own PostgreSQL server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "postgres_server.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "server_test_support.h"

namespace servertest {

inline const char* const storeKinds[] = {"sqlite", "postgresql"};

// Null (and the test skipped by the caller) when PostgreSQL is not installed.
inline std::unique_ptr<server::Store> makeStore(const std::string& kind, const TempDir& dir) {
    if (kind == "sqlite") return std::make_unique<server::SqliteStore>(dir.file("scores.db"));
    PostgresServer* pg = PostgresServer::shared();
    if (!pg) return nullptr;
    return std::make_unique<server::PostgresStore>(pg->freshDatabase());
}

inline std::string kindName(const testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace servertest
