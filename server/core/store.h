// What the score server keeps: accounts, registrations, the list, sessions, one-time codes, rate
// counters and send-game requests, behind one interface that any database can stand behind.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/fingerprint.h"

namespace server {

// Milliseconds since the Unix epoch; every time the store keeps is one of these.
using Millis = std::int64_t;

// A failure of the database itself (gone, full, corrupt). Requests answer it with an error; it
// never reads as a recorded score.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An address as the stores key accounts by it: its ASCII letters in lower case.
inline std::string emailKey(std::string_view email) {
    std::string key(email);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

struct User {
    std::int64_t id = 0;
    std::string email;         // as the player signed up; looked up without regard to case
    std::string passwordHash;  // the password hash's own text (algorithm and salt inside)
};

// With the fingerprint of the program and machine that sent it.
struct Registration : protocol::Fingerprint {
    std::int64_t userId = 0;
    std::int32_t score = 0;
    std::int32_t gameTime = 0;
    std::int32_t totalTime = 0;
    std::string clientAddress;
    // Off the public list when not empty: why (kept for the operator, never told the player).
    std::string hiddenReason;
    Millis at = 0;
    // What the replay of its recording found (read back only; setVerdict and setToReview write
    // them). To review: it replayed true but did not look like real play; `verdict` says why.
    bool verified = false;
    bool toReview = false;
    std::int32_t levels = 0;  // the level its replay ended on, kept with a score to review
    std::string verdict;
    // A one-time code that the registration grants, kept with it in the same commit (empty: none).
    std::string grantedCode;  // digest
    std::string grantedPurpose;
    Millis grantedExpires = 0;
};

struct ListEntry {
    std::int64_t place = 0;  // 1 for the best
    std::string email;
    std::int32_t score = 0;
    Millis at = 0;
    bool verified = false;            // its recording replayed to the same score
    std::int64_t registrationId = 0;  // the registration that gives the place
    bool hasRecording = false;        // a recording of it is kept
    bool toReview = false;            // waits for the desk (set by the pages that show why)
};

// A score that replayed true and waits for the desk's look.
struct ReviewItem {
    std::int64_t registrationId = 0;
    std::string email;
    std::int32_t score = 0;
    std::int32_t levels = 0;
    std::string reason;
    Millis at = 0;
};

struct OwnScore {
    std::int32_t score = 0;
    Millis at = 0;
    bool verified = false;
    std::string verdict;     // why not verified; empty while no recording has been checked
    std::string deskReason;  // why the desk keeps it off the lists; empty when listed
    std::int64_t registrationId = 0;
    bool toReview = false;  // `verdict` says why it waits for the desk
};

// A competition's period is [starts, ends): from the first day's local midnight to the one after
// its last day, in its zone (competition.h computes them).
struct Competition {
    std::int64_t id = 0;
    std::string name;
    std::string zone;
    std::string firstDay, lastDay;  // "2026-08-23", as the publisher gave them
    Millis starts = 0, ends = 0;
    std::string rulesEnglish, rulesSwedish;
    bool invitedOnly = false;  // only players in one of its classes are listed
    Millis frozen = 0;         // when its standings were kept for good; 0 while they are live
};

// One player's best registration in a competition, with the player's account.
struct Standing {
    ListEntry entry;
    std::int64_t userId = 0;
};

struct SchoolClass {
    std::int64_t id = 0;
    std::int64_t competitionId = 0;
    std::int64_t informerId = 0;
    std::string school, name;
    std::int32_t grade = 0;
    std::string code;  // handed out by the informer; a player joins with it
};

// Roles of an account beside playing: an informer makes school classes, an operator runs the desk.
namespace role {
inline constexpr const char* player = "player";
inline constexpr const char* informer = "informer";
inline constexpr const char* operatorRole = "operator";
}  // namespace role

struct AuditEntry {
    Millis at = 0;
    std::int64_t operatorId = 0;
    std::string operatorEmail;  // read back only
    std::string action;
    std::string detail;
};

// A one-time code as it was kept, handed back by the take that removed it.
struct KeptCode {
    std::int64_t userId = 0;
    Millis expires = 0;
};

// Failed attempts kept under one key, and when the last one came.
struct Failures {
    std::int64_t count = 0;
    Millis last = 0;
};

struct SendRequest {
    std::string computerId;
    std::string from;
    std::string to;
    std::string clientAddress;
    bool mailed = false;
    Millis at = 0;
};

// Every operation is one transaction, complete (and for writes, durable) when it returns, and
// safe to call from any number of request threads at once. A database failure throws StoreError.
class Store {
public:
    virtual ~Store() = default;

    // A new account; nullopt when the address (in any case) is already taken.
    virtual std::optional<std::int64_t> createUser(const std::string& email, const std::string& passwordHash,
                                                   Millis at) = 0;
    virtual std::optional<User> findUser(const std::string& email) = 0;
    virtual std::optional<User> userById(std::int64_t id) = 0;
    virtual void setPasswordHash(std::int64_t userId, const std::string& passwordHash) = 0;

    // Keeps the registration, and the code it grants; a listed one that beats the player's best
    // becomes their place on the list (an equal score keeps the earlier one). Returns its id.
    virtual std::int64_t addRegistration(const Registration& registration) = 0;

    // The registration as kept, its code fields empty; nullopt when there is none of that id.
    virtual std::optional<Registration> registrationById(std::int64_t id) = 0;
    // What the replay of the registration's recording found; a later verdict replaces it, and
    // ends a review.
    virtual void setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) = 0;
    // Replayed true but not like real play: not verified, and waiting for the desk, with why.
    virtual void setToReview(std::int64_t registrationId, std::int32_t levels, const std::string& reason) = 0;
    // The scores waiting for review, the oldest first.
    virtual std::vector<ReviewItem> scoresToReview(std::int64_t limit) = 0;

    // The list: each player's best listed score, the higher first, ties by the earlier time.
    // `verifiedOnly`: each player's best verified score instead, ranked the same way.
    virtual std::vector<ListEntry> bestScores(std::int64_t offset, std::int64_t limit,
                                              bool verifiedOnly = false) = 0;
    virtual std::int64_t playerCount(bool verifiedOnly = false) = 0;
    // The player's place on that list, nullopt when not on it.
    virtual std::optional<std::int64_t> placeOf(std::int64_t userId) = 0;
    // The player's own listed registrations, the newest first, those the desk hid among them.
    virtual std::vector<OwnScore> scoresOf(std::int64_t userId, std::int64_t limit) = 0;

    // One-time codes, kept only as digests: `take` removes the code and hands it back once; any
    // later take of the same code finds nothing. Whether it was still alive is the caller's rule
    // (takeLiveCode in store_policy.h).
    virtual void putCode(const std::string& purpose, const std::string& digest, std::int64_t userId,
                         Millis expires) = 0;
    virtual std::optional<KeptCode> takeCode(const std::string& purpose, const std::string& digest) = 0;

    // Browser sessions, kept only as digests of their cookies.
    virtual void putSession(const std::string& digest, std::int64_t userId, Millis expires) = 0;
    virtual std::optional<std::int64_t> sessionUser(const std::string& digest, Millis now) = 0;
    virtual void dropSession(const std::string& digest) = 0;

    // Counts one attempt under `key` in the window that starts at `windowStart` and is forgotten
    // at `windowEnd`; returns the window's attempts, this one included. Where windows fall is
    // the caller's rule (allowAttempt in store_policy.h).
    virtual std::int64_t countAttempt(const std::string& key, Millis windowStart, Millis windowEnd) = 0;

    // Failed attempts under `key` (a password guessed wrong for an account from an address, ...):
    // counted until `forgetAt`, which each new failure moves on; `failuresOf` sees none once
    // `now` has reached it. `clearFailures` forgets them at once.
    virtual Failures addFailure(const std::string& key, Millis at, Millis forgetAt) = 0;
    virtual Failures failuresOf(const std::string& key, Millis now) = 0;
    virtual void clearFailures(const std::string& key) = 0;

    // Ends every session of the account (its password changed), and forgets every code of one
    // purpose it holds (a newer one replaces them).
    virtual void dropSessionsOf(std::int64_t userId) = 0;
    virtual void dropCodesOf(const std::string& purpose, std::int64_t userId) = 0;

    virtual void addSendRequest(const SendRequest& request) = 0;

    // Invitation mails: the opt-out link each one carries (its code kept as a digest) names the
    // address it went to, and an address that opted out stays out for good. Addresses as emailKey.
    virtual void addOptOutLink(const std::string& digest, const std::string& addressKey) = 0;
    virtual std::optional<std::string> optOutLinkAddress(const std::string& digest) = 0;
    virtual void optOut(const std::string& addressKey, Millis at) = 0;
    virtual bool optedOut(const std::string& addressKey) = 0;

    // The recording of a registration's game, with the digest it is found by: one a registration,
    // a later one replacing it. StoreError when there is no such registration; nothing is kept.
    virtual void keepRecording(std::int64_t registrationId, const std::string& digest,
                               std::string_view bytes) = 0;
    virtual std::optional<std::string> recordingOf(std::int64_t registrationId) = 0;
    // The registration whose kept recording has that digest (the first, if several have).
    virtual std::optional<std::int64_t> registrationWithRecording(const std::string& digest) = 0;

    // Forgets expired codes, sessions and rate windows older than `now`.
    virtual void purgeExpired(Millis now) = 0;

    // Competitions, school classes and the publisher's desk (competition.h has their rules).
    virtual std::int64_t addCompetition(const Competition& competition) = 0;
    // Every competition, the latest start first.
    virtual std::vector<Competition> competitions() = 0;
    // Keeps the standings as they are (both lists) for good, at `at`; nothing once frozen.
    virtual void freezeCompetition(std::int64_t competitionId, Millis at) = 0;
    // Each player's best registration in the competition's period, ranked as the list is: none
    // hidden, no hidden player, and in an invited competition only players in one of its
    // classes. A frozen competition's come from what was kept, less what has been hidden since.
    virtual std::vector<Standing> standings(std::int64_t competitionId, bool verifiedOnly) = 0;

    // A class with its code; nullopt when the code is taken already (pick another).
    virtual std::optional<std::int64_t> addClass(const SchoolClass& schoolClass) = 0;
    virtual std::optional<SchoolClass> classById(std::int64_t id) = 0;
    // By its code, in any case.
    virtual std::optional<SchoolClass> classByCode(const std::string& code) = 0;
    virtual std::vector<SchoolClass> classesOf(std::int64_t competitionId) = 0;
    // Puts the player in the class; false when they are in a class of that competition already.
    virtual bool joinClass(std::int64_t userId, std::int64_t classId) = 0;
    // The players of the competition's classes: user id to class id.
    virtual std::vector<std::pair<std::int64_t, std::int64_t>> classMembers(std::int64_t competitionId) = 0;
    virtual std::vector<std::int64_t> classesOfPlayer(std::int64_t userId) = 0;

    virtual std::string roleOf(std::int64_t userId) = 0;
    virtual void setRole(std::int64_t userId, const std::string& role) = 0;

    // The desk's hidings: off every list with the reason, which its player is shown; an empty
    // reason shows it again. The registration and the account are kept either way.
    virtual void hideRegistration(std::int64_t registrationId, const std::string& reason) = 0;
    virtual void hidePlayer(std::int64_t userId, const std::string& reason) = 0;
    virtual std::string playerHiddenReason(std::int64_t userId) = 0;

    virtual void audit(const AuditEntry& entry) = 0;
    // The newest first.
    virtual std::vector<AuditEntry> auditLog(std::int64_t limit) = 0;

    // For the operator and the tests: the registrations kept off the list (score and reason, in
    // the order they came), and how many registrations there are in all.
    virtual std::vector<std::pair<std::int32_t, std::string>> hiddenRegistrations() = 0;
    virtual std::int64_t registrationCount() = 0;
};

}  // namespace server
