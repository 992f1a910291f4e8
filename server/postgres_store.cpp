// PostgreSQL behind the store over libpq: a pool of connections, each with its statements
// prepared once; a connection that breaks is dropped, and the next request opens a fresh one.
#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <map>

#include "server/list_query.h"

namespace server {

namespace {

// Numbered as the SQLite store's migrations, in this database's own words.
const std::vector<const char*>& migrations() {
    // A step's place in the list is its version: a database at version 1 gets steps 2 and 3 on the
    // next start. New steps go at the end, since a change to one already applied never reaches the
    // databases past it. Step 3 counts both lists before it creates the triggers, so the rows it
    // has just inserted are not counted twice.
    static const std::vector<const char*> list = {
        // 1: accounts, registrations, the list, secrets and counters.
        "CREATE TABLE users(id BIGSERIAL PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE,"
        " password_hash TEXT NOT NULL, created BIGINT NOT NULL);"
        "CREATE TABLE registrations(id BIGSERIAL PRIMARY KEY, user_id BIGINT NOT NULL REFERENCES users(id),"
        " score INTEGER NOT NULL, game_time INTEGER NOT NULL, total_time INTEGER NOT NULL, speed INTEGER NOT "
        "NULL,"
        " system TEXT NOT NULL, checksum BIGINT NOT NULL, length BIGINT NOT NULL, machine_id TEXT NOT NULL,"
        " client_address TEXT NOT NULL, hidden_reason TEXT NOT NULL, at BIGINT NOT NULL);"
        "CREATE INDEX registrations_by_user ON registrations(user_id, at DESC);"
        "CREATE TABLE best_scores(user_id BIGINT PRIMARY KEY REFERENCES users(id), score INTEGER NOT NULL,"
        " at BIGINT NOT NULL, registration_id BIGINT NOT NULL);"
        "CREATE INDEX best_scores_by_rank ON best_scores(score DESC, at ASC, user_id ASC);"
        "CREATE TABLE codes(digest TEXT PRIMARY KEY, purpose TEXT NOT NULL, user_id BIGINT NOT NULL,"
        " expires BIGINT NOT NULL);"
        "CREATE TABLE sessions(digest TEXT PRIMARY KEY, user_id BIGINT NOT NULL, expires BIGINT NOT NULL);"
        "CREATE TABLE rate_windows(key TEXT NOT NULL, window_start BIGINT NOT NULL, expires BIGINT NOT NULL,"
        " count BIGINT NOT NULL, PRIMARY KEY(key, window_start));"
        "CREATE TABLE send_requests(id BIGSERIAL PRIMARY KEY, computer_id TEXT NOT NULL, sender TEXT NOT "
        "NULL,"
        " recipient TEXT NOT NULL, client_address TEXT NOT NULL, mailed BOOLEAN NOT NULL, at BIGINT NOT "
        "NULL);",
        // 2: the verdict of each registration's replayed recording.
        "ALTER TABLE registrations ADD COLUMN verified BOOLEAN NOT NULL DEFAULT FALSE;"
        "ALTER TABLE registrations ADD COLUMN verdict TEXT NOT NULL DEFAULT '';"
        "CREATE INDEX registrations_verified ON registrations(user_id, score DESC, at ASC)"
        " WHERE verified AND hidden_reason = '';",
        // 3: each player's best verified score kept as the list keeps the best listed one, and
        // the size of both lists kept by triggers, so that no page counts or scans either list.
        "CREATE TABLE verified_best(user_id BIGINT PRIMARY KEY REFERENCES users(id), score INTEGER NOT NULL,"
        " at BIGINT NOT NULL, registration_id BIGINT NOT NULL);"
        "INSERT INTO verified_best SELECT DISTINCT ON (user_id) user_id, score, at, id FROM registrations"
        " WHERE verified AND hidden_reason = '' ORDER BY user_id, score DESC, at ASC, id ASC;"
        "CREATE INDEX verified_best_by_rank ON verified_best(score DESC, at ASC, user_id ASC);"
        "CREATE TABLE list_sizes(verified BOOLEAN PRIMARY KEY, players BIGINT NOT NULL);"
        "INSERT INTO list_sizes VALUES(FALSE, (SELECT COUNT(*) FROM best_scores)),"
        " (TRUE, (SELECT COUNT(*) FROM verified_best));"
        "CREATE FUNCTION list_size_follows() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        " UPDATE list_sizes SET players = players + CASE TG_OP WHEN 'INSERT' THEN 1 ELSE -1 END"
        " WHERE verified = (TG_TABLE_NAME = 'verified_best'); RETURN NULL; END $$;"
        "CREATE TRIGGER best_scores_size AFTER INSERT OR DELETE ON best_scores"
        " FOR EACH ROW EXECUTE FUNCTION list_size_follows();"
        "CREATE TRIGGER verified_best_size AFTER INSERT OR DELETE ON verified_best"
        " FOR EACH ROW EXECUTE FUNCTION list_size_follows();",
    };
    return list;
}

// One result, cleared when it goes.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    // A copy would clear the same PGresult twice. run() can still return a Result by value,
    // because it is built directly in the caller's place.
    Result(const Result&) = delete;
    int rows() const { return PQntuples(r_); }
    // The value is copied out, so it outlives the Result. An SQL NULL reads as an empty string.
    std::string text(int row, int column) const { return PQgetvalue(r_, row, column); }
    // Parses the text form of a number. A boolean column arrives as "t" or "f", on which stoll
    // throws, so queries cast it with ::int or select 0 or 1 instead.
    std::int64_t integer(int row, int column) const { return std::stoll(PQgetvalue(r_, row, column)); }

private:
    PGresult* r_;
};

}  // namespace

// One libpq connection and the statements prepared on it. Prepared statements belong to the
// database session, so the map must live and die with the connection. A Lease gives it to one user
// at a time, which is why nothing in here locks.
struct PostgresStore::Connection {
    PGconn* db = nullptr;
    // The key is the pointer, not the text, so SQL given to run() must keep its address and
    // content as long as the connection lives. Literals and static strings do; a temporary
    // string's buffer could be reused and find the wrong statement.
    std::map<const char*, std::string> prepared;  // statement name by the SQL literal's address
    // Set by fail() when the link itself is lost; it tells Transaction to skip the rollback and
    // Lease to drop the connection.
    bool broken = false;

    // Needed after a failed connect too, as libpq hands out an object to be finished even then.
    ~Connection() { PQfinish(db); }

    // Tells a refused statement from a lost connection: after a duplicate key, say, the status is
    // still CONNECTION_OK and the connection can be used again once its transaction is rolled
    // back.
    [[noreturn]] void fail(const char* what) {
        if (PQstatus(db) != CONNECTION_OK) broken = true;
        throw StoreError(std::string(what) + ": " + PQerrorMessage(db));
    }

    // PQexec takes several statements in one string, which a prepared statement cannot, and the
    // migrations rely on that. A result with rows also counts as success, as for the SELECT that
    // takes the migration lock; the rows are dropped.
    void exec(const char* sql) {
        PGresult* r = PQexec(db, sql);
        ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail("exec");
    }

    // Runs a prepared statement with text parameters.
    Result run(const char* sql, const std::vector<std::string>& params) {
        auto it = prepared.find(sql);
        if (it == prepared.end()) {
            // Names count up with the map: s0, s1, s2. A failed prepare adds no entry, and the
            // server keeps no statement for it, so the next attempt can use the same name.
            std::string name = "s" + std::to_string(prepared.size());
            // No parameter types are given, so the server infers each from its place in the SQL.
            // Where the SQL spells out a cast, as in $1::boolean, that cast settles the type.
            PGresult* r = PQprepare(db, name.c_str(), sql, static_cast<int>(params.size()), nullptr);
            ExecStatusType status = PQresultStatus(r);
            PQclear(r);
            if (status != PGRES_COMMAND_OK) fail("prepare");
            it = prepared.emplace(sql, name).first;
        }
        std::vector<const char*> values;
        // These pointers reach into params, which therefore must not change or go away before the
        // execution below returns.
        for (const auto& p : params) values.push_back(p.c_str());
        PGresult* r = PQexecPrepared(db, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                     nullptr, nullptr, 0);
        ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The SQLSTATE is copied first because the field points into the result that PQclear
            // frees. The message that fail() adds comes from the connection and is still there
            // afterwards.
            std::string state =
                PQresultErrorField(r, PG_DIAG_SQLSTATE) ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "";
            PQclear(r);
            fail(("statement (" + state + ")").c_str());
        }
        return Result(r);
    }
};

namespace {

std::unique_ptr<PostgresStore::Connection> connect(const std::string& conninfo) {
    auto c = std::make_unique<PostgresStore::Connection>();
    // PQconnectdb reports failure through the status, not by throwing. The unique_ptr already owns
    // the connection when fail() throws, so it is finished on that path as well.
    c->db = PQconnectdb(conninfo.c_str());
    if (PQstatus(c->db) != CONNECTION_OK) c->fail("cannot connect to the database");
    // The server's notices ("already exists, skipping") are no news to the operator.
    PQsetNoticeProcessor(
        c->db, [](void*, const char*) {}, nullptr);
    return c;
}

// Begins on construction and rolls back on destruction unless commit() went through, so an early
// return or an exception leaves nothing half written. Declare it after the Lease: locals are
// destroyed in reverse order, so the transaction ends before the connection returns to the pool.
class Transaction {
public:
    // For reads that must all see the same state of the database.
    static constexpr const char* reads = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

    explicit Transaction(PostgresStore::Connection& c, const char* begin = "BEGIN") : c_(c) {
        c_.exec(begin);
    }
    void commit() {
        c_.exec("COMMIT");
        // Reached only when COMMIT succeeded; if exec() throws, the destructor still sends a
        // ROLLBACK.
        done_ = true;
    }
    ~Transaction() {
        // Calls PQexec directly because exec() can throw, and a throw from a destructor, perhaps
        // during another exception, would end the process.
        if (!done_ && !c_.broken) PQclear(PQexec(c_.db, "ROLLBACK"));
    }

private:
    PostgresStore::Connection& c_;
    bool done_ = false;
};

// run() takes all parameters as text, so numbers go through here first.
std::string n(std::int64_t v) { return std::to_string(v); }

// A code by itself, or granted with a registration in the same commit.
void storeCode(PostgresStore::Connection& c, const std::string& purpose, const std::string& digest,
               std::int64_t userId, Millis expires) {
    // A digest that is already stored does not fail the insert: its purpose, owner and expiry are
    // all replaced by the new grant.
    c.run(
        "INSERT INTO codes(digest, purpose, user_id, expires) VALUES($1, $2, $3, $4)"
        " ON CONFLICT (digest) DO UPDATE SET purpose = excluded.purpose, user_id = excluded.user_id,"
        " expires = excluded.expires",
        {digest, purpose, n(userId), n(expires)});
}

}  // namespace

// Holds one connection for the length of a scope, taken from the idle pool or newly opened.
// Nothing limits the pool: it grows to as many connections as were ever leased at once. Methods
// take a single Lease and pass its Connection to helpers, since a second Lease would be another
// session, outside the first one's transaction.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store) {
        {
            std::lock_guard lock(store_.mutex_);
            if (!store_.idle_.empty()) {
                // The connection returned last is taken first, so those with statements already
                // prepared are the ones reused.
                c_ = std::move(store_.idle_.back());
                store_.idle_.pop_back();
            }
        }
        // Connecting happens outside the lock, so a slow database does not hold up threads that
        // only need an idle connection. A failure throws StoreError out of the method that asked.
        if (!c_) c_ = connect(store_.conninfo_);
    }
    // On the early return c_ is destroyed instead of pooled, which closes the connection and
    // forgets its prepared statements with it.
    ~Lease() {
        // A connection the server dropped (a restart, say) is not handed out again.
        if (c_->broken || PQstatus(c_->db) != CONNECTION_OK) return;
        std::lock_guard lock(store_.mutex_);
        store_.idle_.push_back(std::move(c_));
    }
    Connection& operator*() { return *c_; }

private:
    PostgresStore& store_;
    std::unique_ptr<Connection> c_;
};

// Brings the schema up to date before the store can be used, on a connection that then becomes the
// first in the pool. All steps share one transaction, and PostgreSQL can roll back schema changes,
// so a failing step leaves both the tables and the stored version as they were.
PostgresStore::PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {
    Lease lease(*this);
    Connection& c = *lease;
    Transaction t(c);
    // One instance migrates; the others wait here and then find the work done.
    c.exec("SELECT pg_advisory_xact_lock(4242023)");
    c.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    // The version must be read after the lock is held. At the default isolation level each
    // statement sees what was committed before it began, so an instance that had to wait reads the
    // version the first one wrote and runs no step twice.
    Result v = c.run("SELECT version FROM schema_version", {});
    std::int64_t version = 0;
    if (v.rows() > 0)
        version = v.integer(0, 0);
    else
        c.run("INSERT INTO schema_version VALUES(0)", {});
    const auto& list = migrations();
    // A database migrated by a newer program is refused before anything in it is changed, as its
    // tables may no longer fit these statements.
    if (version > static_cast<std::int64_t>(list.size()))
        throw StoreError("the database has schema version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(list.size()));
    // The version counts the steps done, so it is also the index of the next one: at version 2
    // only list[2], the third step, runs.
    for (auto i = static_cast<std::size_t>(version); i < list.size(); ++i) c.exec(list[i]);
    c.run("UPDATE schema_version SET version = $1", {n(static_cast<std::int64_t>(list.size()))});
    t.commit();
}

// Defined here because the pool's unique_ptrs need the complete Connection type to destroy it.
PostgresStore::~PostgresStore() = default;

// The unique email_key decides, not a lookup beforehand, so two simultaneous sign-ups for one
// address cannot both succeed. The loser's insert returns no row and gives nullopt.
std::optional<std::int64_t> PostgresStore::createUser(const std::string& email, const std::string& hash,
                                                      Millis at) {
    Lease lease(*this);
    Result r = (*lease).run(
        "INSERT INTO users(email, email_key, password_hash, created) VALUES($1, $2, $3, $4)"
        " ON CONFLICT (email_key) DO NOTHING RETURNING id",
        {email, emailKey(email), hash, n(at)});
    if (r.rows() == 0) return std::nullopt;
    return r.integer(0, 0);
}

// Compares emailKey() of the argument with the key createUser stored, so both must go on using the
// same function. The email returned is the one given at creation, not the key.
std::optional<User> PostgresStore::findUser(const std::string& email) {
    Lease lease(*this);
    Result r =
        (*lease).run("SELECT id, email, password_hash FROM users WHERE email_key = $1", {emailKey(email)});
    if (r.rows() == 0) return std::nullopt;
    return User{r.integer(0, 0), r.text(0, 1), r.text(0, 2)};
}

std::optional<User> PostgresStore::userById(std::int64_t id) {
    Lease lease(*this);
    Result r = (*lease).run("SELECT id, email, password_hash FROM users WHERE id = $1", {n(id)});
    if (r.rows() == 0) return std::nullopt;
    return User{r.integer(0, 0), r.text(0, 1), r.text(0, 2)};
}

// An unknown id matches no row and passes without an error.
void PostgresStore::setPasswordHash(std::int64_t userId, const std::string& hash) {
    Lease lease(*this);
    (*lease).run("UPDATE users SET password_hash = $1 WHERE id = $2", {hash, n(userId)});
}

// The registration, the player's place in the list and a granted code are committed together, so
// none of them is visible without the others. The verdict fields of r are not stored here;
// setVerdict writes them.
std::int64_t PostgresStore::addRegistration(const Registration& r) {
    Lease lease(*this);
    Connection& c = *lease;
    Transaction t(c);
    Result id = c.run(
        "INSERT INTO registrations(user_id, score, game_time, total_time, speed, system, checksum, length,"
        " machine_id, client_address, hidden_reason, at) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, "
        "$11, $12)"
        " RETURNING id",
        {n(r.userId), n(r.score), n(r.gameTime), n(r.totalTime), n(r.speed), r.system, n(r.checksum),
         n(r.length), r.machineId, r.clientAddress, r.hiddenReason, n(r.at)});
    const std::int64_t registration = id.integer(0, 0);
    // A registration with a hidden reason is kept but never enters the list. Otherwise the row
    // changes only for a strictly higher score: with 500 listed, another 500 keeps the earlier
    // time and so the better rank, while 501 replaces score, time and registration.
    if (r.hiddenReason.empty())
        c.run(
            "INSERT INTO best_scores(user_id, score, at, registration_id) VALUES($1, $2, $3, $4)"
            " ON CONFLICT (user_id) DO UPDATE SET score = excluded.score, at = excluded.at,"
            " registration_id = excluded.registration_id WHERE excluded.score > best_scores.score",
            {n(r.userId), n(r.score), n(r.at), n(registration)});
    if (!r.grantedCode.empty()) storeCode(c, r.grantedPurpose, r.grantedCode, r.userId, r.grantedExpires);
    t.commit();
    return registration;
}

std::optional<Registration> PostgresStore::registrationById(std::int64_t id) {
    Lease lease(*this);
    Result q = (*lease).run(
        "SELECT user_id, score, game_time, total_time, speed, system, checksum, length, machine_id,"
        " client_address, hidden_reason, at, verified::int, verdict FROM registrations WHERE id = $1",
        {n(id)});
    if (q.rows() == 0) return std::nullopt;
    Registration r;
    r.userId = q.integer(0, 0);
    r.score = static_cast<std::int32_t>(q.integer(0, 1));
    r.gameTime = static_cast<std::int32_t>(q.integer(0, 2));
    r.totalTime = static_cast<std::int32_t>(q.integer(0, 3));
    r.speed = static_cast<std::int32_t>(q.integer(0, 4));
    r.system = q.text(0, 5);
    // Checksum and length are unsigned 32-bit values, which can exceed a PostgreSQL INTEGER; their
    // columns are BIGINT and the cast back loses nothing.
    r.checksum = static_cast<std::uint32_t>(q.integer(0, 6));
    r.length = static_cast<std::uint32_t>(q.integer(0, 7));
    r.machineId = q.text(0, 8);
    r.clientAddress = q.text(0, 9);
    r.hiddenReason = q.text(0, 10);
    r.at = q.integer(0, 11);
    r.verified = q.integer(0, 12) != 0;
    r.verdict = q.text(0, 13);
    return r;
}

// Records the verdict and recomputes the player's row in verified_best in the same transaction, so
// the list never disagrees with the registrations it is drawn from.
void PostgresStore::setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) {
    Lease lease(*this);
    Connection& c = *lease;
    Transaction t(c);
    Result owner = c.run("SELECT user_id FROM registrations WHERE id = $1", {n(registrationId)});
    // For an unknown registration the transaction rolls back on return, with nothing written and
    // no error.
    if (owner.rows() == 0) return;
    // The lock taken next is of the NO KEY kind: it holds off another verdict for the same player,
    // but not new registrations, whose foreign key check needs only a key share lock on the user.
    const std::string userId = owner.text(0, 0);
    // One player's verdicts go one at a time, so that each looks again at the others' outcome.
    c.run("SELECT 1 FROM users WHERE id = $1 FOR NO KEY UPDATE", {userId});
    c.run("UPDATE registrations SET verified = $1::boolean, verdict = $2 WHERE id = $3",
          {verified ? "true" : "false", reason, n(registrationId)});
    // The verdict may have made or unmade the player's best verified score: look again.
    Result best = c.run(
        "SELECT score, at, id FROM registrations WHERE user_id = $1 AND verified AND hidden_reason = ''"
        " ORDER BY score DESC, at ASC, id ASC LIMIT 1",
        {userId});
    // Unlike the upsert in addRegistration this one has no score condition, because the best may
    // also fall: if a verified 700 is withdrawn and 650 remains, the row must go down to 650. With
    // no verified score left, the row is deleted.
    if (best.rows() > 0)
        c.run(
            "INSERT INTO verified_best(user_id, score, at, registration_id) VALUES($1, $2, $3, $4)"
            " ON CONFLICT (user_id) DO UPDATE SET score = excluded.score, at = excluded.at,"
            " registration_id = excluded.registration_id",
            {userId, best.text(0, 0), best.text(0, 1), best.text(0, 2)});
    else
        c.run("DELETE FROM verified_best WHERE user_id = $1", {userId});
    t.commit();
}

namespace {

// Reads the count that the triggers keep instead of counting the list. They fire on inserts and
// deletes only, so an upsert that merely updates a player's row leaves the size unchanged.
std::int64_t listSize(PostgresStore::Connection& c, bool verified) {
    Result r =
        c.run("SELECT players FROM list_sizes WHERE verified = $1::boolean", {verified ? "true" : "false"});
    return r.rows() > 0 ? r.integer(0, 0) : 0;
}

}  // namespace

// Returns one page in rank order, read from whichever end of the index is nearer. A page past the
// end of the list comes back empty.
std::vector<ListEntry> PostgresStore::bestScores(std::int64_t offset, std::int64_t limit, bool verifiedOnly) {
    // Built once and static, because run() finds its prepared statement by the address of the
    // text.
    static const std::string pages[2][2] = {{listPageSql(false, false), listPageSql(false, true)},
                                            {listPageSql(true, false), listPageSql(true, true)}};
    Lease lease(*this);
    Connection& c = *lease;
    std::optional<Transaction> t;
    // A page near the front needs no transaction, as its offset does not depend on the size.
    // Counted from the end it does: with 95 players, offset 90 and limit 20, the window is 5 rows
    // at offset 0 from the bottom. If a player joined between reading the size and the page, those
    // rows would be off by one, so both are read from one snapshot.
    const ListWindow w = listWindow(
        offset, limit, [&] { return listSize(c, verifiedOnly); }, [&] { t.emplace(c, Transaction::reads); });
    Result r = c.run(pages[verifiedOnly][w.fromEnd].c_str(), {n(w.limit), n(w.offset)});
    if (t) t->commit();
    std::vector<ListEntry> out;
    // The SQL puts the rows back in rank order even when they were found from the end, so places
    // count up from the offset: 91 to 95 in the example above.
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({offset + i + 1, r.text(i, 0), static_cast<std::int32_t>(r.integer(i, 1)),
                       r.integer(i, 2), r.integer(i, 3) != 0});
    return out;
}

std::int64_t PostgresStore::playerCount(bool verifiedOnly) {
    Lease lease(*this);
    return listSize(*lease, verifiedOnly);
}

// The place is one more than the number of players ahead; nullopt means the player has no listed
// score.
std::optional<std::int64_t> PostgresStore::placeOf(std::int64_t userId) {
    Lease lease(*this);
    Connection& c = *lease;
    Result mine = c.run("SELECT score, at FROM best_scores WHERE user_id = $1", {n(userId)});
    if (mine.rows() == 0) return std::nullopt;
    const std::string score = mine.text(0, 0), at = mine.text(0, 1);
    // Ties are broken by earlier time, then lower user id, as in the list's own order, and must
    // stay that way for the place to match the page. With one player at 900 and another who
    // reached 800 earlier, an 800 has 1 + 1 ahead and takes place 3.
    Result before = c.run(
        "SELECT (SELECT COUNT(*) FROM best_scores WHERE score > $1::integer) +"
        " (SELECT COUNT(*) FROM best_scores WHERE score = $1::integer AND (at < $2::bigint OR"
        " (at = $2::bigint AND user_id < $3::bigint)))",
        {score, at, n(userId)});
    return before.integer(0, 0) + 1;
}

// Newest first, with equal times settled by id. Registrations with a hidden reason are left out.
std::vector<OwnScore> PostgresStore::scoresOf(std::int64_t userId, std::int64_t limit) {
    Lease lease(*this);
    Result r = (*lease).run(
        "SELECT score, at, verified::int, verdict FROM registrations WHERE user_id = $1 AND hidden_reason = "
        "''"
        " ORDER BY at DESC, id DESC LIMIT $2",
        {n(userId), n(limit)});
    std::vector<OwnScore> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({static_cast<std::int32_t>(r.integer(i, 0)), r.integer(i, 1), r.integer(i, 2) != 0,
                       r.text(i, 3)});
    return out;
}

void PostgresStore::putCode(const std::string& purpose, const std::string& digest, std::int64_t userId,
                            Millis expires) {
    Lease lease(*this);
    storeCode(*lease, purpose, digest, userId, expires);
}

// A code works once and only for its purpose; asked for with another purpose, it stays in the
// table untouched.
std::optional<std::int64_t> PostgresStore::takeCode(const std::string& purpose, const std::string& digest,
                                                    Millis now) {
    Lease lease(*this);
    // One statement deletes and reads: two takes of one code cannot both find it.
    Result r = (*lease).run("DELETE FROM codes WHERE digest = $1 AND purpose = $2 RETURNING user_id, expires",
                            {digest, purpose});
    // An expired code has been deleted by now as well, but is reported like an unknown one. The
    // moment of expiry itself counts as expired, the same boundary purgeExpired uses.
    if (r.rows() == 0 || r.integer(0, 1) <= now) return std::nullopt;
    return r.integer(0, 0);
}

void PostgresStore::putSession(const std::string& digest, std::int64_t userId, Millis expires) {
    Lease lease(*this);
    (*lease).run(
        "INSERT INTO sessions(digest, user_id, expires) VALUES($1, $2, $3)"
        " ON CONFLICT (digest) DO UPDATE SET user_id = excluded.user_id, expires = excluded.expires",
        {digest, n(userId), n(expires)});
}

// Expiry is checked here, so a session ends on time even if the purge has not yet removed its row.
std::optional<std::int64_t> PostgresStore::sessionUser(const std::string& digest, Millis now) {
    Lease lease(*this);
    Result r =
        (*lease).run("SELECT user_id FROM sessions WHERE digest = $1 AND expires > $2", {digest, n(now)});
    if (r.rows() == 0) return std::nullopt;
    return r.integer(0, 0);
}

void PostgresStore::dropSession(const std::string& digest) {
    Lease lease(*this);
    (*lease).run("DELETE FROM sessions WHERE digest = $1", {digest});
}

// Counts attempts per key in fixed windows. The upsert adds and reads in one statement, so
// parallel requests each get their own count and cannot slip past the limit together. Refused
// attempts are counted too.
bool PostgresStore::allowAttempt(const std::string& key, Millis now, Millis windowMs, std::int64_t limit) {
    Lease lease(*this);
    // Rounds down to a multiple of the window, which must not be zero: now = 125000 with a 60000
    // window gives 120000, and the row expires at 180000, when the next window begins.
    const Millis start = now - now % windowMs;
    Result r = (*lease).run(
        "INSERT INTO rate_windows(key, window_start, expires, count) VALUES($1, $2, $3, 1)"
        " ON CONFLICT (key, window_start) DO UPDATE SET count = rate_windows.count + 1 RETURNING count",
        {key, n(start), n(start + windowMs)});
    // With a limit of 3, the third attempt in a window returns 3 and passes; the fourth returns 4
    // and is refused.
    return r.integer(0, 0) <= limit;
}

void PostgresStore::addSendRequest(const SendRequest& r) {
    Lease lease(*this);
    (*lease).run(
        "INSERT INTO send_requests(computer_id, sender, recipient, client_address, mailed, at)"
        " VALUES($1, $2, $3, $4, $5, $6)",
        {r.computerId, r.from, r.to, r.clientAddress, r.mailed ? "true" : "false", n(r.at)});
}

// Clears out rows that no longer have any effect: readers already ignore expired codes and
// sessions, and a rate window past its expiry is not counted in again. Registrations and send
// requests are kept.
void PostgresStore::purgeExpired(Millis now) {
    Lease lease(*this);
    Connection& c = *lease;
    Transaction t(c);
    c.run("DELETE FROM codes WHERE expires <= $1", {n(now)});
    c.run("DELETE FROM sessions WHERE expires <= $1", {n(now)});
    c.run("DELETE FROM rate_windows WHERE expires <= $1", {n(now)});
    t.commit();
}

// Score and reason of each hidden registration, in the order they were numbered.
std::vector<std::pair<std::int32_t, std::string>> PostgresStore::hiddenRegistrations() {
    Lease lease(*this);
    Result r = (*lease).run(
        "SELECT score, hidden_reason FROM registrations WHERE hidden_reason <> '' ORDER BY id", {});
    std::vector<std::pair<std::int32_t, std::string>> out;
    for (int i = 0; i < r.rows(); ++i)
        out.emplace_back(static_cast<std::int32_t>(r.integer(i, 0)), r.text(i, 1));
    return out;
}

// Counts hidden registrations too, which playerCount does not show; the migration needs this to
// recognise a target that is not empty.
std::int64_t PostgresStore::registrationCount() {
    Lease lease(*this);
    return (*lease).run("SELECT COUNT(*) FROM registrations", {}).integer(0, 0);
}

}  // namespace server
