// The stores every store and service test runs over: SQLite in a temporary folder, a fresh
// database of the tests' own PostgreSQL server, and the store in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "postgres_server.h"
#include "server/core/memory_store.h"
#include "server/sql/open_store.h"
#include "server_test_support.h"

namespace servertest {

inline const char* const storeKinds[] = {"sqlite", "postgresql", "memory"};

// Null (and the test skipped by the caller) when PostgreSQL is not installed.
inline std::unique_ptr<server::Store> makeStore(const std::string& kind, const TempDir& dir) {
    if (kind == "sqlite") return server::sql::openStore(dir.file("scores.db"));
    if (kind == "memory") return std::make_unique<server::MemoryStore>();
    PostgresServer* pg = PostgresServer::shared();
    if (!pg) return nullptr;
    return server::sql::openStore(pg->freshDatabase());
}

inline std::string kindName(const testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace servertest
