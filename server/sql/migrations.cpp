/*
 * Holds the schema as an ordered list of steps and turns a step into the SQL of one database. A
 * step is a run of fragments, each meant for both databases or for one by name; migrationSql picks
 * those that fit and passes them through translate. The tables these steps create are named a
 * second time in the list that SqlStore::copyInto walks, so a step that adds a table needs an
 * entry there too, or the copy is refused. Both lists are built at their first use and handed out
 * by const reference.
 */
#include "server/sql/migrations.h"

#include <string_view>

namespace server::sql {

// Counts every list row once at each level of a binary tree. Shifting a score right by l gives its
// block of 2^l scores, and adding 1 << (32 - l) gives the block's node, so node n has the children
// 2n and 2n + 1 that walkSql descends to. Adding 2147483648 lifts signed 32-bit scores to zero and
// up: score 0 is leaf 6442450944 at level 0, node 3 at level 31 and the root, 1, at level 32.
// Times do the same over 48 bits, so they must lie from 0 to 2^48 - 1. Empty blocks get no row;
// walkSql reads them as 0.
const char* const rankCountsFromLists =
    "WITH RECURSIVE levels(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM levels WHERE l < 32)"
    " INSERT INTO rank_scores(list, node, players) SELECT list, node, COUNT(*) FROM (SELECT list,"
    " (CAST(1 AS {bigint}) << (32 - l)) + ((CAST(score AS {bigint}) + 2147483648) >> l) AS node"
    " FROM (SELECT FALSE AS list, score FROM best_scores UNION ALL SELECT TRUE, score FROM verified_best) e,"
    " levels) n GROUP BY list, node;"
    "WITH RECURSIVE levels(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM levels WHERE l < 48)"
    " INSERT INTO rank_times(list, score, node, players) SELECT list, score, node, COUNT(*) FROM (SELECT list,"
    " score, (CAST(1 AS {bigint}) << (48 - l)) + (at >> l) AS node FROM (SELECT FALSE AS list, score, at"
    " FROM best_scores UNION ALL SELECT TRUE, score, at FROM verified_best) e, levels) n"
    " GROUP BY list, score, node;";

// A step's place in the list is its number, so a new one goes at the end; one put in between would
// renumber those after it. Later steps build on earlier ones: step 3 reads the verified column of
// step 2, and step 5 counts the lists of steps 1 and 3. Within step 3, verified_best is filled
// before list_sizes counts it, or its TRUE row would start at 0. The ROW_NUMBER there keeps one
// row a player: of 500 at time 20 and 500 at time 10, the one at time 10.
const std::vector<Migration>& migrations() {
    // Columns added to an existing table are NOT NULL with a DEFAULT, which the rows already there
    // take; without one, a table with rows would refuse the column. The triggers on the two lists
    // follow inserts and deletes but not updates, so changing a player's row in place rightly
    // leaves the list's size alone.
    static const std::vector<Migration> list = {
        // 1: accounts, registrations, the list, secrets and counters.
        {{nullptr,
          "CREATE TABLE users(id {serial}, email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE,"
          " password_hash TEXT NOT NULL, created {bigint} NOT NULL);"
          "CREATE TABLE registrations(id {serial}, user_id {bigint} NOT NULL REFERENCES users(id),"
          " score INTEGER NOT NULL, game_time INTEGER NOT NULL, total_time INTEGER NOT NULL,"
          " speed INTEGER NOT NULL, system TEXT NOT NULL, checksum {bigint} NOT NULL, length {bigint} NOT NULL,"
          " machine_id TEXT NOT NULL, client_address TEXT NOT NULL, hidden_reason TEXT NOT NULL,"
          " at {bigint} NOT NULL);"
          "CREATE INDEX registrations_by_user ON registrations(user_id, at DESC);"
          "CREATE TABLE best_scores(user_id {key} REFERENCES users(id), score INTEGER NOT NULL,"
          " at {bigint} NOT NULL, registration_id {bigint} NOT NULL);"
          "CREATE INDEX best_scores_by_rank ON best_scores(score DESC, at ASC, user_id ASC);"
          "CREATE TABLE codes(digest TEXT PRIMARY KEY, purpose TEXT NOT NULL, user_id {bigint} NOT NULL,"
          " expires {bigint} NOT NULL);"
          "CREATE TABLE sessions(digest TEXT PRIMARY KEY, user_id {bigint} NOT NULL, expires {bigint} NOT NULL);"
          "CREATE TABLE rate_windows(key TEXT NOT NULL, window_start {bigint} NOT NULL,"
          " expires {bigint} NOT NULL, count {bigint} NOT NULL, PRIMARY KEY(key, window_start));"
          "CREATE TABLE send_requests(id {serial}, computer_id TEXT NOT NULL, sender TEXT NOT NULL,"
          " recipient TEXT NOT NULL, client_address TEXT NOT NULL, mailed {boolean} NOT NULL,"
          " at {bigint} NOT NULL);"}},
        // 2: the verdict of each registration's replayed recording.
        {{nullptr,
          "ALTER TABLE registrations ADD COLUMN verified {boolean} NOT NULL DEFAULT FALSE;"
          "ALTER TABLE registrations ADD COLUMN verdict TEXT NOT NULL DEFAULT '';"},
         // Each database's own form of the condition, which its planner matches to the queries'.
         {"sqlite",
          "CREATE INDEX registrations_verified ON registrations(user_id, score DESC, at ASC)"
          " WHERE verified = 1 AND hidden_reason = '';"},
         {"postgresql",
          "CREATE INDEX registrations_verified ON registrations(user_id, score DESC, at ASC)"
          " WHERE verified AND hidden_reason = '';"}},
        // 3: each player's best verified score kept as the list keeps the best listed one, and
        // the size of both lists kept by triggers, so that no page counts or scans either list.
        {{nullptr,
          "CREATE TABLE verified_best(user_id {key} REFERENCES users(id), score INTEGER NOT NULL,"
          " at {bigint} NOT NULL, registration_id {bigint} NOT NULL);"
          "INSERT INTO verified_best SELECT user_id, score, at, id FROM (SELECT user_id, score, at, id,"
          " ROW_NUMBER() OVER (PARTITION BY user_id ORDER BY score DESC, at ASC, id ASC) AS n"
          " FROM registrations WHERE verified = TRUE AND hidden_reason = '') AS ranked WHERE n = 1;"
          "CREATE INDEX verified_best_by_rank ON verified_best(score DESC, at ASC, user_id ASC);"
          "CREATE TABLE list_sizes(verified {boolean} PRIMARY KEY, players {bigint} NOT NULL);"
          "INSERT INTO list_sizes VALUES(FALSE, (SELECT COUNT(*) FROM best_scores)),"
          " (TRUE, (SELECT COUNT(*) FROM verified_best));"},
         {"sqlite",
          "CREATE TRIGGER best_scores_added AFTER INSERT ON best_scores"
          " BEGIN UPDATE list_sizes SET players = players + 1 WHERE verified = 0; END;"
          "CREATE TRIGGER best_scores_removed AFTER DELETE ON best_scores"
          " BEGIN UPDATE list_sizes SET players = players - 1 WHERE verified = 0; END;"
          "CREATE TRIGGER verified_best_added AFTER INSERT ON verified_best"
          " BEGIN UPDATE list_sizes SET players = players + 1 WHERE verified = 1; END;"
          "CREATE TRIGGER verified_best_removed AFTER DELETE ON verified_best"
          " BEGIN UPDATE list_sizes SET players = players - 1 WHERE verified = 1; END;"},
         {"postgresql",
          "CREATE FUNCTION list_size_follows() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
          " UPDATE list_sizes SET players = players + CASE TG_OP WHEN 'INSERT' THEN 1 ELSE -1 END"
          " WHERE verified = (TG_TABLE_NAME = 'verified_best'); RETURN NULL; END $$;"
          "CREATE TRIGGER best_scores_size AFTER INSERT OR DELETE ON best_scores"
          " FOR EACH ROW EXECUTE FUNCTION list_size_follows();"
          "CREATE TRIGGER verified_best_size AFTER INSERT OR DELETE ON verified_best"
          " FOR EACH ROW EXECUTE FUNCTION list_size_follows();"}},
        // 4: each registration's recording, found again by its digest.
        {{nullptr,
          "CREATE TABLE recordings(registration_id {key} REFERENCES registrations(id),"
          " digest TEXT NOT NULL, bytes {bytes} NOT NULL);"
          "CREATE INDEX recordings_by_digest ON recordings(digest, registration_id);"}},
        // 5: the counts of players in aligned blocks of scores, and of times under each score, of
        // both lists (server/core/rank_counts.h), so that a place or a page at any place costs
        // O(log n); filled from the lists as they stand.
        {{nullptr,
          "CREATE TABLE rank_scores(list {boolean} NOT NULL, node {bigint} NOT NULL, players {bigint} NOT NULL,"
          " PRIMARY KEY(list, node));"
          "CREATE TABLE rank_times(list {boolean} NOT NULL, score INTEGER NOT NULL, node {bigint} NOT NULL,"
          " players {bigint} NOT NULL, PRIMARY KEY(list, score, node));"},
         {nullptr, rankCountsFromLists}},
        // 6: competitions and their frozen standings, school classes and their players, account
        // roles, the desk's hidings (shown to the player, unlike hidden_reason) and its audit log.
        {{nullptr,
          "ALTER TABLE users ADD COLUMN role TEXT NOT NULL DEFAULT 'player';"
          "ALTER TABLE users ADD COLUMN desk_reason TEXT NOT NULL DEFAULT '';"
          "ALTER TABLE registrations ADD COLUMN desk_reason TEXT NOT NULL DEFAULT '';"
          "CREATE INDEX registrations_by_time ON registrations(at);"
          "CREATE TABLE competitions(id {serial}, name TEXT NOT NULL, zone TEXT NOT NULL,"
          " first_day TEXT NOT NULL, last_day TEXT NOT NULL, starts {bigint} NOT NULL, ends {bigint} NOT NULL,"
          " rules_en TEXT NOT NULL, rules_sv TEXT NOT NULL, invited_only {boolean} NOT NULL,"
          " frozen {bigint} NOT NULL DEFAULT 0);"
          "CREATE TABLE frozen_standings(competition_id {bigint} NOT NULL REFERENCES competitions(id),"
          " verified {boolean} NOT NULL, registration_id {bigint} NOT NULL REFERENCES registrations(id),"
          " PRIMARY KEY(competition_id, verified, registration_id));"
          "CREATE TABLE school_classes(id {serial}, competition_id {bigint} NOT NULL REFERENCES competitions(id),"
          " informer_id {bigint} NOT NULL REFERENCES users(id), school TEXT NOT NULL, name TEXT NOT NULL,"
          " grade INTEGER NOT NULL, code TEXT NOT NULL UNIQUE);"
          "CREATE TABLE class_members(competition_id {bigint} NOT NULL, user_id {bigint} NOT NULL REFERENCES users(id),"
          " class_id {bigint} NOT NULL REFERENCES school_classes(id), PRIMARY KEY(competition_id, user_id));"
          "CREATE TABLE audit_log(id {serial}, at {bigint} NOT NULL, operator_id {bigint} NOT NULL REFERENCES users(id),"
          " action TEXT NOT NULL, detail TEXT NOT NULL);"}},
        // 7: failed attempts, counted per key until forgotten; sessions and codes found by account.
        {{nullptr,
          "CREATE TABLE failures(key TEXT PRIMARY KEY, count {bigint} NOT NULL, last_at {bigint} NOT NULL,"
          " forget_at {bigint} NOT NULL);"
          "CREATE INDEX sessions_by_user ON sessions(user_id);"
          "CREATE INDEX codes_by_user ON codes(user_id, purpose);"}},
        // 8: the opt-out links of invitation mails, and the addresses that opted out for good.
        {{nullptr,
          "CREATE TABLE opt_out_links(digest TEXT PRIMARY KEY, address_key TEXT NOT NULL);"
          "CREATE TABLE opt_outs(address_key TEXT PRIMARY KEY, at {bigint} NOT NULL);"}},
        // 9: scores that replayed true but not like real play wait for the desk's review, with
        // the level their replay ended on.
        {{nullptr,
          "ALTER TABLE registrations ADD COLUMN to_review {boolean} NOT NULL DEFAULT FALSE;"
          "ALTER TABLE registrations ADD COLUMN levels INTEGER NOT NULL DEFAULT 0;"
          "CREATE INDEX registrations_to_review ON registrations(to_review, id);"}},
    };
    return list;
}

// The order is part of the contract. A table stands after those its foreign keys name, as copyInto
// inserts in this order: users before registrations, registrations before recordings,
// school_classes before class_members. list_sizes comes last because the target's triggers count
// along while best_scores and verified_best are copied; its rows are then deleted and replaced by
// the source's. Were it copied first, a list of 10 players would end up with a size of 20. It is
// marked as seeded because step 3 fills it even in a new database, where the check for an empty
// target would otherwise fail.
const std::vector<CopiedTable>& copiedTables() {
    static const std::vector<CopiedTable> list = {
        {"users"},
        {"registrations"},
        {"best_scores"},
        {"verified_best"},
        {"recordings"},
        {"rank_scores"},
        {"rank_times"},
        {"codes"},
        {"sessions"},
        {"rate_windows"},
        {"send_requests"},
        {"competitions"},
        {"frozen_standings"},
        {"school_classes"},
        {"class_members"},
        {"audit_log"},
        {"failures"},
        {"opt_out_links"},
        {"opt_outs"},
        {"list_sizes", true},
    };
    return list;
}

// Joins the fitting fragments in their order with nothing between them, so each fragment must end
// with its own semicolon. For "sqlite", step 3 gives the shared tables and then the four SQLite
// triggers, and passes over the PostgreSQL function. The result can hold several statements, as
// Connection::exec takes them.
std::string migrationSql(const Migration& migration, const Dialect& dialect) {
    std::string sql;
    // The null test must come first, since a string_view cannot be made from a null pointer. The
    // view then compares the characters of the names, where two plain pointers would compare
    // addresses. A dialect whose name matches no fragment gets the shared ones alone, without
    // triggers or partial indexes.
    for (const Fragment& f : migration)
        if (!f.only || std::string_view(f.only) == dialect.name) sql += translate(dialect, f.sql);
    return sql;
}

}  // namespace server::sql
