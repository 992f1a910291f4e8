// The store in PostgreSQL, for several kes-server instances over one database: every statement
// prepared, the same numbered migrations, connections that heal after the server comes back.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/core/store.h"

namespace server {

class PostgresStore : public Store {
public:
    // `conninfo` is a libpq connection string or postgresql:// address. Connects, and brings the
    // schema up to date under an advisory lock, so instances starting together migrate once.
    // Throws StoreError when the server cannot be reached or its schema is newer than ours.
    explicit PostgresStore(std::string conninfo);
    ~PostgresStore() override;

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

    struct Connection;

private:
    class Lease;

    std::string conninfo_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace server
