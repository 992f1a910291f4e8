// The SQL store's competitions, school classes, roles, the desk's hidings and its audit log.
#include "server/sql/sql_store.h"

namespace server::sql {

namespace {

// Keeps competitions, their standings and classes, and the desk's changes to roles and visibility,
// in SQL. Standings are computed from the registrations while a competition is open, and from the
// list of registration ids that freezeCompetition stored once it is frozen. Each public method
// takes its own lease on a connection; the helpers that take a Connection work inside the caller's
// lease and transaction. Where several statements must agree they share a transaction, and an
// early return leaves it without a commit.
constexpr const char* competitionColumns =
    "SELECT id, name, zone, first_day, last_day, starts, ends, rules_en, rules_sv,"
    " CASE WHEN invited_only THEN 1 ELSE 0 END, frozen FROM competitions";

// Reads by position, so the numbers here and the column list above must change together.
Competition readCompetition(Query& q) {
    Competition c;
    c.id = q.integer(0);
    c.name = q.text(1);
    c.zone = q.text(2);
    c.firstDay = q.text(3);
    c.lastDay = q.text(4);
    c.starts = q.integer(5);
    c.ends = q.integer(6);
    c.rulesEnglish = q.text(7);
    c.rulesSwedish = q.text(8);
    c.invitedOnly = q.integer(9) != 0;
    c.frozen = q.integer(10);
    return c;
}

// readClass takes these seven columns by position, in this order.
constexpr const char* classColumns =
    "SELECT id, competition_id, informer_id, school, name, grade, code FROM school_classes";

SchoolClass readClass(Query& q) {
    return {q.integer(0), q.integer(1), q.integer(2),
            q.text(3),    q.text(4),    static_cast<std::int32_t>(q.integer(5)),
            q.text(6)};
}

// Runs on the caller's connection, so inside a transaction it sees the same state as the
// statements around it.
std::optional<Competition> competitionOf(Connection& c, std::int64_t id) {
    static const std::string byId = std::string(competitionColumns) + " WHERE id = ?";
    Query q(c, byId);
    q.bind(id);
    if (!q.step()) return std::nullopt;
    return readCompetition(q);
}

// Rows of (email, score, at, verified, registration id, user id), in the list's order.
std::vector<Standing> readStandings(Query& q) {
    std::vector<Standing> out;
    while (q.step()) {
        Standing s;
        // The place is the row's position, so equal scores do not share one: of two players with
        // 500 points, the one listed first gets place 1 and the other place 2.
        s.entry.place = static_cast<std::int64_t>(out.size()) + 1;
        s.entry.email = q.text(0);
        s.entry.score = static_cast<std::int32_t>(q.integer(1));
        s.entry.at = q.integer(2);
        s.entry.verified = q.integer(3) != 0;
        s.entry.registrationId = q.integer(4);
        s.userId = q.integer(5);
        out.push_back(std::move(s));
    }
    return out;
}

// Changes ASCII letters only, whatever the locale. Class codes are stored and looked up in this
// form, so "ab12" finds the class kept as "AB12".
std::string upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

}  // namespace

std::int64_t SqlStore::addCompetition(const Competition& k) {
    Lease lease(pool_, Lease::write);
    Query q(*lease,
            "INSERT INTO competitions(name, zone, first_day, last_day, starts, ends, rules_en, rules_sv,"
            " invited_only) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    q.bind(k.name)
        .bind(k.zone)
        .bind(k.firstDay)
        .bind(k.lastDay)
        .bind(k.starts)
        .bind(k.ends)
        .bind(k.rulesEnglish)
        .bind(k.rulesSwedish)
        .bind(std::int64_t{k.invitedOnly});
    // The insert returns the new id as a row, which is there to read only after this step.
    q.step();
    const std::int64_t id = q.integer(0);
    q.run();
    return id;
}

std::vector<Competition> SqlStore::competitions() {
    // The latest start comes first; of two that start together, the one with the higher id.
    static const std::string all = std::string(competitionColumns) + " ORDER BY starts DESC, id DESC";
    Lease lease(pool_);
    Query q(*lease, all);
    std::vector<Competition> out;
    while (q.step()) out.push_back(readCompetition(q));
    return out;
}

// The inner query numbers each player's eligible registrations from the best down, and the outer
// one keeps number 1, so a player appears once. The earlier of two equal scores wins: 500 at time
// 10 goes before 500 at time 20. The window includes `starts` and excludes `ends`. Hidden
// registrations are left out before the numbering, so the player's next best takes their place.
std::vector<Standing> SqlStore::liveStandings(Connection& c, const Competition& k, bool verifiedOnly) {
    // One statement for both lists: the verified condition is a parameter, as is the invitation.
    Query q(c,
            "SELECT u.email, r.score, r.at, CASE WHEN r.verified THEN 1 ELSE 0 END, r.id, r.user_id FROM"
            " (SELECT id, user_id, score, at, verified, ROW_NUMBER() OVER (PARTITION BY user_id"
            " ORDER BY score DESC, at ASC, id ASC) AS n FROM registrations WHERE at >= ? AND at < ? AND"
            " hidden_reason = '' AND desk_reason = '' AND (? = 0 OR verified = TRUE)) AS r"
            " JOIN users u ON u.id = r.user_id WHERE r.n = 1 AND u.desk_reason = '' AND (? = 0 OR EXISTS"
            " (SELECT 1 FROM class_members m WHERE m.competition_id = ? AND m.user_id = r.user_id))"
            " ORDER BY r.score DESC, r.at ASC, r.user_id ASC");
    // The order follows the question marks. A 0 for either flag makes its "? = 0" true and so
    // switches that condition off; the competition's id matters only when it is for invited
    // players.
    q.bind(k.starts).bind(k.ends).bind(std::int64_t{verifiedOnly}).bind(std::int64_t{k.invitedOnly}).bind(k.id);
    return readStandings(q);
}

// Stores the registration ids of both lists and the mark that they are final in one transaction,
// so a competition is not marked frozen with half a list. The ids are all that is kept:
// standings() reads scores and addresses afresh.
void SqlStore::freezeCompetition(std::int64_t id, Millis at) {
    Lease lease(pool_, Lease::write);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginWrite);
    const std::optional<Competition> k = competitionOf(c, id);
    // A second call changes nothing, so the first freeze and its time stand.
    if (!k || k->frozen != 0) return;
    // The verified list is not a part of the other: a player with 900 unverified and 700 verified
    // has the 900 in the first and the 700 in the second.
    for (bool verified : {false, true})
        for (const Standing& s : liveStandings(c, *k, verified))
            Query(c,
                  "INSERT INTO frozen_standings(competition_id, verified, registration_id) VALUES(?, ?, ?)")
                .bind(id)
                .bind(std::int64_t{verified})
                .bind(s.entry.registrationId)
                .run();
    // 0 in this column means not frozen, so a time of 0 or less is stored as 1.
    Query(c, "UPDATE competitions SET frozen = ? WHERE id = ?").bind(std::max<Millis>(at, 1)).bind(id).run();
    t.commit();
}

// The frozen mark and the list are read in one transaction, so that the choice between the live
// and the stored list fits the rows that follow. An unknown competition gives an empty list.
std::vector<Standing> SqlStore::standings(std::int64_t id, bool verifiedOnly) {
    Lease lease(pool_);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginSnapshot);
    const std::optional<Competition> k = competitionOf(c, id);
    if (!k) return {};
    if (k->frozen == 0) {
        std::vector<Standing> out = liveStandings(c, *k, verifiedOnly);
        t.commit();
        return out;
    }
    // What the desk hides after the freeze still disappears, and those below move up, since places
    // are counted from the rows returned. The hidden player's next best does not step in, as it
    // was not stored. The list is chosen by the flag stored at the freeze, not by the
    // registration's present one.
    Query q(c,
            "SELECT u.email, r.score, r.at, CASE WHEN r.verified THEN 1 ELSE 0 END, r.id, r.user_id"
            " FROM frozen_standings f JOIN registrations r ON r.id = f.registration_id"
            " JOIN users u ON u.id = r.user_id WHERE f.competition_id = ? AND f.verified = ? AND"
            " r.desk_reason = '' AND u.desk_reason = '' ORDER BY r.score DESC, r.at ASC, r.user_id ASC");
    q.bind(id).bind(std::int64_t{verifiedOnly});
    std::vector<Standing> out = readStandings(q);
    t.commit();
    return out;
}

// Gives no id when the code is already taken, in this or another competition; the caller may then
// try again with a different code.
std::optional<std::int64_t> SqlStore::addClass(const SchoolClass& k) {
    Lease lease(pool_, Lease::write);
    Query q(*lease,
            "INSERT INTO school_classes(competition_id, informer_id, school, name, grade, code)"
            " VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(code) DO NOTHING RETURNING id");
    q.bind(k.competitionId).bind(k.informerId).bind(k.school).bind(k.name).bind(k.grade).bind(upper(k.code));
    if (!q.step()) return std::nullopt;
    const std::int64_t id = q.integer(0);
    q.run();
    return id;
}

std::optional<SchoolClass> SqlStore::classById(std::int64_t id) {
    static const std::string byId = std::string(classColumns) + " WHERE id = ?";
    Lease lease(pool_);
    Query q(*lease, byId);
    q.bind(id);
    if (!q.step()) return std::nullopt;
    return readClass(q);
}

std::optional<SchoolClass> SqlStore::classByCode(const std::string& code) {
    static const std::string byCode = std::string(classColumns) + " WHERE code = ?";
    Lease lease(pool_);
    Query q(*lease, byCode);
    // Must match the form addClass stores, or a code typed in small letters would not be found.
    q.bind(upper(code));
    if (!q.step()) return std::nullopt;
    return readClass(q);
}

std::vector<SchoolClass> SqlStore::classesOf(std::int64_t competitionId) {
    static const std::string of = std::string(classColumns) + " WHERE competition_id = ? ORDER BY id";
    Lease lease(pool_);
    Query q(*lease, of);
    q.bind(competitionId);
    std::vector<SchoolClass> out;
    while (q.step()) out.push_back(readClass(q));
    return out;
}

// The competition is taken from the class's own row, so the two cannot disagree. False means that
// no row was added: the class does not exist, or the player already has one in that competition. A
// member of class 3 who tries class 5 of the same competition stays in class 3.
bool SqlStore::joinClass(std::int64_t userId, std::int64_t classId) {
    Lease lease(pool_, Lease::write);
    // The key on (competition, player) keeps a player to one class of each competition.
    Query q(
        *lease,
        "INSERT INTO class_members(competition_id, user_id, class_id) SELECT competition_id, ?, id"
        " FROM school_classes WHERE id = ? ON CONFLICT(competition_id, user_id) DO NOTHING RETURNING class_id");
    q.bind(userId).bind(classId);
    const bool joined = q.step();
    q.run();
    return joined;
}

// Pairs of player and class, in that order; a player comes up at most once, by the key that
// joinClass relies on.
std::vector<std::pair<std::int64_t, std::int64_t>> SqlStore::classMembers(std::int64_t competitionId) {
    Lease lease(pool_);
    Query q(*lease, "SELECT user_id, class_id FROM class_members WHERE competition_id = ? ORDER BY user_id");
    q.bind(competitionId);
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    while (q.step()) out.emplace_back(q.integer(0), q.integer(1));
    return out;
}

std::vector<std::int64_t> SqlStore::classesOfPlayer(std::int64_t userId) {
    Lease lease(pool_);
    Query q(*lease, "SELECT class_id FROM class_members WHERE user_id = ? ORDER BY class_id");
    q.bind(userId);
    std::vector<std::int64_t> out;
    while (q.step()) out.push_back(q.integer(0));
    return out;
}

// A user id without a row counts as an ordinary player, so an unknown id gains no rights here.
std::string SqlStore::roleOf(std::int64_t userId) {
    Lease lease(pool_);
    Query q(*lease, "SELECT role FROM users WHERE id = ?");
    q.bind(userId);
    return q.step() ? q.text(0) : std::string(role::player);
}

void SqlStore::setRole(std::int64_t userId, const std::string& r) {
    Lease lease(pool_, Lease::write);
    Query(*lease, "UPDATE users SET role = ? WHERE id = ?").bind(r).bind(userId).run();
}

// An empty reason shows the registration again, since the lists take only rows whose desk_reason
// is empty. An unknown registration changes nothing.
void SqlStore::hideRegistration(std::int64_t registrationId, const std::string& reason) {
    Lease lease(pool_, Lease::write);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginWrite);
    std::int64_t userId = 0;
    {
        // The owner has to be known first, for the lock and for the refresh. The inner block ends
        // this query before the next statements use the connection.
        Query owner(c, "SELECT user_id FROM registrations WHERE id = ?");
        owner.bind(registrationId);
        if (!owner.step()) return;
        userId = owner.integer(0);
    }
    // Not every dialect has such a statement; an empty text skips it. It comes before the update,
    // so that changes to one player's registrations wait for each other.
    if (*dialect_.lockUser) Query(c, dialect_.lockUser).bind(userId).run();
    Query(c, "UPDATE registrations SET desk_reason = ? WHERE id = ?").bind(reason).bind(registrationId).run();
    // Once for all registrations and once for the verified ones, after the update and in its
    // transaction, so the stored bests and the hiding take effect together.
    refreshBest(c, userId, false);
    refreshBest(c, userId, true);
    t.commit();
}

// Marks the user's row and leaves the registrations as they are, so lifting the hiding with an
// empty reason brings back those not hidden for themselves.
void SqlStore::hidePlayer(std::int64_t userId, const std::string& reason) {
    Lease lease(pool_, Lease::write);
    Connection& c = *lease;
    Transaction t(c, dialect_.beginWrite);
    if (*dialect_.lockUser) Query(c, dialect_.lockUser).bind(userId).run();
    Query(c, "UPDATE users SET desk_reason = ? WHERE id = ?").bind(reason).bind(userId).run();
    refreshBest(c, userId, false);
    refreshBest(c, userId, true);
    t.commit();
}

// Empty both for a player who is not hidden and for an unknown id.
std::string SqlStore::playerHiddenReason(std::int64_t userId) {
    Lease lease(pool_);
    Query q(*lease, "SELECT desk_reason FROM users WHERE id = ?");
    q.bind(userId);
    return q.step() ? q.text(0) : std::string();
}

void SqlStore::audit(const AuditEntry& e) {
    Lease lease(pool_, Lease::write);
    Query(*lease, "INSERT INTO audit_log(at, operator_id, action, detail) VALUES(?, ?, ?, ?)")
        .bind(e.at)
        .bind(e.operatorId)
        .bind(e.action)
        .bind(e.detail)
        .run();
}

std::vector<AuditEntry> SqlStore::auditLog(std::int64_t limit) {
    Lease lease(pool_);
    // Newest first by id, so entries with the same time keep the order they were written in. The
    // join supplies the operator's address and leaves out an entry whose operator has no row in
    // users.
    Query q(*lease,
            "SELECT a.at, a.operator_id, u.email, a.action, a.detail FROM audit_log a"
            " JOIN users u ON u.id = a.operator_id ORDER BY a.id DESC LIMIT ?");
    q.bind(limit);
    std::vector<AuditEntry> out;
    while (q.step()) out.push_back({q.integer(0), q.integer(1), q.text(2), q.text(3), q.text(4)});
    return out;
}

}  // namespace server::sql
