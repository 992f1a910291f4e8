// The store in one SQLite file: write-ahead log, every statement prepared, schema migrations
// numbered here and applied at opening.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/core/store.h"

namespace server {

class SqliteStore : public Store {
public:
    // How far a commit goes before it returns: `full` waits for the disk, so an answered
    // registration survives a power cut; `normal` leaves the last commits in the operating
    // system's cache, which a crash of the process does not lose but a power cut may.
    enum class Sync { full, normal };

    // Opens or creates the database and brings its schema up to date. Throws StoreError when the
    // file cannot be opened, is no database, or is newer than this program.
    explicit SqliteStore(const std::string& path, Sync sync = Sync::full);
    ~SqliteStore() override;

    // The schema version this program writes (the number of its migrations).
    static int schemaVersion();

    std::optional<std::int64_t> createUser(const std::string& email, const std::string& passwordHash,
                                           Millis at) override;
    std::optional<User> findUser(const std::string& email) override;
    std::optional<User> userById(std::int64_t id) override;
    void setPasswordHash(std::int64_t userId, const std::string& passwordHash) override;
    std::int64_t addRegistration(const Registration& registration) override;
    std::optional<Registration> registrationById(std::int64_t id) override;
    void setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) override;
    std::vector<ListEntry> bestScores(std::int64_t offset, std::int64_t limit,
                                      bool verifiedOnly = false) override;
    std::int64_t playerCount(bool verifiedOnly = false) override;
    std::optional<std::int64_t> placeOf(std::int64_t userId) override;
    std::vector<OwnScore> scoresOf(std::int64_t userId, std::int64_t limit) override;
    void putCode(const std::string& purpose, const std::string& digest, std::int64_t userId,
                 Millis expires) override;
    std::optional<std::int64_t> takeCode(const std::string& purpose, const std::string& digest,
                                         Millis now) override;
    void putSession(const std::string& digest, std::int64_t userId, Millis expires) override;
    std::optional<std::int64_t> sessionUser(const std::string& digest, Millis now) override;
    void dropSession(const std::string& digest) override;
    bool allowAttempt(const std::string& key, Millis now, Millis windowMs, std::int64_t limit) override;
    void addSendRequest(const SendRequest& request) override;
    void purgeExpired(Millis now) override;

    std::vector<std::pair<std::int32_t, std::string>> hiddenRegistrations() override;
    std::int64_t registrationCount() override;

    // For moving to another store: every account with its creation time, and every
    // registration in the order it came.
    std::vector<std::pair<User, Millis>> allUsers();
    void forEachRegistration(const std::function<void(Registration)>& each);

    struct Connection;

private:
    class Lease;

    std::string path_;
    Sync sync_;
    std::mutex mutex_;       // the idle connections
    std::mutex writeMutex_;  // one writer at a time
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace server
