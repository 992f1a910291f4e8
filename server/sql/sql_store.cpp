/*
 * Keeps accounts, registrations, score lists, codes, sessions and attempt counters in one SQL
 * database, on a pooled connection leased for each call. Registrations are the source: best_scores
 * and verified_best hold a player's best of them, and rank_scores and rank_times count those
 * entries by blocks of score and time, so that a page or a place is found without counting every
 * entry before it. A change to a best entry therefore moves its block counts in the same
 * transaction, with the player's row locked first where the dialect has such a lock. The schema is
 * brought up to date in the constructor, before any other call can run.
 */
#include "server/sql/sql_store.h"

#include <algorithm>
#include <map>

#include "server/sql/list_query.h"
#include "server/sql/migrations.h"

namespace server::sql {

namespace {

// A registration as kept: the columns in this order, then readRegistration on each row.
constexpr const char* registrationColumns =
    "SELECT id, user_id, score, game_time, total_time, speed, system, checksum, length, machine_id,"
    " client_address, hidden_reason, at, CASE WHEN verified THEN 1 ELSE 0 END, verdict,"
    " CASE WHEN to_review THEN 1 ELSE 0 END, levels FROM registrations";

// The numbers are positions in registrationColumns, so the two must change together. Column 0, the
// id, is not copied, and neither is a granted code, which lives in the codes table.
Registration readRegistration(Query& q) {
    Registration r;
    r.userId = q.integer(1);
    r.score = static_cast<std::int32_t>(q.integer(2));
    r.gameTime = static_cast<std::int32_t>(q.integer(3));
    r.totalTime = static_cast<std::int32_t>(q.integer(4));
    r.speed = static_cast<std::int32_t>(q.integer(5));
    r.system = q.text(6);
    // addRegistration widens the checksum and the length to 64 bits before binding, since an
    // unsigned value may pass 2147483647; narrowing here gives the same value back.
    r.checksum = static_cast<std::uint32_t>(q.integer(7));
    r.length = static_cast<std::uint32_t>(q.integer(8));
    r.machineId = q.text(9);
    r.clientAddress = q.text(10);
    r.hiddenReason = q.text(11);
    r.at = q.integer(12);
    r.verified = q.integer(13) != 0;
    r.verdict = q.text(14);
    r.toReview = q.integer(15) != 0;
    r.levels = static_cast<std::int32_t>(q.integer(16));
    return r;
}

// Takes the query before its first step, with id, email and password_hash as the first three
// columns in that order.
std::optional<User> readUser(Query& q) {
    if (!q.step()) return std::nullopt;
    return User{q.integer(0), q.text(1), q.text(2)};
}

// A code by itself, or granted with a registration in the same commit.
void storeCode(Connection& c, const std::string& purpose, const std::string& digest, std::int64_t userId,
               Millis expires) {
    // A digest already kept has its row taken over whole, the expiry included.
    Query(c,
          "INSERT INTO codes(digest, purpose, user_id, expires) VALUES(?, ?, ?, ?)"
          " ON CONFLICT(digest) DO UPDATE SET purpose = excluded.purpose, user_id = excluded.user_id,"
          " expires = excluded.expires")
        .bind(digest)
        .bind(purpose)
        .bind(userId)
        .bind(expires)
        .run();
}

// A list's entry as its block counts see it.
struct Ranked {
    std::int64_t score = 0;
    Millis at = 0;
};

std::optional<Ranked> rankedOf(Connection& c, bool verified, std::int64_t userId) {
    // The flag is the index: false is 0, the list of all scores, and true is 1, the verified one.
    // The tables of statements in refreshBest go the same way.
    static const std::string of[2] = {"SELECT score, at FROM best_scores WHERE user_id = ?",
                                      "SELECT score, at FROM verified_best WHERE user_id = ?"};
    Query q(c, of[verified]);
    q.bind(userId);
    if (!q.step()) return std::nullopt;
    return Ranked{q.integer(0), q.integer(1)};
}

// Builds the repeated part of a statement: 3 and "?" give "?, ?, ?". For 0 it is empty, which
// VALUES cannot take, so moveRanked asks first whether there is anything to write.
std::string rows(std::size_t n, const char* row) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(row);
    return out;
}

// Moves a player's entry in a list's block counts, from where it was to where it is now (either
// may be none). The rows change in the order of their keys, so that writers of one database lock
// them in one order; blocks left empty are dropped.
void moveRanked(Connection& c, bool verified, const std::optional<Ranked>& from,
                const std::optional<Ranked>& to) {
    // std::map keeps the nodes sorted, and the rows below are written in that order. The time
    // counts are kept apart for each score, so their key is the score and then the node.
    std::map<std::int64_t, std::int64_t> scoreDelta;
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> timeDelta;
    auto count = [&](const Ranked& e, std::int64_t delta) {
        const auto score = static_cast<std::int32_t>(e.score);
        for (std::int64_t node : rank::scores.path(rank::scoreKey(score))) scoreDelta[node] += delta;
        for (std::int64_t node : rank::times.path(rank::timeKey(e.at))) timeDelta[{e.score, node}] += delta;
    };
    if (from) count(*from, -1);
    if (to) count(*to, 1);
    // A node on both paths got -1 and +1: its count stands, and its row need not be touched or
    // locked. With an unchanged score every score node cancels and only time nodes move; with a
    // changed score no time node cancels, because the score is part of its key.
    std::erase_if(scoreDelta, [](const auto& d) { return d.second == 0; });
    std::erase_if(timeDelta, [](const auto& d) { return d.second == 0; });
    bool emptied = false;
    if (!scoreDelta.empty()) {
        // The bound value is a difference, not a count: a row with 5 players given -1 ends at 4,
        // and a node not yet there starts at its difference. A minus supposes that the row exists,
        // so `from` must be an entry counted earlier.
        Query q(
            c, "INSERT INTO rank_scores(list, node, players) VALUES " + rows(scoreDelta.size(), "(?, ?, ?)") +
                   " ON CONFLICT(list, node) DO UPDATE SET players = rank_scores.players + excluded.players");
        for (const auto& [node, delta] : scoreDelta) {
            q.bind(std::int64_t{verified}).bind(node).bind(delta);
            emptied |= delta < 0;
        }
        q.run();
    }
    if (!timeDelta.empty()) {
        Query q(
            c,
            "INSERT INTO rank_times(list, score, node, players) VALUES " +
                rows(timeDelta.size(), "(?, ?, ?, ?)") +
                " ON CONFLICT(list, score, node) DO UPDATE SET players = rank_times.players + excluded.players");
        for (const auto& [key, delta] : timeDelta) {
            q.bind(std::int64_t{verified}).bind(key.first).bind(key.second).bind(delta);
            emptied |= delta < 0;
        }
        q.run();
    }
    if (emptied && from) {
        // Only nodes on the old entry's path can have come down to 0, so the search stays with
        // them, and players = 0 spares those that still count somebody. path() must give bits + 1
        // nodes, one for each placeholder.
        Query drop(c, "DELETE FROM rank_scores WHERE list = ? AND players = 0 AND node IN (" +
                          rows(rank::scores.bits + 1, "?") + ")");
        drop.bind(std::int64_t{verified});
        for (std::int64_t node : rank::scores.path(rank::scoreKey(static_cast<std::int32_t>(from->score))))
            drop.bind(node);
        drop.run();
        Query dropTimes(c,
                        "DELETE FROM rank_times WHERE list = ? AND score = ? AND players = 0 AND node IN (" +
                            rows(rank::times.bits + 1, "?") + ")");
        dropTimes.bind(std::int64_t{verified}).bind(from->score);
        for (std::int64_t node : rank::times.path(rank::timeKey(from->at))) dropTimes.bind(node);
        dropTimes.run();
    }
}

// Reads a size kept in a table of its own instead of counting the list; a missing row counts as an
// empty list.
std::int64_t listSize(Connection& c, bool verified) {
    Query q(c, "SELECT players FROM list_sizes WHERE verified = ?");
    q.bind(std::int64_t{verified});
    return q.step() ? q.integer(0) : 0;
}

}  // namespace

SqlStore::SqlStore(const Dialect& dialect, Pool<Connection>::Open open, std::string where)
    : dialect_(dialect), pool_(std::move(open), dialect.oneWriter), where_(std::move(where)) {
    // Runs in the body because it needs the dialect, the pool and the name for errors to be set.
    // If it throws, there is no store.
    migrate();
}

// The version table, the migrations and the new version number are committed together at the end,
// so the number never runs ahead of the schema it describes.
void SqlStore::migrate() {
    Lease lease(pool_, Lease::write);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginWrite);
    // Taken before the version is read: an instance that waited here must see the version the
    // other one committed, or it would apply the same migrations again.
    if (*dialect_.migrationLock) c.exec(dialect_.migrationLock);
    c.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
        // The braces end the reading query before the migrations change the schema.
        Query q(c, "SELECT version FROM schema_version");
        if (q.step())
            version = q.integer(0);
        else
            Query(c, "INSERT INTO schema_version VALUES(0)").run();
    }
    const auto& list = migrations();
    const auto latest = static_cast<std::int64_t>(list.size());
    // Without this a newer database would pass through the loop untouched and then have its
    // version set back: 12 with 10 migrations known would become 10.
    if (version > latest)
        throw StoreError(where_ + " has schema version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(latest));
    // Version n says that the first n migrations are in, so the next one has index n: from version
    // 3 of 5, indexes 3 and 4 run and 5 is recorded.
    for (auto i = static_cast<std::size_t>(version); i < list.size(); ++i)
        c.exec(migrationSql(list[i], dialect_));
    Query(c, "UPDATE schema_version SET version = ?").bind(latest).run();
    t.commit();
    schemaVersion_ = static_cast<int>(latest);
}

std::optional<std::int64_t> SqlStore::createUser(const std::string& email, const std::string& hash,
                                                 Millis at) {
    Lease lease(pool_, Lease::write);
    // The address is kept as given, but its key decides whether it is taken. On a conflict nothing
    // is inserted and no row returned, which the caller sees as nullopt; the database settles it,
    // so two requests at once cannot both get the account.
    Query q(*lease,
            "INSERT INTO users(email, email_key, password_hash, created) VALUES(?, ?, ?, ?)"
            " ON CONFLICT(email_key) DO NOTHING RETURNING id");
    q.bind(email).bind(emailKey(email)).bind(hash).bind(at);
    if (!q.step()) return std::nullopt;
    const std::int64_t id = q.integer(0);
    q.run();
    return id;
}

std::optional<User> SqlStore::findUser(const std::string& email) {
    Lease lease(pool_);
    Query q(*lease, "SELECT id, email, password_hash FROM users WHERE email_key = ?");
    // The lookup must use the same emailKey as createUser, or accounts already stored would not be
    // found.
    q.bind(emailKey(email));
    return readUser(q);
}

std::optional<User> SqlStore::userById(std::int64_t id) {
    Lease lease(pool_);
    Query q(*lease, "SELECT id, email, password_hash FROM users WHERE id = ?");
    q.bind(id);
    return readUser(q);
}

void SqlStore::setPasswordHash(std::int64_t userId, const std::string& hash) {
    Lease lease(pool_, Lease::write);
    Query(*lease, "UPDATE users SET password_hash = ? WHERE id = ?").bind(hash).bind(userId).run();
}

// Keeps the registration whatever becomes of it in the list, then moves the player's best entry
// and stores a granted code, all in one transaction. Only the list of all scores can change here;
// the verified one waits for a verdict.
std::int64_t SqlStore::addRegistration(const Registration& r) {
    Lease lease(pool_, Lease::write);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginWrite);
    std::int64_t id = 0;
    {
        Query q(c,
                "INSERT INTO registrations(user_id, score, game_time, total_time, speed, system, checksum,"
                " length, machine_id, client_address, hidden_reason, at)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
        q.bind(r.userId)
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
            .bind(r.at);
        // The id the database chose is needed below, as the best entry points to its registration.
        q.step();
        id = q.integer(0);
        q.run();
    }
    // A registration hidden on arrival, or one by a player the desk has hidden, is stored but does
    // not reach the list.
    if (r.hiddenReason.empty() && !deskHiddenPlayer(c, r.userId)) {
        // The player's row is locked first, so that their best moves one registration at a time.
        if (*dialect_.lockUser) Query(c, dialect_.lockUser).bind(r.userId).run();
        // Read after the lock, so that it is still the best when it is compared and its counts are
        // moved; an older reading would take the wrong entry out of the blocks.
        const std::optional<Ranked> best = rankedOf(c, false, r.userId);
        // An equal score does not replace the best: with 500 standing, another 500 changes nothing
        // and the first keeps its time and its place, while 501 takes over.
        if (!best || r.score > best->score) {
            Query(c,
                  "INSERT INTO best_scores(user_id, score, at, registration_id) VALUES(?, ?, ?, ?)"
                  " ON CONFLICT(user_id) DO UPDATE SET score = excluded.score, at = excluded.at,"
                  " registration_id = excluded.registration_id")
                .bind(r.userId)
                .bind(r.score)
                .bind(r.at)
                .bind(id)
                .run();
            moveRanked(c, false, best, Ranked{r.score, r.at});
        }
    }
    if (!r.grantedCode.empty()) storeCode(c, r.grantedPurpose, r.grantedCode, r.userId, r.grantedExpires);
    t.commit();
    return id;
}

std::optional<Registration> SqlStore::registrationById(std::int64_t id) {
    static const std::string byId = std::string(registrationColumns) + " WHERE id = ?";
    Lease lease(pool_);
    Query q(*lease, byId);
    q.bind(id);
    if (!q.step()) return std::nullopt;
    return readRegistration(q);
}

// No levels are passed, which takes the registration off the review list; levels stored earlier
// stay as they are.
void SqlStore::setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) {
    writeVerdict(registrationId, verified, std::nullopt, reason);
}

// A registration waiting for review counts as not verified, so this can also take an earlier
// verified score out of the verified list.
void SqlStore::setToReview(std::int64_t registrationId, std::int32_t levels, const std::string& reason) {
    writeVerdict(registrationId, false, levels, reason);
}

std::vector<ReviewItem> SqlStore::scoresToReview(std::int64_t limit) {
    Lease lease(pool_);
    Query q(*lease,
            "SELECT r.id, u.email, r.score, r.levels, r.verdict, r.at FROM registrations r"
            " JOIN users u ON u.id = r.user_id WHERE r.to_review = TRUE ORDER BY r.id LIMIT ?");
    // Lowest ids come first, so a limit leaves the latest registrations for a later call.
    q.bind(limit);
    std::vector<ReviewItem> out;
    while (q.step())
        out.push_back({q.integer(0), q.text(1), static_cast<std::int32_t>(q.integer(2)),
                       static_cast<std::int32_t>(q.integer(3)), q.text(4), q.integer(5)});
    return out;
}

void SqlStore::writeVerdict(std::int64_t registrationId, bool verified, std::optional<std::int32_t> review,
                            const std::string& reason) {
    Lease lease(pool_, Lease::write);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginWrite);
    std::int64_t userId = 0;
    {
        Query owner(c, "SELECT user_id FROM registrations WHERE id = ?");
        owner.bind(registrationId);
        // An unknown registration is passed over in silence: nothing has been written and nothing
        // is committed.
        if (!owner.step()) return;
        userId = owner.integer(0);
    }
    // The same lock as in addRegistration, taken once the owner is known and before the best is
    // looked for, so that two verdicts for one player cannot each work from the other's old state.
    if (*dialect_.lockUser) Query(c, dialect_.lockUser).bind(userId).run();
    {
        // The two texts differ by one placeholder: with a review the values are verified, verdict,
        // levels and id, without one verified, verdict and id. The binds below follow that order.
        Query q(
            c,
            review
                ? "UPDATE registrations SET verified = ?, verdict = ?, to_review = TRUE, levels = ? WHERE id = ?"
                : "UPDATE registrations SET verified = ?, verdict = ?, to_review = FALSE WHERE id = ?");
        q.bind(std::int64_t{verified}).bind(reason);
        if (review) q.bind(std::int64_t{*review});
        q.bind(registrationId).run();
    }
    // The verdict may have made or unmade the player's best verified score: look again.
    refreshBest(c, userId, true);
    t.commit();
}

bool SqlStore::deskHiddenPlayer(Connection& c, std::int64_t userId) {
    Query q(c, "SELECT desk_reason FROM users WHERE id = ?");
    q.bind(userId);
    // A user who does not exist counts as not hidden.
    return q.step() && !q.text(0).empty();
}

// The player's best of one list looked for again, after a verdict or a hiding, and the rank
// counts moved with it. The caller holds the player's row.
void SqlStore::refreshBest(Connection& c, std::int64_t userId, bool verified) {
    // The highest score wins, then the earliest time, then the lowest id, in keeping with
    // addRegistration, where the first of equal scores stays. Scores hidden on arrival or by the
    // desk are left out of both lists.
    static const std::string pick[2] = {
        "SELECT score, at, id FROM registrations WHERE user_id = ? AND hidden_reason = '' AND"
        " desk_reason = '' ORDER BY score DESC, at ASC, id ASC LIMIT 1",
        "SELECT score, at, id FROM registrations WHERE user_id = ? AND verified = TRUE AND"
        " hidden_reason = '' AND desk_reason = '' ORDER BY score DESC, at ASC, id ASC LIMIT 1"};
    static const std::string put[2] = {
        "INSERT INTO best_scores(user_id, score, at, registration_id) VALUES(?, ?, ?, ?)"
        " ON CONFLICT(user_id) DO UPDATE SET score = excluded.score, at = excluded.at,"
        " registration_id = excluded.registration_id",
        "INSERT INTO verified_best(user_id, score, at, registration_id) VALUES(?, ?, ?, ?)"
        " ON CONFLICT(user_id) DO UPDATE SET score = excluded.score, at = excluded.at,"
        " registration_id = excluded.registration_id"};
    static const std::string drop[2] = {"DELETE FROM best_scores WHERE user_id = ?",
                                        "DELETE FROM verified_best WHERE user_id = ?"};
    // Read before the entry is written over or deleted, as moveRanked needs the old score and time
    // to take them out of the blocks.
    const std::optional<Ranked> was = rankedOf(c, verified, userId);
    const bool hidden = deskHiddenPlayer(c, userId);
    Query best(c, pick[verified]);
    best.bind(userId);
    std::optional<Ranked> now;
    // A hidden player has no entry, however good the scores; one without a score that counts is
    // treated alike.
    if (!hidden && best.step()) {
        now = Ranked{best.integer(0), best.integer(1)};
        Query(c, put[verified])
            .bind(userId)
            .bind(best.integer(0))
            .bind(best.integer(1))
            .bind(best.integer(2))
            .run();
    } else {
        // Does nothing when there was no entry.
        Query(c, drop[verified]).bind(userId).run();
    }
    // The counts know only score and time. If the same score and time now come from another
    // registration, the entry's row has changed but no block has.
    if (was.has_value() != now.has_value() || (was && (was->score != now->score || was->at != now->at)))
        moveRanked(c, verified, was, now);
}

// Finds where the page starts from the block counts instead of skipping `offset` rows. The first
// walk turns the offset into a score and the number of its entries still to skip, the second does
// the same by time within that score, and the page query starts from there. With scores 900, 700
// and 700 and offset 2, the first walk lands on 700 with 1 left to skip.
std::vector<ListEntry> SqlStore::bestScores(std::int64_t offset, std::int64_t limit, bool verifiedOnly) {
    static const std::string walks[2] = {walkSql(true), walkSql(false)};
    static const std::string pages[2] = {pageSql(false), pageSql(true)};
    offset = std::max<std::int64_t>(offset, 0);
    std::vector<ListEntry> out;
    Lease lease(pool_);
    Connection& c = *lease;
    // The walk and the page see one moment, so that the places are the page's.
    Transaction t(c, dialect_.beginSnapshot);
    // An offset at or past the end gives an empty page. The walks rely on this check: after it,
    // the entry they look for must exist.
    if (limit <= 0 || offset >= listSize(c, verifiedOnly)) {
        t.commit();
        return out;
    }
    std::int64_t score = 0, at = 0, skip = 0;
    {
        Query q(c, walks[0]);
        q.bind(offset).bind(std::int64_t{verifiedOnly});
        // The list's size said that the offset lies within it, so finding no block means that the
        // size and the block counts disagree.
        if (!q.step()) throw StoreError("the list's counts are damaged");
        score = rank::scoreOfKey(rank::scores.keyOf(q.integer(0)));
        skip = q.integer(1);
    }
    {
        Query q(c, walks[1]);
        // What the score walk left over becomes the offset among the entries of that one score.
        q.bind(skip).bind(std::int64_t{verifiedOnly}).bind(score);
        if (!q.step()) throw StoreError("the list's counts are damaged");
        at = static_cast<Millis>(rank::times.keyOf(q.integer(0)));
        skip = q.integer(1);
    }
    {
        Query q(c, pages[verifiedOnly]);
        // Ten values in the order of pageSql's placeholders, the limit among them four times; a
        // change to that statement must be followed here.
        q.bind(score).bind(at).bind(limit).bind(skip);
        q.bind(score).bind(at).bind(limit);
        q.bind(score).bind(limit);
        q.bind(limit);
        while (q.step()) {
            ListEntry e;
            // Places count from 1 over the whole list: with offset 20 the first row is 21st.
            e.place = offset + static_cast<std::int64_t>(out.size()) + 1;
            e.email = q.text(0);
            e.score = static_cast<std::int32_t>(q.integer(1));
            e.at = q.integer(2);
            e.verified = q.integer(3) != 0;
            e.registrationId = q.integer(4);
            e.hasRecording = q.integer(5) != 0;
            out.push_back(std::move(e));
        }
    }
    t.commit();
    return out;
}

std::int64_t SqlStore::playerCount(bool verifiedOnly) {
    Lease lease(pool_);
    return listSize(*lease, verifiedOnly);
}

// The place is one more than the number of entries ahead: those with a higher score, those with
// the same score at an earlier time, and those equal in both with a lower user id. It is a place
// in the list of all scores, and nullopt for a player who has no entry there.
std::optional<std::int64_t> SqlStore::placeOf(std::int64_t userId) {
    // The blocks before the entry, one a level of each tree; ties in time as well (one score
    // in one millisecond) are told apart by the account on the rank index.
    static const std::string before =
        "SELECT (SELECT COALESCE(SUM(players), 0) FROM rank_scores WHERE list = FALSE AND node IN (" +
        rows(rank::scores.bits, "?") +
        ")) + (SELECT COALESCE(SUM(players), 0) FROM rank_times WHERE list = FALSE AND score = ? AND node IN (" +
        rows(rank::times.bits, "?") +
        ")) + (SELECT COUNT(*) FROM best_scores WHERE score = ? AND at = ? AND user_id < ?)";
    Lease lease(pool_);
    Connection& c = *lease;
    // One snapshot for the entry and the counts, or a score arriving between the two reads could
    // put the player in a wrong place.
    Transaction t(c, dialect_.beginSnapshot);
    const std::optional<Ranked> entry = rankedOf(c, false, userId);
    if (!entry) {
        t.commit();
        return std::nullopt;
    }
    Query q(c, before);
    auto bindAll = [&](const rank::Tree& tree, std::vector<std::int64_t> nodes) {
        // The statement has a fixed number of placeholders, one a level, while an entry may have
        // fewer blocks ahead of it: 3 nodes in a tree of 8 levels are filled up with 5 zeros.
        // beyond() must not give more than that, as resize would cut them off.
        nodes.resize(static_cast<std::size_t>(tree.bits), 0);  // node 0 is no block
        for (std::int64_t node : nodes) q.bind(node);
    };
    // The binds follow the three sums of the statement: score blocks, then the score with its time
    // blocks, then the exact score, time and account. The flag asks for keys above the entry's
    // among scores and for keys below it among times.
    bindAll(rank::scores, rank::scores.beyond(rank::scoreKey(static_cast<std::int32_t>(entry->score)), true));
    q.bind(entry->score);
    bindAll(rank::times, rank::times.beyond(rank::timeKey(entry->at), false));
    q.bind(entry->score).bind(entry->at).bind(userId);
    q.step();
    // With 7 players on higher scores, 2 earlier on the same score and no tie in time, the place
    // is 10.
    const std::int64_t place = q.integer(0) + 1;
    q.run();
    t.commit();
    return place;
}

// The player's own view, newest first: registrations hidden on arrival are left out, while those
// hidden by the desk are shown along with the reason.
std::vector<OwnScore> SqlStore::scoresOf(std::int64_t userId, std::int64_t limit) {
    Lease lease(pool_);
    Query q(*lease,
            "SELECT score, at, CASE WHEN verified THEN 1 ELSE 0 END, verdict, desk_reason, id,"
            " CASE WHEN to_review THEN 1 ELSE 0 END FROM registrations"
            " WHERE user_id = ? AND hidden_reason = '' ORDER BY at DESC, id DESC LIMIT ?");
    q.bind(userId).bind(limit);
    std::vector<OwnScore> out;
    while (q.step())
        out.push_back({static_cast<std::int32_t>(q.integer(0)), q.integer(1), q.integer(2) != 0, q.text(3),
                       q.text(4), q.integer(5), q.integer(6) != 0});
    return out;
}

void SqlStore::putCode(const std::string& purpose, const std::string& digest, std::int64_t userId,
                       Millis expires) {
    Lease lease(pool_, Lease::write);
    storeCode(*lease, purpose, digest, userId, expires);
}

// The code is spent even when its time has passed: expiry is not looked at here but handed back,
// so the caller must compare it. A digest presented for another purpose finds nothing and leaves
// the code in place.
std::optional<KeptCode> SqlStore::takeCode(const std::string& purpose, const std::string& digest) {
    Lease lease(pool_, Lease::write);
    // One statement deletes and reads: two takes of one code cannot both find it.
    Query q(*lease, "DELETE FROM codes WHERE digest = ? AND purpose = ? RETURNING user_id, expires");
    q.bind(digest).bind(purpose);
    if (!q.step()) return std::nullopt;
    const KeptCode kept{q.integer(0), q.integer(1)};
    q.run();
    return kept;
}

void SqlStore::putSession(const std::string& digest, std::int64_t userId, Millis expires) {
    Lease lease(pool_, Lease::write);
    Query(*lease,
          "INSERT INTO sessions(digest, user_id, expires) VALUES(?, ?, ?)"
          " ON CONFLICT(digest) DO UPDATE SET user_id = excluded.user_id, expires = excluded.expires")
        .bind(digest)
        .bind(userId)
        .bind(expires)
        .run();
}

std::optional<std::int64_t> SqlStore::sessionUser(const std::string& digest, Millis now) {
    Lease lease(pool_);
    // A session ends at its expiry, not after it: one that expires at 1000 is found at 999 and no
    // longer at 1000.
    Query q(*lease, "SELECT user_id FROM sessions WHERE digest = ? AND expires > ?");
    q.bind(digest).bind(now);
    if (!q.step()) return std::nullopt;
    return q.integer(0);
}

void SqlStore::dropSession(const std::string& digest) {
    Lease lease(pool_, Lease::write);
    Query(*lease, "DELETE FROM sessions WHERE digest = ?").bind(digest).run();
}

// Returns the number of attempts in the window with this one included, so the first gives 1.
// Adding and reading are one statement, so that attempts made at once each get a number of their
// own. A new windowStart makes a new row, and old rows stay until purgeExpired.
std::int64_t SqlStore::countAttempt(const std::string& key, Millis windowStart, Millis windowEnd) {
    Lease lease(pool_, Lease::write);
    Query q(*lease,
            "INSERT INTO rate_windows(key, window_start, expires, count) VALUES(?, ?, ?, 1)"
            " ON CONFLICT(key, window_start) DO UPDATE SET count = rate_windows.count + 1 RETURNING count");
    q.bind(key).bind(windowStart).bind(windowEnd);
    q.step();
    const std::int64_t count = q.integer(0);
    q.run();
    return count;
}

Failures SqlStore::addFailure(const std::string& key, Millis at, Millis forgetAt) {
    Lease lease(pool_, Lease::write);
    // A row whose time has passed starts again from one, in the same statement.
    Query q(*lease,
            "INSERT INTO failures(key, count, last_at, forget_at) VALUES(?, 1, ?, ?)"
            " ON CONFLICT(key) DO UPDATE SET count = CASE WHEN failures.forget_at <= excluded.last_at THEN 1"
            " ELSE failures.count + 1 END, last_at = excluded.last_at, forget_at = excluded.forget_at"
            " RETURNING count, last_at");
    q.bind(key).bind(at).bind(forgetAt);
    q.step();
    const Failures f{q.integer(0), q.integer(1)};
    q.run();
    return f;
}

Failures SqlStore::failuresOf(const std::string& key, Millis now) {
    Lease lease(pool_);
    // The same boundary as in addFailure: from forget_at on, the failures no longer count, even
    // while the row is still there.
    Query q(*lease, "SELECT count, last_at FROM failures WHERE key = ? AND forget_at > ?");
    q.bind(key).bind(now);
    if (!q.step()) return {};
    return {q.integer(0), q.integer(1)};
}

void SqlStore::clearFailures(const std::string& key) {
    Lease lease(pool_, Lease::write);
    Query(*lease, "DELETE FROM failures WHERE key = ?").bind(key).run();
}

void SqlStore::dropSessionsOf(std::int64_t userId) {
    Lease lease(pool_, Lease::write);
    Query(*lease, "DELETE FROM sessions WHERE user_id = ?").bind(userId).run();
}

void SqlStore::dropCodesOf(const std::string& purpose, std::int64_t userId) {
    Lease lease(pool_, Lease::write);
    // Codes the user holds for other purposes stay valid.
    Query(*lease, "DELETE FROM codes WHERE purpose = ? AND user_id = ?").bind(purpose).bind(userId).run();
}

void SqlStore::addOptOutLink(const std::string& digest, const std::string& addressKey) {
    Lease lease(pool_, Lease::write);
    // A digest already known keeps the address it was first stored with.
    Query(*lease,
          "INSERT INTO opt_out_links(digest, address_key) VALUES(?, ?) ON CONFLICT(digest) DO NOTHING")
        .bind(digest)
        .bind(addressKey)
        .run();
}

std::optional<std::string> SqlStore::optOutLinkAddress(const std::string& digest) {
    Lease lease(pool_);
    Query q(*lease, "SELECT address_key FROM opt_out_links WHERE digest = ?");
    q.bind(digest);
    if (!q.step()) return std::nullopt;
    return q.text(0);
}

void SqlStore::optOut(const std::string& addressKey, Millis at) {
    Lease lease(pool_, Lease::write);
    // Opting out again is no error, and the time of the first request stays.
    Query(*lease, "INSERT INTO opt_outs(address_key, at) VALUES(?, ?) ON CONFLICT(address_key) DO NOTHING")
        .bind(addressKey)
        .bind(at)
        .run();
}

bool SqlStore::optedOut(const std::string& addressKey) {
    Lease lease(pool_);
    Query q(*lease, "SELECT 1 FROM opt_outs WHERE address_key = ?");
    q.bind(addressKey);
    return q.step();
}

void SqlStore::addSendRequest(const SendRequest& r) {
    Lease lease(pool_, Lease::write);
    Query(*lease,
          "INSERT INTO send_requests(computer_id, sender, recipient, client_address, mailed, at)"
          " VALUES(?, ?, ?, ?, ?, ?)")
        .bind(r.computerId)
        .bind(r.from)
        .bind(r.to)
        .bind(r.clientAddress)
        .bind(std::int64_t{r.mailed})
        .bind(r.at)
        .run();
}

void SqlStore::keepRecording(std::int64_t registrationId, const std::string& digest, std::string_view bytes) {
    Lease lease(pool_, Lease::write);
    // A registration has one recording, and a later one replaces both the bytes and their digest,
    // so that the two always match in the row.
    Query(*lease,
          "INSERT INTO recordings(registration_id, digest, bytes) VALUES(?, ?, ?)"
          " ON CONFLICT(registration_id) DO UPDATE SET digest = excluded.digest, bytes = excluded.bytes")
        .bind(registrationId)
        .bind(digest)
        .bindBytes(bytes)
        .run();
}

std::optional<std::string> SqlStore::recordingOf(std::int64_t registrationId) {
    Lease lease(pool_);
    Query q(*lease, "SELECT bytes FROM recordings WHERE registration_id = ?");
    q.bind(registrationId);
    if (!q.step()) return std::nullopt;
    // text() gives the bytes as they were stored; the PostgreSQL statement undoes the escaping of
    // BYTEA columns itself.
    return q.text(0);
}

// Several registrations may hold the same recording; the one with the lowest id is returned.
std::optional<std::int64_t> SqlStore::registrationWithRecording(const std::string& digest) {
    Lease lease(pool_);
    Query q(*lease,
            "SELECT registration_id FROM recordings WHERE digest = ? ORDER BY registration_id LIMIT 1");
    q.bind(digest);
    if (!q.step()) return std::nullopt;
    return q.integer(0);
}

// Sessions and failures go by the opposite of the test their readers use, so a purge removes only
// rows that those already pass over, and when it runs does not change their answers.
void SqlStore::purgeExpired(Millis now) {
    Lease lease(pool_, Lease::write);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginWrite);
    Query(c, "DELETE FROM codes WHERE expires <= ?").bind(now).run();
    Query(c, "DELETE FROM sessions WHERE expires <= ?").bind(now).run();
    Query(c, "DELETE FROM rate_windows WHERE expires <= ?").bind(now).run();
    Query(c, "DELETE FROM failures WHERE forget_at <= ?").bind(now).run();
    t.commit();
}

// Covers registrations hidden on arrival only; those the desk hid later have their reason in
// another column.
std::vector<std::pair<std::int32_t, std::string>> SqlStore::hiddenRegistrations() {
    Lease lease(pool_);
    Query q(*lease, "SELECT score, hidden_reason FROM registrations WHERE hidden_reason <> '' ORDER BY id");
    std::vector<std::pair<std::int32_t, std::string>> out;
    while (q.step()) out.emplace_back(static_cast<std::int32_t>(q.integer(0)), q.text(1));
    return out;
}

std::int64_t SqlStore::registrationCount() {
    Lease lease(pool_);
    Query q(*lease, "SELECT COUNT(*) FROM registrations");
    // COUNT always gives one row, 0 for an empty table, so the step needs no test. Hidden
    // registrations are counted too.
    q.step();
    return q.integer(0);
}

// The password hash comes along in each User, as in the single lookups.
std::vector<std::pair<User, Millis>> SqlStore::allUsers() {
    Lease lease(pool_);
    Query q(*lease, "SELECT id, email, password_hash, created FROM users ORDER BY id");
    std::vector<std::pair<User, Millis>> out;
    while (q.step()) out.emplace_back(User{q.integer(0), q.text(1), q.text(2)}, q.integer(3));
    return out;
}

}  // namespace server::sql
