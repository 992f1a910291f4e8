/*
 * Runs the store's statements on PostgreSQL through libpq. A connection prepares each SQL text
 * under a name of its own and hands out a statement that holds the name; the statement gathers its
 * bound values, sends them at the first step and then walks the rows of the finished result. Plain
 * commands, preparing and running share one check, which turns a failed result into a StoreError
 * and remembers a lost connection, so that usable() can tell the pool to let it go.
 */
#include "server/sql/postgres_connection.h"

#include <libpq-fe.h>

#include <vector>

#include "server/core/store.h"

namespace server::sql {

// Its advisory lock lets one of the instances starting together migrate; the others wait for it
// and then find the work done.
const Dialect& postgresDialect() {
    // A table of what differs, laid out by hand.
    // clang-format off
    static const Dialect dialect{
        .name = "postgresql", .numberedParameters = true, .serialKey = "BIGSERIAL PRIMARY KEY",
        .integerKey = "BIGINT PRIMARY KEY", .bigint = "BIGINT", .boolean = "BOOLEAN", .bytes = "BYTEA",
        .beginSnapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY",
        .migrationLock = "SELECT pg_advisory_xact_lock(4242023)",
        .lockUser = "SELECT 1 FROM users WHERE id = ? FOR NO KEY UPDATE",
        .tables = "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                  " AND table_type = 'BASE TABLE' ORDER BY table_name",
        .columns = "SELECT column_name, data_type, CASE WHEN column_default LIKE 'nextval(%' THEN 1 ELSE 0 END FROM information_schema.columns"
                   " WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position",
        .moveSequence = "SELECT setval(pg_get_serial_sequence('{table}', '{column}'),"
                        " (SELECT COALESCE(MAX({column}), 0) + 1 FROM {table}), FALSE)"};
    // clang-format on
    return dialect;
}

namespace {

constexpr Oid byteaType = 17;   // pg_type's bytea; text results show it escaped
constexpr int nullFormat = -1;  // a parameter bound as NULL; libpq is handed no value for it

class PostgresConnection;

class PostgresStatement : public Statement {
public:
    PostgresStatement(PostgresConnection& c, std::string name) : c_(c), name_(std::move(name)) {}
    ~PostgresStatement() override { PQclear(result_); }

    // Sent as decimal text with the type left to the server, so that 1 or 0 also fits a BOOLEAN
    // parameter.
    void bind(int index, std::int64_t value) override { set(index, std::to_string(value), 0); }
    void bind(int index, std::string_view text) override { set(index, std::string(text), 0); }
    // Format 1 is binary: libpq goes by the length then, and zero bytes inside the value survive.
    void bindBytes(int index, std::string_view bytes) override { set(index, std::string(bytes), 1); }
    void bindNull(int index) override { set(index, {}, nullFormat); }
    bool step() override;
    // Reads the text of the value, so it must be a number: NULL comes as an empty string and a
    // BOOLEAN as t or f, and stoll throws on both. Queries turn booleans into 1 or 0 with CASE for
    // this.
    std::int64_t integer(int column) override { return std::stoll(PQgetvalue(result_, row_, column)); }
    std::string text(int column) override {
        const char* value = PQgetvalue(result_, row_, column);
        if (PQftype(result_, column) != byteaType)
            return std::string(value, static_cast<std::size_t>(PQgetlength(result_, row_, column)));
        std::size_t length = 0;
        // libpq allocates the unescaped copy, so it goes back through PQfreemem once the string
        // has its own.
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
        if (!raw) throw StoreError("out of memory");
        std::string bytes(reinterpret_cast<const char*>(raw), length);
        PQfreemem(raw);
        return bytes;
    }
    bool null(int column) override { return PQgetisnull(result_, row_, column) != 0; }
    // Forgets the result and the bound values, so that the next step runs the statement again;
    // what the server prepared under the name stays.
    void reset() noexcept override {
        PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        values_.clear();
        formats_.clear();
    }

private:
    void set(int index, std::string value, int format) {
        // Parameters count from 1, the vectors from 0. Growing on demand lets them be bound in any
        // order, but one skipped below the highest goes out as empty text, not as NULL.
        const auto i = static_cast<std::size_t>(index - 1);
        if (values_.size() <= i) values_.resize(i + 1), formats_.resize(i + 1);
        values_[i] = std::move(value);
        formats_[i] = format;
    }

    PostgresConnection& c_;
    std::string name_;
    std::vector<std::string> values_;
    std::vector<int> formats_;  // 0 text, 1 bytes as they are, nullFormat for NULL
    PGresult* result_ = nullptr;
    int row_ = -1;
};

class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const std::string& conninfo)
        : Connection(postgresDialect()), db_(PQconnectdb(conninfo.c_str())) {
        // PQconnectdb gives null only when out of memory, and PQstatus calls that a bad connection
        // too. The message is copied before PQfinish frees it, and PQfinish is called here because
        // a constructor that throws gets no destructor.
        if (PQstatus(db_) != CONNECTION_OK) {
            const std::string why = db_ ? PQerrorMessage(db_) : "out of memory";
            PQfinish(db_);
            throw StoreError("cannot connect to the database: " + why);
        }
        // The server's notices ("already exists, skipping") are no news to the operator.
        PQsetNoticeProcessor(
            db_, [](void*, const char*) {}, nullptr);
    }
    ~PostgresConnection() override {
        dropStatements();
        PQfinish(db_);
    }

    void exec(const std::string& sql) override {
        PGresult* r = PQexec(db_, sql.c_str());
        check(r, "exec");
        PQclear(r);
    }
    void rollback() noexcept override {
        // Outside a transaction there is nothing to undo. A failed ROLLBACK is passed over, as
        // this must not throw.
        if (usable() && PQtransactionStatus(db_) != PQTRANS_IDLE) PQclear(PQexec(db_, "ROLLBACK"));
    }
    bool usable() const override { return !broken_ && PQstatus(db_) == CONNECTION_OK; }

    // The caller owns the result returned and must PQclear it.
    PGresult* run(const std::string& name, const std::vector<std::string>& values,
                  const std::vector<int>& formats) {
        // The pointers borrow from `values`, which outlives the call. NULL is told by a null
        // pointer, and its format becomes 0, since nullFormat is our own mark and no format libpq
        // knows.
        std::vector<const char*> pointers;
        std::vector<int> lengths, kinds;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const bool none = formats[i] == nullFormat;
            pointers.push_back(none ? nullptr : values[i].c_str());
            lengths.push_back(static_cast<int>(values[i].size()));
            kinds.push_back(none ? 0 : formats[i]);
        }
        PGresult* r = PQexecPrepared(db_, name.c_str(), static_cast<int>(values.size()), pointers.data(),
                                     lengths.data(), kinds.data(), 0);
        check(r, "statement");
        return r;
    }

protected:
    std::unique_ptr<Statement> compile(const std::string& sql, std::size_t number) override {
        std::string name = "s" + std::to_string(number);
        // Number 3 becomes "s3". A number may be used once per connection, as the server refuses
        // to prepare a name it already has. No parameter types are given, so it infers them from
        // the SQL.
        PGresult* r = PQprepare(db_, name.c_str(), sql.c_str(), 0, nullptr);
        check(r, "prepare");
        PQclear(r);
        return std::make_unique<PostgresStatement>(*this, std::move(name));
    }

private:
    // Clears and throws a failed result, with its SQLSTATE; a connection it lost is not reused.
    void check(PGresult* r, const char* what) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        // The state points into the result, so the message is put together before PQclear. It is
        // null when the error did not come from the server, as with a dropped connection.
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        std::string message = std::string(what) + " (" + (state ? state : "") + "): " + PQerrorMessage(db_);
        PQclear(r);
        if (PQstatus(db_) != CONNECTION_OK) broken_ = true;
        throw StoreError(message);
    }

    PGconn* db_;
    bool broken_ = false;
};

bool PostgresStatement::step() {
    // The first step runs the statement, later ones only move on: with two rows, row_ goes from -1
    // to 0 and 1, and at 2 the answer is false. A command without rows answers false at once.
    if (!result_) result_ = c_.run(name_, values_, formats_);
    return ++row_ < PQntuples(result_);
}

}  // namespace

std::unique_ptr<Connection> connectPostgres(const std::string& conninfo) {
    return std::make_unique<PostgresConnection>(conninfo);
}

}  // namespace server::sql
