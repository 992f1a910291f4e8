// SQLite behind the store: a pool of connections, one per request thread at most, each with its
// statements prepared once.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <map>

#include "server/list_query.h"

namespace server {

namespace {

// Applied in order, each in its own transaction; never edit one that has shipped, add the next.
const std::vector<const char*>& migrations() {
    // Keeps users, registrations, ranked lists, codes, sessions and rate counters in one SQLite
    // file. Each store method takes a Lease, which lends it a pooled Connection and, for writers,
    // holds the store's write mutex; it then runs SQL through Statement, inside a Transaction
    // where several statements must stand or fall together. The Lease is declared first so that it
    // is destroyed last, after the statements and transaction that use its connection. The
    // constructor brings the schema up to date before other methods can run. Ranks come from
    // best_scores and verified_best, which addRegistration and setVerdict maintain, and list sizes
    // from triggers on those tables.
    static const std::vector<const char*> list = {
        // 1: accounts, registrations, the list, secrets and counters.
        "CREATE TABLE users(id INTEGER PRIMARY KEY, email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE,"
        " password_hash TEXT NOT NULL, created INTEGER NOT NULL);"
        "CREATE TABLE registrations(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),"
        " score INTEGER NOT NULL, game_time INTEGER NOT NULL, total_time INTEGER NOT NULL, speed INTEGER NOT "
        "NULL,"
        " system TEXT NOT NULL, checksum INTEGER NOT NULL, length INTEGER NOT NULL, machine_id TEXT NOT NULL,"
        " client_address TEXT NOT NULL, hidden_reason TEXT NOT NULL, at INTEGER NOT NULL);"
        "CREATE INDEX registrations_by_user ON registrations(user_id, at DESC);"
        "CREATE TABLE best_scores(user_id INTEGER PRIMARY KEY REFERENCES users(id), score INTEGER NOT NULL,"
        " at INTEGER NOT NULL, registration_id INTEGER NOT NULL);"
        "CREATE INDEX best_scores_by_rank ON best_scores(score DESC, at ASC, user_id ASC);"
        "CREATE TABLE codes(digest TEXT PRIMARY KEY, purpose TEXT NOT NULL, user_id INTEGER NOT NULL,"
        " expires INTEGER NOT NULL);"
        "CREATE TABLE sessions(digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires INTEGER NOT NULL);"
        "CREATE TABLE rate_windows(key TEXT NOT NULL, window_start INTEGER NOT NULL, expires INTEGER NOT "
        "NULL,"
        " count INTEGER NOT NULL, PRIMARY KEY(key, window_start));"
        "CREATE TABLE send_requests(id INTEGER PRIMARY KEY, computer_id TEXT NOT NULL, sender TEXT NOT NULL,"
        " recipient TEXT NOT NULL, client_address TEXT NOT NULL, mailed INTEGER NOT NULL, at INTEGER NOT "
        "NULL);",
        // 2: the verdict of each registration's replayed recording.
        "ALTER TABLE registrations ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE registrations ADD COLUMN verdict TEXT NOT NULL DEFAULT '';"
        "CREATE INDEX registrations_verified ON registrations(user_id, score DESC, at ASC)"
        " WHERE verified = 1 AND hidden_reason = '';",
        // 3: each player's best verified score kept as the list keeps the best listed one, and
        // the size of both lists kept by triggers, so that no page counts or scans either list.
        "CREATE TABLE verified_best(user_id INTEGER PRIMARY KEY REFERENCES users(id), score INTEGER NOT NULL,"
        " at INTEGER NOT NULL, registration_id INTEGER NOT NULL);"
        "INSERT INTO verified_best SELECT user_id, score, at, id FROM (SELECT user_id, score, at, id,"
        " ROW_NUMBER() OVER (PARTITION BY user_id ORDER BY score DESC, at ASC, id ASC) AS n"
        " FROM registrations WHERE verified = 1 AND hidden_reason = '') WHERE n = 1;"
        "CREATE INDEX verified_best_by_rank ON verified_best(score DESC, at ASC, user_id ASC);"
        "CREATE TABLE list_sizes(verified INTEGER PRIMARY KEY, players INTEGER NOT NULL);"
        "INSERT INTO list_sizes VALUES(0, (SELECT COUNT(*) FROM best_scores)),"
        " (1, (SELECT COUNT(*) FROM verified_best));"
        "CREATE TRIGGER best_scores_added AFTER INSERT ON best_scores"
        " BEGIN UPDATE list_sizes SET players = players + 1 WHERE verified = 0; END;"
        "CREATE TRIGGER best_scores_removed AFTER DELETE ON best_scores"
        " BEGIN UPDATE list_sizes SET players = players - 1 WHERE verified = 0; END;"
        "CREATE TRIGGER verified_best_added AFTER INSERT ON verified_best"
        " BEGIN UPDATE list_sizes SET players = players + 1 WHERE verified = 1; END;"
        "CREATE TRIGGER verified_best_removed AFTER DELETE ON verified_best"
        " BEGIN UPDATE list_sizes SET players = players - 1 WHERE verified = 1; END;",
    };
    return list;
}

}  // namespace

// One SQLite handle with its prepared statements. It has no lock of its own: a Lease sees to it
// that one thread uses it at a time.
struct SqliteStore::Connection {
    sqlite3* db = nullptr;
    std::map<const char*, sqlite3_stmt*> statements;  // keyed by the SQL literal's address

    ~Connection() {
        // Statements go before the handle: sqlite3_close refuses to close while any is left, and
        // the handle would leak.
        for (auto& [sql, s] : statements) sqlite3_finalize(s);
        sqlite3_close(db);
    }

    [[noreturn]] void fail(const char* what) const {
        // sqlite3_errmsg tells of the latest call on this handle, so fail must come right after
        // the call that failed. The handle is null only when SQLite could not allocate it.
        throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    }

    void exec(const char* sql) {
        char* message = nullptr;
        // Runs all the statements in the text, which is how one migration string can hold many,
        // and stops at the first that fails. Nothing is cached here, unlike in Statement.
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : sqlite3_errmsg(db);
            // The message is SQLite's allocation: it is copied first and freed before the throw.
            sqlite3_free(message);
            throw StoreError(text);
        }
    }
};

namespace {

// One prepared statement in use: binds by position, steps, and resets itself when done.
class Statement {
public:
    // The text is found by address and not by content, so it must live as long as the connection:
    // a literal or a static string. A temporary's address could be reused by other text and fetch
    // the wrong statement. Two live Statements with the same address on one connection would also
    // share a single cursor and its bindings.
    Statement(SqliteStore::Connection& c, const char* sql) : c_(c) {
        auto it = c.statements.find(sql);
        if (it == c.statements.end()) {
            sqlite3_stmt* s = nullptr;
            // On failure this throws before the map is touched, so a broken statement is never
            // cached. Only the first statement of the text is compiled; longer scripts belong in
            // exec.
            if (sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
                c.fail("prepare");
            it = c.statements.emplace(sql, s).first;
        }
        s_ = it->second;
    }
    ~Statement() {
        // Without the reset an unfinished SELECT would keep its read open on a pooled connection,
        // and the next user would find the statement in mid-run. Clearing the bindings frees the
        // copied texts.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Statement& bind(std::int64_t v) {
        // Parameters count from 1 while result columns count from 0. Each bind takes the next "?",
        // so the calls must follow the order in the SQL.
        if (sqlite3_bind_int64(s_, ++index_, v) != SQLITE_OK) c_.fail("bind");
        return *this;
    }
    Statement& bind(const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string may be bound
        // and the caller's need not outlive the call.
        if (sqlite3_bind_text(s_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            c_.fail("bind");
        return *this;
    }
    // True while a row is there.
    bool step() {
        // An INSERT, UPDATE or DELETE without RETURNING is complete after one call, which gives
        // false. Anything but a row or the end throws.
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        c_.fail("step");
    }
    // For statements whose outcome may be a constraint (a taken address, say).
    int stepCode() { return sqlite3_step(s_); }
    std::int64_t integer(int column) { return sqlite3_column_int64(s_, column); }
    std::string text(int column) {
        // The text is asked for before its length, because fetching it may convert the value and
        // change the byte count. NULL reads as an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, column))) : std::string();
    }

private:
    SqliteStore::Connection& c_;
    sqlite3_stmt* s_ = nullptr;
    int index_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    // `reads`: a deferred one, for reads that must all see the same state of the database.
    static constexpr bool reads = true;

    explicit Transaction(SqliteStore::Connection& c, bool readOnly = false) : c_(c) {
        // IMMEDIATE takes the write lock at the start, where the busy timeout can wait for it. A
        // deferred transaction that reads first and writes later can be refused midway, when
        // another connection has written in between.
        Statement(c_, readOnly ? "BEGIN" : "BEGIN IMMEDIATE").step();
    }
    void commit() {
        Statement(c_, "COMMIT").step();
        // Set only once COMMIT has gone through; if that throws, the destructor still rolls back.
        done_ = true;
    }
    ~Transaction() {
        // Goes straight to SQLite and ignores the result, since Statement could throw and a
        // destructor must not.
        if (!done_) sqlite3_exec(c_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    SqliteStore::Connection& c_;
    bool done_ = false;
};

std::unique_ptr<SqliteStore::Connection> openConnection(const std::string& path, SqliteStore::Sync sync) {
    auto c = std::make_unique<SqliteStore::Connection>();
    // A failed open normally still leaves a handle, which fail reads the message from and the
    // Connection destructor closes. NOMUTEX turns off SQLite's own locking of the handle, which
    // relies on one thread using it at a time.
    if (sqlite3_open_v2(path.c_str(), &c->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        c->fail(("cannot open " + path).c_str());
    // Up to 10 seconds of waiting for a lock held elsewhere, such as by another process; writers
    // within this store queue on writeMutex_ instead.
    sqlite3_busy_timeout(c->db, 10000);
    // WAL lets readers go on while one connection writes. The foreign key and synchronous settings
    // belong to the connection and not to the file, so they are set at every open.
    c->exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
    // FULL syncs the log at each commit. NORMAL syncs less often: a power cut can lose the latest
    // commits but does not corrupt the database.
    c->exec(sync == SqliteStore::Sync::full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    return c;
}

// A registration as kept: the columns in this order, then readRegistration on each row.
constexpr const char* registrationColumns =
    "SELECT user_id, score, game_time, total_time, speed, system, checksum, length, machine_id,"
    " client_address, hidden_reason, at, verified, verdict FROM registrations";

// The numbers are positions in registrationColumns, so a column put in the middle there shifts
// those after it here. The row's id and the granted code are not read back.
Registration readRegistration(Statement& s) {
    Registration r;
    r.userId = s.integer(0);
    r.score = static_cast<std::int32_t>(s.integer(1));
    r.gameTime = static_cast<std::int32_t>(s.integer(2));
    r.totalTime = static_cast<std::int32_t>(s.integer(3));
    r.speed = static_cast<std::int32_t>(s.integer(4));
    r.system = s.text(5);
    // Kept as a 64-bit integer, so the upper half of the unsigned range survives: 4000000000 comes
    // back unchanged.
    r.checksum = static_cast<std::uint32_t>(s.integer(6));
    r.length = static_cast<std::uint32_t>(s.integer(7));
    r.machineId = s.text(8);
    r.clientAddress = s.text(9);
    r.hiddenReason = s.text(10);
    r.at = s.integer(11);
    r.verified = s.integer(12) != 0;
    r.verdict = s.text(13);
    return r;
}

// A code by itself, or granted with a registration in the same commit.
void storeCode(SqliteStore::Connection& c, const std::string& purpose, const std::string& digest,
               std::int64_t userId, Millis expires) {
    // The digest is the primary key: storing it again overwrites purpose, user and expiry. It
    // joins the caller's transaction when there is one, and commits by itself otherwise.
    Statement(c, "INSERT OR REPLACE INTO codes(digest, purpose, user_id, expires) VALUES(?, ?, ?, ?)")
        .bind(digest)
        .bind(purpose)
        .bind(userId)
        .bind(expires)
        .step();
}

}  // namespace

// A connection on loan for the length of one method. The pool grows to the largest number of
// leases ever held at once and does not shrink.
class SqliteStore::Lease {
public:
    // Writers go one at a time in this process: SQLite lets one write at a time anyway, and
    // waiting here is a queue, where its busy handler would sleep and retry.
    static constexpr bool write = true;

    explicit Lease(SqliteStore& store, bool writes = false) : store_(store) {
        // Taken before the connection and released after it is handed back, so a waiting writer
        // ties up no connection. The mutex is not recursive: a thread with a write lease that asks
        // for another waits on itself forever.
        if (writes) writing_ = std::unique_lock(store_.writeMutex_);
        {
            std::lock_guard lock(store_.mutex_);
            if (!store_.idle_.empty()) {
                c_ = std::move(store_.idle_.back());
                store_.idle_.pop_back();
            }
        }
        // Opened outside mutex_, so a slow open does not hold up other threads. If it throws, the
        // destructor body does not run and no null pointer enters the pool.
        if (!c_) c_ = openConnection(store_.path_, store_.sync_);
    }
    ~Lease() {
        // A connection that fails mid-transaction rolls back in Transaction; it is still usable.
        std::lock_guard lock(store_.mutex_);
        store_.idle_.push_back(std::move(c_));
    }
    Connection& operator*() { return *c_; }

private:
    SqliteStore& store_;
    std::unique_lock<std::mutex> writing_;
    std::unique_ptr<Connection> c_;
};

SqliteStore::SqliteStore(const std::string& path, Sync sync) : path_(path), sync_(sync) {
    Lease lease(*this, Lease::write);
    Connection& c = *lease;
    // Harmless when repeated, and needed before the version can be read.
    c.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    // The version is read under the write lock. Of two processes starting together, the second
    // waits here and then reads the version the first has written, so no migration runs twice. All
    // pending migrations share this transaction: if one fails, the file stays at its old version.
    Transaction t(c);
    std::int64_t version = 0;
    {
        // The inner scope resets the SELECT, so no read is open while the migrations change
        // tables.
        Statement s(c, "SELECT version FROM schema_version");
        if (s.step())
            version = s.integer(0);
        else
            Statement(c, "INSERT INTO schema_version VALUES(0)").step();
    }
    const auto& list = migrations();
    if (version > static_cast<std::int64_t>(list.size()))
        throw StoreError(path + " has schema version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(list.size()));
    // The version is the number of migrations already applied, hence also the index of the next:
    // at version 1, list[1] and list[2] run; at 3, none.
    for (auto i = static_cast<std::size_t>(version); i < list.size(); ++i) c.exec(list[i]);
    Statement(c, "UPDATE schema_version SET version = ?").bind(static_cast<std::int64_t>(list.size())).step();
    t.commit();
}

// Defined here because deleting the pooled connections needs the complete Connection type.
SqliteStore::~SqliteStore() = default;

int SqliteStore::schemaVersion() { return static_cast<int>(migrations().size()); }

std::optional<std::int64_t> SqliteStore::createUser(const std::string& email, const std::string& hash,
                                                    Millis at) {
    Lease lease(*this, Lease::write);
    Statement s(*lease, "INSERT INTO users(email, email_key, password_hash, created) VALUES(?, ?, ?, ?)");
    s.bind(email).bind(emailKey(email)).bind(hash).bind(at);
    // The UNIQUE email_key decides whether the address is taken. A lookup beforehand would leave a
    // gap in which another process could insert the same one.
    int rc = s.stepCode();
    // This compares the primary result code; with extended result codes turned on, a taken address
    // would no longer match and would throw.
    if (rc == SQLITE_CONSTRAINT) return std::nullopt;
    if (rc != SQLITE_DONE) (*lease).fail("create user");
    // The row id is remembered per connection, and the lease keeps others off this one.
    return sqlite3_last_insert_rowid((*lease).db);
}

std::optional<User> SqliteStore::findUser(const std::string& email) {
    Lease lease(*this);
    Statement s(*lease, "SELECT id, email, password_hash FROM users WHERE email_key = ?");
    // Looked up by the same emailKey that createUser stores, while the address returned is the one
    // first written.
    s.bind(emailKey(email));
    if (!s.step()) return std::nullopt;
    return User{s.integer(0), s.text(1), s.text(2)};
}

std::optional<User> SqliteStore::userById(std::int64_t id) {
    Lease lease(*this);
    Statement s(*lease, "SELECT id, email, password_hash FROM users WHERE id = ?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return User{s.integer(0), s.text(1), s.text(2)};
}

void SqliteStore::setPasswordHash(std::int64_t userId, const std::string& hash) {
    Lease lease(*this, Lease::write);
    // An unknown id changes no row and raises no error.
    Statement(*lease, "UPDATE users SET password_hash = ? WHERE id = ?").bind(hash).bind(userId).step();
}

std::int64_t SqliteStore::addRegistration(const Registration& r) {
    Lease lease(*this, Lease::write);
    Connection& c = *lease;
    // The registration, its place in the list and the code granted with it are committed together,
    // or none of them is.
    Transaction t(c);
    Statement(
        c,
        "INSERT INTO registrations(user_id, score, game_time, total_time, speed, system, checksum, length,"
        " machine_id, client_address, hidden_reason, at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(r.userId)
        .bind(r.score)
        .bind(r.gameTime)
        .bind(r.totalTime)
        .bind(r.speed)
        .bind(r.system)
        .bind(static_cast<std::int64_t>(r.checksum))
        .bind(static_cast<std::int64_t>(r.length))
        .bind(r.machineId)
        .bind(r.clientAddress)
        .bind(r.hiddenReason)
        .bind(r.at)
        .step();
    // Read before the next insert: best_scores uses user_id as its row id, so asking later could
    // return the player's id.
    std::int64_t id = sqlite3_last_insert_rowid(c.db);
    // Hidden registrations never reach the list. A tie keeps the older entry: with a best of 500,
    // another 500 changes nothing and 501 replaces it. The upsert matters too: its update path
    // does not fire the insert trigger, so list_sizes grows only for a new player, whereas INSERT
    // OR REPLACE would fire it every time.
    if (r.hiddenReason.empty())
        Statement(c,
                  "INSERT INTO best_scores(user_id, score, at, registration_id) VALUES(?, ?, ?, ?)"
                  " ON CONFLICT(user_id) DO UPDATE SET score = excluded.score, at = excluded.at,"
                  " registration_id = excluded.registration_id WHERE excluded.score > best_scores.score")
            .bind(r.userId)
            .bind(r.score)
            .bind(r.at)
            .bind(id)
            .step();
    if (!r.grantedCode.empty()) storeCode(c, r.grantedPurpose, r.grantedCode, r.userId, r.grantedExpires);
    t.commit();
    return id;
}

std::optional<Registration> SqliteStore::registrationById(std::int64_t id) {
    Lease lease(*this);
    // Kept: statements are found again by the address of their text.
    static const std::string byId = std::string(registrationColumns) + " WHERE id = ?";
    Statement s(*lease, byId.c_str());
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return readRegistration(s);
}

void SqliteStore::setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) {
    Lease lease(*this, Lease::write);
    Connection& c = *lease;
    Transaction t(c);
    std::int64_t userId = 0;
    {
        Statement s(c, "UPDATE registrations SET verified = ?, verdict = ? WHERE id = ? RETURNING user_id");
        s.bind(std::int64_t{verified}).bind(reason).bind(registrationId);
        // No such registration: the transaction rolls back with nothing changed.
        if (!s.step()) return;
        userId = s.integer(0);
        // Runs the UPDATE to its end before the scope resets it.
        while (s.step()) {
        }
    }
    // The verdict may have made or unmade the player's best verified score: look again.
    Statement best(c,
                   "SELECT score, at, id FROM registrations WHERE user_id = ? AND verified = 1 AND"
                   " hidden_reason = '' ORDER BY score DESC, at ASC, id ASC LIMIT 1");
    // The partial index registrations_verified has the same conditions and starts with the same
    // order, so the best row is found without sorting all of the player's games.
    best.bind(userId);
    // Unlike in addRegistration, the new best may be lower, so the update has no condition. With
    // verified scores of 900 and 700, a verdict against the 900 puts the 700 in its place; when
    // none is left the row goes, and the delete trigger lowers the list size.
    if (best.step())
        Statement(c,
                  "INSERT INTO verified_best(user_id, score, at, registration_id) VALUES(?, ?, ?, ?)"
                  " ON CONFLICT(user_id) DO UPDATE SET score = excluded.score, at = excluded.at,"
                  " registration_id = excluded.registration_id")
            .bind(userId)
            .bind(best.integer(0))
            .bind(best.integer(1))
            .bind(best.integer(2))
            .step();
    else
        Statement(c, "DELETE FROM verified_best WHERE user_id = ?").bind(userId).step();
    t.commit();
}

namespace {

std::int64_t listSize(SqliteStore::Connection& c, bool verified) {
    // Reads the count the triggers keep, row 0 for the whole list and row 1 for the verified one,
    // at the same cost however long the list is.
    Statement s(c, "SELECT players FROM list_sizes WHERE verified = ?");
    s.bind(std::int64_t{verified});
    return s.step() ? s.integer(0) : 0;
}

}  // namespace

std::vector<ListEntry> SqliteStore::bestScores(std::int64_t offset, std::int64_t limit, bool verifiedOnly) {
    // Indexed by verifiedOnly, then by fromEnd. Static because Statement finds its prepared form
    // by the address of the text.
    static const std::string pages[2][2] = {{listPageSql(false, false), listPageSql(false, true)},
                                            {listPageSql(true, false), listPageSql(true, true)}};
    Lease lease(*this);
    Connection& c = *lease;
    std::optional<Transaction> t;
    // The transaction starts only if listWindow calls its second function; reads made after that
    // all see one state of the database, even if a score is added meanwhile.
    const ListWindow w = listWindow(
        offset, limit, [&] { return listSize(c, verifiedOnly); }, [&] { t.emplace(c, Transaction::reads); });
    std::vector<ListEntry> out;
    {
        Statement s(c, pages[verifiedOnly][w.fromEnd].c_str());
        s.bind(w.limit).bind(w.offset);
        // Places are counted from the caller's offset and not from w.offset, which may be measured
        // from the other end. With offset 20 the rows become 21, 22 and so on, so they must arrive
        // best first in both directions.
        while (s.step())
            out.push_back({offset + static_cast<std::int64_t>(out.size()) + 1, s.text(0),
                           static_cast<std::int32_t>(s.integer(1)), s.integer(2), s.integer(3) != 0});
    }
    // The block above has already reset the page's statement, so no read is pending at the commit.
    if (t) t->commit();
    return out;
}

std::int64_t SqliteStore::playerCount(bool verifiedOnly) {
    Lease lease(*this);
    return listSize(*lease, verifiedOnly);
}

std::optional<std::int64_t> SqliteStore::placeOf(std::int64_t userId) {
    Lease lease(*this);
    Connection& c = *lease;
    std::int64_t score = 0, at = 0;
    {
        Statement s(c, "SELECT score, at FROM best_scores WHERE user_id = ?");
        s.bind(userId);
        // A player with no listed score has no place.
        if (!s.step()) return std::nullopt;
        score = s.integer(0);
        at = s.integer(1);
    }
    // Two range counts over the rank index rather than one OR, which would scan.
    Statement higher(c, "SELECT COUNT(*) FROM best_scores WHERE score > ?");
    higher.bind(score).step();
    // Ties go to the earlier time, then to the lower user id, as in best_scores_by_rank. Say user
    // 1 has 900, user 2 has 700 at time 10 and user 3 has 700 at time 20: for user 3 one is higher
    // and one tied ahead, so the place is 1 + 1 + 1 = 3.
    Statement tied(
        c, "SELECT COUNT(*) FROM best_scores WHERE score = ? AND (at < ? OR (at = ? AND user_id < ?))");
    tied.bind(score).bind(at).bind(at).bind(userId).step();
    return higher.integer(0) + tied.integer(0) + 1;
}

std::vector<OwnScore> SqliteStore::scoresOf(std::int64_t userId, std::int64_t limit) {
    Lease lease(*this);
    // Newest first, with the id settling equal times. Hidden registrations are left out, so the
    // player is not shown them here.
    Statement s(
        *lease,
        "SELECT score, at, verified, verdict FROM registrations WHERE user_id = ? AND hidden_reason = ''"
        " ORDER BY at DESC, id DESC LIMIT ?");
    s.bind(userId).bind(limit);
    std::vector<OwnScore> out;
    while (s.step())
        out.push_back({static_cast<std::int32_t>(s.integer(0)), s.integer(1), s.integer(2) != 0, s.text(3)});
    return out;
}

void SqliteStore::putCode(const std::string& purpose, const std::string& digest, std::int64_t userId,
                          Millis expires) {
    Lease lease(*this, Lease::write);
    storeCode(*lease, purpose, digest, userId, expires);
}

std::optional<std::int64_t> SqliteStore::takeCode(const std::string& purpose, const std::string& digest,
                                                  Millis now) {
    Lease lease(*this, Lease::write);
    // One statement deletes and reads: two takes of one code cannot both find it.
    Statement s(*lease, "DELETE FROM codes WHERE digest = ? AND purpose = ? RETURNING user_id, expires");
    s.bind(digest).bind(purpose);
    // The purpose is part of the condition, so a code offered for the wrong purpose is not used
    // up.
    if (!s.step()) return std::nullopt;
    // Both columns are read before stepping on, which would invalidate them.
    std::int64_t user = s.integer(0), expires = s.integer(1);
    while (s.step()) {
    }
    // An expired code is deleted all the same, but gives no user. One that expires exactly now
    // counts as expired.
    if (expires <= now) return std::nullopt;
    return user;
}

void SqliteStore::putSession(const std::string& digest, std::int64_t userId, Millis expires) {
    Lease lease(*this, Lease::write);
    Statement(*lease, "INSERT OR REPLACE INTO sessions(digest, user_id, expires) VALUES(?, ?, ?)")
        .bind(digest)
        .bind(userId)
        .bind(expires)
        .step();
}

std::optional<std::int64_t> SqliteStore::sessionUser(const std::string& digest, Millis now) {
    Lease lease(*this);
    // Expiry is checked in the query, so a session stops working on time even if purgeExpired has
    // not run yet.
    Statement s(*lease, "SELECT user_id FROM sessions WHERE digest = ? AND expires > ?");
    s.bind(digest).bind(now);
    if (!s.step()) return std::nullopt;
    return s.integer(0);
}

void SqliteStore::dropSession(const std::string& digest) {
    Lease lease(*this, Lease::write);
    Statement(*lease, "DELETE FROM sessions WHERE digest = ?").bind(digest).step();
}

bool SqliteStore::allowAttempt(const std::string& key, Millis now, Millis windowMs, std::int64_t limit) {
    Lease lease(*this, Lease::write);
    // Rounds down to the start of a fixed window, so windowMs must not be zero. With now = 125000
    // and a window of 60000 the start is 120000 and the end 180000; an attempt at 180000 begins a
    // new count.
    const Millis start = now - now % windowMs;
    // Inserting, counting and reading back are one statement, so two simultaneous attempts cannot
    // get the same count.
    Statement s(*lease,
                "INSERT INTO rate_windows(key, window_start, expires, count) VALUES(?, ?, ?, 1)"
                " ON CONFLICT(key, window_start) DO UPDATE SET count = count + 1 RETURNING count");
    s.bind(key).bind(start).bind(start + windowMs);
    s.step();
    std::int64_t count = s.integer(0);
    while (s.step()) {
    }
    // With a limit of 5 the fifth attempt passes and the sixth is refused. Refused attempts are
    // counted as well, but do not lengthen the window.
    return count <= limit;
}

void SqliteStore::addSendRequest(const SendRequest& r) {
    Lease lease(*this, Lease::write);
    Statement(*lease,
              "INSERT INTO send_requests(computer_id, sender, recipient, client_address, mailed, at)"
              " VALUES(?, ?, ?, ?, ?, ?)")
        .bind(r.computerId)
        .bind(r.from)
        .bind(r.to)
        .bind(r.clientAddress)
        .bind(r.mailed ? 1 : 0)
        .bind(r.at)
        .step();
}

void SqliteStore::purgeExpired(Millis now) {
    Lease lease(*this, Lease::write);
    Connection& c = *lease;
    // The three deletes share one commit. Their condition is the exact opposite of sessionUser's
    // "expires > now", so nothing still valid is removed, and a rate window that has ended is no
    // longer counted in.
    Transaction t(c);
    Statement(c, "DELETE FROM codes WHERE expires <= ?").bind(now).step();
    Statement(c, "DELETE FROM sessions WHERE expires <= ?").bind(now).step();
    Statement(c, "DELETE FROM rate_windows WHERE expires <= ?").bind(now).step();
    t.commit();
}

std::vector<std::pair<std::int32_t, std::string>> SqliteStore::hiddenRegistrations() {
    Lease lease(*this);
    Statement s(*lease,
                "SELECT score, hidden_reason FROM registrations WHERE hidden_reason <> '' ORDER BY id");
    std::vector<std::pair<std::int32_t, std::string>> out;
    while (s.step()) out.emplace_back(static_cast<std::int32_t>(s.integer(0)), s.text(1));
    return out;
}

std::int64_t SqliteStore::registrationCount() {
    Lease lease(*this);
    // Counts hidden registrations too, unlike the list sizes.
    Statement s(*lease, "SELECT COUNT(*) FROM registrations");
    s.step();
    return s.integer(0);
}

std::vector<std::pair<User, Millis>> SqliteStore::allUsers() {
    Lease lease(*this);
    Statement s(*lease, "SELECT id, email, password_hash, created FROM users ORDER BY id");
    std::vector<std::pair<User, Millis>> out;
    while (s.step()) out.emplace_back(User{s.integer(0), s.text(1), s.text(2)}, s.integer(3));
    return out;
}

void SqliteStore::forEachRegistration(const std::function<void(Registration)>& each) {
    Lease lease(*this);
    static const std::string inOrder = std::string(registrationColumns) + " ORDER BY id";
    // Rows are handed over one at a time and never held all together. The read stays open while
    // the callback runs: writes made meanwhile on another connection are not seen by this loop,
    // and a slow callback keeps the WAL from being fully reset. If the callback throws, the
    // statement is reset and the connection goes back to the pool.
    Statement s(*lease, inOrder.c_str());
    while (s.step()) each(readRegistration(s));
}

}  // namespace server
