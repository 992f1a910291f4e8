// The store in this process's memory, standard library only: for the service's own tests and the
// fuzz targets, where a database would be slow and beside the point. It keeps the store's whole
// contract (the same suite runs over it) but nothing survives the object.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include "server/core/store.h"

namespace server {

// Ids in each table run upward from 1, and no method removes an account, a registration, a
// competition or a class, so an id stays valid and is not given out twice. The private helpers
// read and write without locking, so call them only from a method that holds mutex_.
class MemoryStore : public Store {
public:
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

    // The bodies from here down to auditLog are in memory_competitions.cpp.
    std::int64_t addCompetition(const Competition& competition) override;
    std::vector<Competition> competitions() override;
    void freezeCompetition(std::int64_t competitionId, Millis at) override;
    // Live until freezeCompetition, from then on built from the kept ids. Both ways check the
    // hidings at each call.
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

private:
    // The purpose stands beside the code because the map is keyed by digest alone; takeCode
    // compares it before giving the code out.
    struct Code {
        std::string purpose;
        KeptCode kept;
    };
    struct Session {
        std::int64_t userId = 0;
        Millis expires = 0;
    };
    // A count of 0 marks a window just made, which is how countAttempt knows to set its end.
    struct Window {
        Millis end = 0;
        std::int64_t count = 0;
    };
    // A new entry has forgetAt 0, which addFailure reads as already lapsed, so a first failure and
    // one after a lapse take the same path.
    struct Failed {
        Failures failures;
        Millis forgetAt = 0;
    };
    // The digest is kept with the bytes so that the same recording can be found under another
    // registration.
    struct Recording {
        std::string digest, bytes;
    };

    // One list: each player's place-giving registration, their entries in the list's order, and
    // the block counts over them (rank_counts.h), so that a place and a page cost O(log n).
    class RankedList {
    public:
        // The player's entry is now this registration, or none.
        void set(std::int64_t userId, std::optional<std::int64_t> registrationId, const Registration* r);
        // Empty if the player has no entry on this list.
        std::optional<std::int64_t> of(std::int64_t userId) const;
        // Also the number of players, since each has at most one entry.
        std::int64_t size() const { return static_cast<std::int64_t>(entries_.size()); }
        // Counted from 1. The player must have an entry, so ask of() first.
        std::int64_t placeOf(std::int64_t userId) const;
        // The user ids of `limit` entries from `offset` on.
        std::vector<std::int64_t> page(std::int64_t offset, std::int64_t limit) const;

    private:
        using Key = std::tuple<std::int64_t, Millis, std::int64_t>;  // minus the score, time, account
        // Called with 1 as an entry goes in and -1 as it comes out, so that the counts agree with
        // entries_.
        void count(const Key& key, std::int64_t delta);
        // The key is kept whole so that set can find and uncount the old entry without its
        // registration.
        std::map<std::int64_t, std::pair<std::int64_t, Key>> players_;  // user: registration, key
        // The account at the end of the key keeps two players with equal score and time as
        // separate entries.
        std::set<Key> entries_;
        // How many entries fall in each block of scores. Blocks nobody has reached are absent and
        // count as 0.
        std::unordered_map<std::int64_t, std::int64_t> scoreBlocks_;
        // The same kind of counts over times, held apart for each score, as time only decides
        // between equal scores.
        std::map<std::int32_t, std::unordered_map<std::int64_t, std::int64_t>> timeBlocks_;
    };

    std::optional<std::int64_t> bestVerifiedOf(std::int64_t userId) const;
    // In memory_competitions.cpp: whether a registration may stand on a list, and the player's
    // entries of both lists looked for again after a hiding.
    bool listable(std::int64_t registrationId) const;
    // Call it after the hiding maps have changed, since it reads them to choose the new entries.
    void relist(std::int64_t userId);
    // The standings worked out from the registrations as they are now, whether or not the
    // competition is frozen.
    std::vector<Standing> liveStandings(const Competition& competition, bool verifiedOnly) const;
    // Orders and numbers the ids it is given but does not look for a player's best, so pass at
    // most one for each player.
    std::vector<Standing> rankedStandings(const std::vector<std::int64_t>& registrationIds) const;

    std::mutex mutex_;  // every call holds it throughout: each is one transaction
    std::map<std::int64_t, User> users_;
    // From emailKey to account id; createUser writes it together with users_, and findUser relies
    // on both agreeing.
    std::map<std::string, std::int64_t> userByKey_;
    std::map<std::int64_t, Registration> registrations_;  // in the order they came
    // Ids are added as they are given out, so each player's are in ascending order, which the tie
    // rules lean on.
    std::map<std::int64_t, std::vector<std::int64_t>> byUser_;
    // Each player's best listable registration, and their best that is also verified. A player may
    // stand on the first and not on the second, or on both with different registrations.
    RankedList listed_, verified_;
    // One digest holds one code, whatever its purpose, so storing the same digest again replaces
    // the earlier code.
    std::map<std::string, Code> codes_;
    std::map<std::string, Session> sessions_;
    // By attempt key and window start, so neighbouring windows are counted apart.
    std::map<std::pair<std::string, Millis>, Window> windows_;
    std::map<std::int64_t, Recording> recordings_;
    std::map<std::string, Failed> failures_;
    std::map<std::string, std::string> optOutLinks_;
    // The time of the first opt-out.
    std::map<std::string, Millis> optOuts_;
    std::vector<SendRequest> sendRequests_;
    // An account absent from roles_ has the player role. Neither hiding map holds an empty reason,
    // since an empty one means the hiding is lifted.
    std::map<std::int64_t, std::string> roles_, deskHiddenPlayers_;
    std::map<std::int64_t, std::string> deskHiddenRegistrations_;
    std::map<std::int64_t, Competition> competitions_;
    // By competition and verifiedOnly. A freeze writes both lists, even when they are empty.
    std::map<std::pair<std::int64_t, bool>, std::vector<std::int64_t>> frozen_;  // registration ids
    std::map<std::int64_t, SchoolClass> classes_;
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> members_;  // (competition, user): class
    std::vector<AuditEntry> audit_;
};

}  // namespace server
