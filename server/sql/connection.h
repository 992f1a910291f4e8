// The seam between the one SQL store and a database: a connection prepares statements, binds
// parameters by position, steps through rows and reads columns, and runs transactions. An
// adapter per database (sqlite_connection.h, postgres_connection.h) stands behind it; what SQL
// itself says differently is the dialect's (dialect.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/sql/dialect.h"

namespace server::sql {

// One prepared statement, kept by its connection for the connection's life.
class Statement {
public:
    virtual ~Statement() = default;
    // Parameters count from 1. `bytes` binds a value that is not text (a recording).
    virtual void bind(int index, std::int64_t value) = 0;
    virtual void bind(int index, std::string_view text) = 0;
    virtual void bindBytes(int index, std::string_view bytes) = 0;
    virtual void bindNull(int index) = 0;
    // Runs the statement at its first call, then moves on a row; true while it stands on one.
    virtual bool step() = 0;
    // Columns of the row it stands on count from 0; `text` reads bytes as they were bound.
    virtual std::int64_t integer(int column) = 0;
    virtual std::string text(int column) = 0;
    virtual bool null(int column) = 0;
    // Ready to be bound and run again; never throws.
    virtual void reset() noexcept = 0;
};

class Connection {
public:
    explicit Connection(const Dialect& dialect) : dialect_(dialect) {}
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Dialect& dialect() const { return dialect_; }
    // The statement of this SQL, written with `?` for its parameters (dialect.h); prepared at its
    // first use on this connection and found again by its text.
    Statement& prepare(const std::string& sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end())
            it = statements_.emplace(sql, compile(translate(dialect_, sql), statements_.size())).first;
        return *it->second;
    }
    // Statements without parameters, one or several (the schema, BEGIN, COMMIT).
    virtual void exec(const std::string& sql) = 0;
    // Ends an open transaction without its changes; never throws.
    virtual void rollback() noexcept = 0;
    // False once the database dropped the connection, which is then not handed out again.
    virtual bool usable() const = 0;

protected:
    // Prepares the SQL, already in the dialect's words, as this connection's statement `number`.
    virtual std::unique_ptr<Statement> compile(const std::string& sql, std::size_t number) = 0;
    // For the adapter's destructor: the statements go before the database connection closes.
    void dropStatements() { statements_.clear(); }

private:
    const Dialect& dialect_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
};

// A statement in use: binds in order, and is reset when it goes.
class Query {
public:
    Query(Connection& connection, const std::string& sql) : s_(connection.prepare(sql)) {}
    ~Query() { s_.reset(); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(std::int64_t value) {
        s_.bind(++index_, value);
        return *this;
    }
    Query& bind(const std::string& text) {
        s_.bind(++index_, std::string_view(text));
        return *this;
    }
    Query& bindBytes(std::string_view bytes) {
        s_.bindBytes(++index_, bytes);
        return *this;
    }
    Query& bindNull() {
        s_.bindNull(++index_);
        return *this;
    }
    bool step() { return s_.step(); }
    // Runs it through, whatever rows it gives.
    void run() {
        while (s_.step()) {
        }
    }
    std::int64_t integer(int column) { return s_.integer(column); }
    std::string text(int column) { return s_.text(column); }
    bool null(int column) { return s_.null(column); }

private:
    Statement& s_;
    int index_ = 0;
};

// A transaction begun with one of the dialect's BEGINs, rolled back when left by an exception.
class Transaction {
public:
    Transaction(Connection& connection, const std::string& begin) : c_(connection) { c_.exec(begin); }
    ~Transaction() {
        if (!done_) c_.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        c_.exec("COMMIT");
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

}  // namespace server::sql
