#include "server/sql/sqlite_connection.h"

#include <sqlite3.h>

#include "server/core/store.h"

namespace server::sql {

// The row id is the key SQLite numbers. BEGIN IMMEDIATE takes the write lock at once, which a
// deferred BEGIN would take at its first write and might then have to give up; a deferred BEGIN
// is the snapshot.
const Dialect& sqliteDialect() {
    // A table of what differs, laid out by hand.
    // clang-format off
    static const Dialect dialect{
        .name = "sqlite", .trueWord = "1", .falseWord = "0",
        .serialKey = "INTEGER PRIMARY KEY", .integerKey = "INTEGER PRIMARY KEY", .bigint = "INTEGER",
        .boolean = "INTEGER", .bytes = "BLOB", .beginWrite = "BEGIN IMMEDIATE", .oneWriter = true,
        .tables = "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name",
        .columns = "SELECT name, type, 0 FROM pragma_table_info(?) ORDER BY cid"};
    // clang-format on
    return dialect;
}

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~SqliteStatement() override { sqlite3_finalize(s_); }

    void bind(int index, std::int64_t value) override {
        if (sqlite3_bind_int64(s_, index, value) != SQLITE_OK) fail(db_, "bind");
    }
    void bind(int index, std::string_view text) override {
        if (sqlite3_bind_text64(s_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
            SQLITE_OK)
            fail(db_, "bind");
    }
    void bindBytes(int index, std::string_view bytes) override {
        // A zero-length blob, not NULL, for empty bytes.
        if (sqlite3_bind_blob64(s_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                                SQLITE_TRANSIENT) != SQLITE_OK)
            fail(db_, "bind");
    }
    void bindNull(int index) override {
        if (sqlite3_bind_null(s_, index) != SQLITE_OK) fail(db_, "bind");
    }
    bool step() override {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, "step");
    }
    std::int64_t integer(int column) override { return sqlite3_column_int64(s_, column); }
    std::string text(int column) override {
        const void* p = sqlite3_column_blob(s_, column);
        return p ? std::string(static_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(s_, column)))
                 : std::string();
    }
    bool null(int column) override { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
    void reset() noexcept override {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

class SqliteConnection : public Connection {
public:
    SqliteConnection(const std::string& path, Sync sync) : Connection(sqliteDialect()) {
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        try {
            // The first read of the file: here a file that is no database is found out.
            exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
            exec(sync == Sync::full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }
    ~SqliteConnection() override {
        dropStatements();
        sqlite3_close(db_);
    }

    void exec(const std::string& sql) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreError(text);
        }
    }
    void rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // A file stays open; a failed statement leaves the connection as good as before.
    bool usable() const override { return true; }

protected:
    std::unique_ptr<Statement> compile(const std::string& sql, std::size_t) override {
        return std::make_unique<SqliteStatement>(db_, sql);
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path, Sync sync) {
    return std::make_unique<SqliteConnection>(path, sync);
}

}  // namespace server::sql
