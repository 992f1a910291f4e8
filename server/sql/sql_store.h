// The store over SQL, written once: every operation's statements through the connection seam, the
// migrations applied at opening, connections pooled. openStore (open_store.h) gives one over
// SQLite or PostgreSQL.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/core/store.h"
#include "server/sql/connection.h"
#include "server/sql/pool.h"

namespace server::sql {

class SqlStore : public Store {
public:
    // Opens a first connection and brings the schema up to date. Throws StoreError when the
    // database cannot be reached or its schema is newer than this program's. `where` names the
    // database in errors and logs, so it never holds a password.
    SqlStore(const Dialect& dialect, Pool<Connection>::Open open, std::string where);

    // The schema version of the database opened, which is this program's.
    int schemaVersion() const { return schemaVersion_; }
    const std::string& where() const { return where_; }

    std::optional<std::int64_t> createUser(const std::string& email, const std::string& passwordHash,
                                           Millis at) override;
    std::optional<User> findUser(const std::string& email) override;
    std::optional<User> userById(std::int64_t id) override;
    void setPasswordHash(std::int64_t userId, const std::string& passwordHash) override;
    std::int64_t addRegistration(const Registration& registration) override;
    std::optional<Registration> registrationById(std::int64_t id) override;
    void setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) override;
    void setToReview(std::int64_t registrationId, std::int32_t levels, const std::string& reason) override;
    std::vector<ReviewItem> scoresToReview(std::int64_t limit) override;
    std::vector<ListEntry> bestScores(std::int64_t offset, std::int64_t limit,
                                      bool verifiedOnly = false) override;
    std::int64_t playerCount(bool verifiedOnly = false) override;
    std::optional<std::int64_t> placeOf(std::int64_t userId) override;
    std::vector<OwnScore> scoresOf(std::int64_t userId, std::int64_t limit) override;
    void putCode(const std::string& purpose, const std::string& digest, std::int64_t userId,
                 Millis expires) override;
    std::optional<KeptCode> takeCode(const std::string& purpose, const std::string& digest) override;
    void putSession(const std::string& digest, std::int64_t userId, Millis expires) override;
    std::optional<std::int64_t> sessionUser(const std::string& digest, Millis now) override;
    void dropSession(const std::string& digest) override;
    std::int64_t countAttempt(const std::string& key, Millis windowStart, Millis windowEnd) override;
    void addSendRequest(const SendRequest& request) override;
    void keepRecording(std::int64_t registrationId, const std::string& digest,
                       std::string_view bytes) override;
    std::optional<std::string> recordingOf(std::int64_t registrationId) override;
    std::optional<std::int64_t> registrationWithRecording(const std::string& digest) override;
    void addOptOutLink(const std::string& digest, const std::string& addressKey) override;
    std::optional<std::string> optOutLinkAddress(const std::string& digest) override;
    void optOut(const std::string& addressKey, Millis at) override;
    bool optedOut(const std::string& addressKey) override;
    Failures addFailure(const std::string& key, Millis at, Millis forgetAt) override;
    Failures failuresOf(const std::string& key, Millis now) override;
    void clearFailures(const std::string& key) override;
    void dropSessionsOf(std::int64_t userId) override;
    void dropCodesOf(const std::string& purpose, std::int64_t userId) override;
    void purgeExpired(Millis now) override;
    std::vector<std::pair<std::int32_t, std::string>> hiddenRegistrations() override;
    std::int64_t registrationCount() override;

    std::int64_t addCompetition(const Competition& competition) override;
    std::vector<Competition> competitions() override;
    void freezeCompetition(std::int64_t competitionId, Millis at) override;
    std::vector<Standing> standings(std::int64_t competitionId, bool verifiedOnly) override;
    std::optional<std::int64_t> addClass(const SchoolClass& schoolClass) override;
    std::optional<SchoolClass> classById(std::int64_t id) override;
    std::optional<SchoolClass> classByCode(const std::string& code) override;
    std::vector<SchoolClass> classesOf(std::int64_t competitionId) override;
    bool joinClass(std::int64_t userId, std::int64_t classId) override;
    std::vector<std::pair<std::int64_t, std::int64_t>> classMembers(std::int64_t competitionId) override;
    std::vector<std::int64_t> classesOfPlayer(std::int64_t userId) override;
    std::string roleOf(std::int64_t userId) override;
    void setRole(std::int64_t userId, const std::string& role) override;
    void hideRegistration(std::int64_t registrationId, const std::string& reason) override;
    void hidePlayer(std::int64_t userId, const std::string& reason) override;
    std::string playerHiddenReason(std::int64_t userId) override;
    void audit(const AuditEntry& entry) override;
    std::vector<AuditEntry> auditLog(std::int64_t limit) override;

    // For moving to another store (copy_store.cpp): every table of copiedTables() into `target`,
    // which must hold no rows, with every column and id as they are, in one transaction of the
    // target's and one moment of this one. Throws StoreError, the target left as it was. The rows
    // copied, table by table.
    std::vector<std::pair<std::string, std::int64_t>> copyInto(SqlStore& target);
    // Every account with its creation time, in the order they came.
    std::vector<std::pair<User, Millis>> allUsers();

private:
    using Lease = Pool<Connection>::Lease;

    void migrate();
    // In competition_sql.cpp: the player's best listed or verified score looked for again, after
    // a verdict or a hiding; and whether the desk hid the player.
    static void refreshBest(Connection& c, std::int64_t userId, bool verified);
    static bool deskHiddenPlayer(Connection& c, std::int64_t userId);
    // A verdict, or with `review` the levels of a score that waits for the desk.
    void writeVerdict(std::int64_t registrationId, bool verified, std::optional<std::int32_t> review,
                      const std::string& reason);
    std::vector<Standing> liveStandings(Connection& c, const Competition& competition, bool verifiedOnly);

    const Dialect& dialect_;
    Pool<Connection> pool_;
    std::string where_;
    int schemaVersion_ = 0;
};

}  // namespace server::sql
