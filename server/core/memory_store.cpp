/*
 * Keeps accounts, registrations, codes, sessions, attempt counts, opt-outs and recordings in maps,
 * and holds two score lists in step with them. A new registration or a verdict ends in
 * RankedList::set, which swaps that player's single entry and adjusts the block counts from which
 * placeOf and page read. An account must exist before its registrations, and a registration before
 * its recording. The public methods lock mutex_ themselves, so a method that already holds it may
 * call only the private helpers. What has expired stays in the maps until purgeExpired, or until a
 * call replaces or removes it.
 */
#include "server/core/memory_store.h"

#include <algorithm>
#include <iterator>

#include "server/core/rank_counts.h"

namespace server {

// Adds delta to each block on the key's path, once among the scores and once among the times
// within that score. It has to run with every insert into and erase from entries_, or places and
// pages drift from the entries. A count that falls to 0 stays in its map and reads the same as a
// missing one.
void MemoryStore::RankedList::count(const Key& key, std::int64_t delta) {
    const auto score = static_cast<std::int32_t>(-std::get<0>(key));
    for (std::int64_t node : rank::scores.path(rank::scoreKey(score))) scoreBlocks_[node] += delta;
    auto& times = timeBlocks_[score];
    for (std::int64_t node : rank::times.path(rank::timeKey(std::get<1>(key)))) times[node] += delta;
}

// Takes the old entry out by its stored key, then puts the new one in, so a player never has two.
// A move from 40 to 55 counts the key of 40 down and the key of 55 up. r is read only when
// registrationId has a value, so it may be null for a plain removal.
void MemoryStore::RankedList::set(std::int64_t userId, std::optional<std::int64_t> registrationId,
                                  const Registration* r) {
    if (auto it = players_.find(userId); it != players_.end()) {
        count(it->second.second, -1);
        entries_.erase(it->second.second);
        players_.erase(it);
    }
    if (!registrationId) return;
    // The score is negated so that the set's ascending order puts the highest score first.
    const Key key{-std::int64_t{r->score}, r->at, userId};
    count(key, 1);
    entries_.insert(key);
    players_[userId] = {*registrationId, key};
}

std::optional<std::int64_t> MemoryStore::RankedList::of(std::int64_t userId) const {
    auto it = players_.find(userId);
    return it == players_.end() ? std::nullopt : std::optional(it->second.first);
}

// Counts the entries ahead in three steps: blocks of higher scores, blocks of earlier times within
// the same score, then ties one by one. For 50 at time 10 behind 70 at 20 and 50 at 5, the first
// two steps give 1 each, so the place is 3. The player must be on the list, or at() throws; that
// also guarantees the last walk meets its own key and stops.
std::int64_t MemoryStore::RankedList::placeOf(std::int64_t userId) const {
    const Key& key = players_.at(userId).second;
    const auto score = static_cast<std::int32_t>(-std::get<0>(key));
    std::int64_t before = 0;
    for (std::int64_t node : rank::scores.beyond(rank::scoreKey(score), true))
        if (auto it = scoreBlocks_.find(node); it != scoreBlocks_.end()) before += it->second;
    const auto& times = timeBlocks_.at(score);
    for (std::int64_t node : rank::times.beyond(rank::timeKey(std::get<1>(key)), false))
        if (auto it = times.find(node); it != times.end()) before += it->second;
    // Ties in time as well are told apart by the account: as rare as two games ending in one
    // millisecond with one score, so walked.
    for (auto it = entries_.lower_bound({std::get<0>(key), std::get<1>(key), 0}); *it != key; ++it) ++before;
    return before + 1;
}

// Goes down the score blocks and then the time blocks to the entry at offset, instead of stepping
// over all before it. With 70 at time 20, 50 at 5 and 50 at 10, offset 2 passes the 70 and leaves
// 1 within score 50, which passes time 5 and lands on time 10 with 0 left.
std::vector<std::int64_t> MemoryStore::RankedList::page(std::int64_t offset, std::int64_t limit) const {
    std::vector<std::int64_t> out;
    // An offset at or past the end has no entry for the walk to land on.
    if (offset < 0 || offset >= size()) return out;
    // Lets the walk read a block that was never counted as 0, without adding it to the map.
    auto in = [](const auto& blocks) {
        return [&blocks](std::int64_t node) {
            auto it = blocks.find(node);
            return it == blocks.end() ? std::int64_t{0} : it->second;
        };
    };
    const auto [scoreLeaf, inScore] = rank::walk(rank::scores, true, offset, in(scoreBlocks_));
    const std::int32_t score = rank::scoreOfKey(rank::scores.keyOf(scoreLeaf));
    const auto [timeLeaf, inTime] = rank::walk(rank::times, false, inScore, in(timeBlocks_.at(score)));
    auto it =
        entries_.lower_bound({-std::int64_t{score}, static_cast<Millis>(rank::times.keyOf(timeLeaf)), 0});
    // What is left of the offset counts entries with the same score and time, which the blocks
    // cannot tell apart.
    std::advance(it, inTime);
    for (; it != entries_.end() && static_cast<std::int64_t>(out.size()) < limit; ++it)
        out.push_back(std::get<2>(*it));
    return out;
}

// Uniqueness goes by emailKey, while the address is kept as it was given. A taken key returns
// nothing and changes nothing.
std::optional<std::int64_t> MemoryStore::createUser(const std::string& email, const std::string& passwordHash,
                                                    Millis at) {
    (void)at;
    std::lock_guard lock(mutex_);
    const std::string key = emailKey(email);
    if (userByKey_.contains(key)) return std::nullopt;
    const std::int64_t id = users_.empty() ? 1 : users_.rbegin()->first + 1;
    users_[id] = User{id, email, passwordHash};
    userByKey_[key] = id;
    return id;
}

std::optional<User> MemoryStore::findUser(const std::string& email) {
    std::lock_guard lock(mutex_);
    auto it = userByKey_.find(emailKey(email));
    if (it == userByKey_.end()) return std::nullopt;
    return users_.at(it->second);
}

std::optional<User> MemoryStore::userById(std::int64_t id) {
    std::lock_guard lock(mutex_);
    auto it = users_.find(id);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

// An unknown account is ignored. Sessions stay open; dropSessionsOf is the call that ends them.
void MemoryStore::setPasswordHash(std::int64_t userId, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    if (auto it = users_.find(userId); it != users_.end()) it->second.passwordHash = passwordHash;
}

// Keeps the registration, updates the open list and stores any granted code under one lock, so no
// other call sees one without the others. An unknown account throws StoreError before anything
// changes.
std::int64_t MemoryStore::addRegistration(const Registration& registration) {
    std::lock_guard lock(mutex_);
    if (!users_.contains(registration.userId))
        throw StoreError("no account " + std::to_string(registration.userId));
    rank::timeKey(registration.at);  // refused before anything is kept
    const std::int64_t id = registrations_.empty() ? 1 : registrations_.rbegin()->first + 1;
    Registration& kept = registrations_[id] = registration;
    // The kept copy starts without the code and without a verdict, whatever the caller filled in:
    // the code goes to codes_, and verified is set only through setVerdict.
    kept.grantedCode.clear();
    kept.grantedPurpose.clear();
    kept.grantedExpires = 0;
    kept.verified = kept.toReview = false;
    kept.levels = 0;
    kept.verdict.clear();
    byUser_[kept.userId].push_back(id);
    // A hidden registration is still kept, only not listed. The desk's hidings of single
    // registrations need no look here, since the id is new and hideRegistration ignores unknown
    // ids.
    if (kept.hiddenReason.empty() && !deskHiddenPlayers_.contains(kept.userId)) {
        const std::optional<std::int64_t> best = listed_.of(kept.userId);
        // An equal score leaves the listed one in place: with 50 listed, another 50 changes
        // nothing and 51 takes over. The verified list is left alone, as a new registration is
        // never verified.
        if (!best || kept.score > registrations_.at(*best).score) listed_.set(kept.userId, id, &kept);
    }
    // Read from the argument, because the fields of the kept copy were cleared above.
    if (!registration.grantedCode.empty())
        codes_[registration.grantedCode] = {registration.grantedPurpose,
                                            {registration.userId, registration.grantedExpires}};
    return id;
}

std::optional<Registration> MemoryStore::registrationById(std::int64_t id) {
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(id);
    if (it == registrations_.end()) return std::nullopt;
    return it->second;
}

// Also ends any wait for review. The open list is untouched, since it does not depend on verdicts.
void MemoryStore::setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) {
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(registrationId);
    if (it == registrations_.end()) return;
    it->second.verified = verified;
    it->second.toReview = false;
    it->second.verdict = reason;
    // The verdict may have made or unmade the player's best verified score: look again.
    const std::int64_t userId = it->second.userId;
    const std::optional<std::int64_t> best = bestVerifiedOf(userId);
    // A registration's score and time never change once kept, so the same id means the same key
    // and the list needs no update.
    if (best != verified_.of(userId)) verified_.set(userId, best, best ? &registrations_.at(*best) : nullptr);
}

// The flag has to be set after setVerdict, which clears it. The lock is taken only once setVerdict
// has released it, because one thread cannot lock a std::mutex twice.
void MemoryStore::setToReview(std::int64_t registrationId, std::int32_t levels, const std::string& reason) {
    setVerdict(registrationId, false, reason);
    std::lock_guard lock(mutex_);
    if (auto it = registrations_.find(registrationId); it != registrations_.end()) {
        it->second.toReview = true;
        it->second.levels = levels;
    }
}

// Lowest id first, so those registered first are offered first.
std::vector<ReviewItem> MemoryStore::scoresToReview(std::int64_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<ReviewItem> out;
    for (const auto& [id, r] : registrations_) {
        if (static_cast<std::int64_t>(out.size()) >= limit) break;
        if (r.toReview) out.push_back({id, users_.at(r.userId).email, r.score, r.levels, r.verdict, r.at});
    }
    return out;
}

// Looks through all the player's registrations and returns nothing if none is both verified and
// listable. Verified scores of 40 at time 3, 60 at time 9 and 60 at time 5 give the 60 at time 5.
// The caller holds mutex_.
std::optional<std::int64_t> MemoryStore::bestVerifiedOf(std::int64_t userId) const {
    std::optional<std::int64_t> best;
    auto mine = byUser_.find(userId);
    if (mine == byUser_.end()) return best;
    for (std::int64_t id : mine->second) {
        const Registration& r = registrations_.at(id);
        if (!r.verified || !listable(id)) continue;
        // In the order they came, so an equal score and time keeps the earlier one.
        if (!best) {
            best = id;
            continue;
        }
        const Registration& b = registrations_.at(*best);
        if (r.score > b.score || (r.score == b.score && r.at < b.at)) best = id;
    }
    return best;
}

// The page is consecutive, so places follow from the offset: with offset 20 the first entry has
// place 21. Each player on the page is on that same list, so of() has a value to dereference.
std::vector<ListEntry> MemoryStore::bestScores(std::int64_t offset, std::int64_t limit, bool verifiedOnly) {
    std::lock_guard lock(mutex_);
    const RankedList& list = verifiedOnly ? verified_ : listed_;
    std::vector<ListEntry> out;
    for (std::int64_t userId : list.page(offset, limit)) {
        const std::int64_t id = *list.of(userId);
        const Registration& r = registrations_.at(id);
        ListEntry e;
        e.place = offset + static_cast<std::int64_t>(out.size()) + 1;
        e.email = users_.at(userId).email;
        e.score = r.score;
        e.at = r.at;
        e.verified = r.verified;
        e.registrationId = id;
        e.hasRecording = recordings_.contains(id);
        out.push_back(std::move(e));
    }
    return out;
}

std::int64_t MemoryStore::playerCount(bool verifiedOnly) {
    std::lock_guard lock(mutex_);
    return (verifiedOnly ? verified_ : listed_).size();
}

// The place is on the open list, not the verified one. Asking of() first turns a player without an
// entry into an empty result rather than an exception.
std::optional<std::int64_t> MemoryStore::placeOf(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    if (!listed_.of(userId)) return std::nullopt;
    return listed_.placeOf(userId);
}

// Newest first. A registration with its own hiddenReason is left out, while one hidden by the desk
// is shown with the desk's reason. The rows are all gathered and sorted before the limit applies,
// since ids need not follow the times.
std::vector<OwnScore> MemoryStore::scoresOf(std::int64_t userId, std::int64_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::pair<Millis, std::int64_t>, OwnScore>> rows;
    if (auto mine = byUser_.find(userId); mine != byUser_.end())
        for (std::int64_t id : mine->second)
            if (const Registration& r = registrations_.at(id); r.hiddenReason.empty())
                rows.push_back({{r.at, id},
                                {r.score, r.at, r.verified, r.verdict,
                                 deskHiddenRegistrations_.contains(id) ? deskHiddenRegistrations_.at(id) : "",
                                 id, r.toReview}});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<OwnScore> out;
    for (const auto& row : rows) {
        if (static_cast<std::int64_t>(out.size()) >= limit) break;
        out.push_back(row.second);
    }
    return out;
}

void MemoryStore::putCode(const std::string& purpose, const std::string& digest, std::int64_t userId,
                          Millis expires) {
    std::lock_guard lock(mutex_);
    codes_[digest] = {purpose, {userId, expires}};
}

// A code works once: taking it erases it. A wrong purpose finds nothing and leaves the code in
// place. The expiry is not compared here but handed back for the caller to check.
std::optional<KeptCode> MemoryStore::takeCode(const std::string& purpose, const std::string& digest) {
    std::lock_guard lock(mutex_);
    auto it = codes_.find(digest);
    if (it == codes_.end() || it->second.purpose != purpose) return std::nullopt;
    const KeptCode kept = it->second.kept;
    codes_.erase(it);
    return kept;
}

void MemoryStore::putSession(const std::string& digest, std::int64_t userId, Millis expires) {
    std::lock_guard lock(mutex_);
    sessions_[digest] = {userId, expires};
}

// A session ends at its expiry, not after it: with expires 1000 it is found at 999 and no longer
// at 1000.
std::optional<std::int64_t> MemoryStore::sessionUser(const std::string& digest, Millis now) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(digest);
    if (it == sessions_.end() || it->second.expires <= now) return std::nullopt;
    return it->second.userId;
}

void MemoryStore::dropSession(const std::string& digest) {
    std::lock_guard lock(mutex_);
    sessions_.erase(digest);
}

// Returns the count with this attempt included, so the first in a window gives 1. Another
// windowStart makes another entry and starts again; the end is fixed by the first attempt.
std::int64_t MemoryStore::countAttempt(const std::string& key, Millis windowStart, Millis windowEnd) {
    std::lock_guard lock(mutex_);
    Window& w = windows_[{key, windowStart}];
    if (w.count == 0) w.end = windowEnd;
    return ++w.count;
}

// Each failure moves the moment of forgetting. With forgetAt 500, a failure at 499 adds to the
// count, while one at 500 starts again from 1.
Failures MemoryStore::addFailure(const std::string& key, Millis at, Millis forgetAt) {
    std::lock_guard lock(mutex_);
    Failed& f = failures_[key];
    if (f.forgetAt <= at) f = {};
    f.failures = {f.failures.count + 1, at};
    f.forgetAt = forgetAt;
    return f.failures;
}

// A lapsed entry reads as no failures and stays in the map for purgeExpired.
Failures MemoryStore::failuresOf(const std::string& key, Millis now) {
    std::lock_guard lock(mutex_);
    auto it = failures_.find(key);
    return it == failures_.end() || it->second.forgetAt <= now ? Failures{} : it->second.failures;
}

void MemoryStore::clearFailures(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

void MemoryStore::dropSessionsOf(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [&](const auto& s) { return s.second.userId == userId; });
}

void MemoryStore::dropCodesOf(const std::string& purpose, std::int64_t userId) {
    std::lock_guard lock(mutex_);
    std::erase_if(
        codes_, [&](const auto& c) { return c.second.purpose == purpose && c.second.kept.userId == userId; });
}

void MemoryStore::addOptOutLink(const std::string& digest, const std::string& addressKey) {
    std::lock_guard lock(mutex_);
    optOutLinks_[digest] = addressKey;
}

std::optional<std::string> MemoryStore::optOutLinkAddress(const std::string& digest) {
    std::lock_guard lock(mutex_);
    auto it = optOutLinks_.find(digest);
    if (it == optOutLinks_.end()) return std::nullopt;
    return it->second;
}

// A repeated opt-out keeps the time of the first, as emplace does not overwrite. purgeExpired
// leaves these alone.
void MemoryStore::optOut(const std::string& addressKey, Millis at) {
    std::lock_guard lock(mutex_);
    optOuts_.emplace(addressKey, at);
}

bool MemoryStore::optedOut(const std::string& addressKey) {
    std::lock_guard lock(mutex_);
    return optOuts_.contains(addressKey);
}

void MemoryStore::addSendRequest(const SendRequest& request) {
    std::lock_guard lock(mutex_);
    sendRequests_.push_back(request);
}

// A second recording for the same registration replaces the first. The bytes are copied, since the
// view does not own them.
void MemoryStore::keepRecording(std::int64_t registrationId, const std::string& digest,
                                std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (!registrations_.contains(registrationId))
        throw StoreError("no registration " + std::to_string(registrationId));
    recordings_[registrationId] = {digest, std::string(bytes)};
}

std::optional<std::string> MemoryStore::recordingOf(std::int64_t registrationId) {
    std::lock_guard lock(mutex_);
    auto it = recordings_.find(registrationId);
    if (it == recordings_.end()) return std::nullopt;
    return it->second.bytes;
}

// A walk over all recordings; if several share the digest, the lowest registration id is returned.
std::optional<std::int64_t> MemoryStore::registrationWithRecording(const std::string& digest) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, recording] : recordings_)
        if (recording.digest == digest) return id;
    return std::nullopt;
}

// Uses the same bound as sessionUser and failuresOf, so a purge does not change what they answer
// for that moment or later.
void MemoryStore::purgeExpired(Millis now) {
    std::lock_guard lock(mutex_);
    std::erase_if(codes_, [&](const auto& c) { return c.second.kept.expires <= now; });
    std::erase_if(sessions_, [&](const auto& s) { return s.second.expires <= now; });
    std::erase_if(windows_, [&](const auto& w) { return w.second.end <= now; });
    std::erase_if(failures_, [&](const auto& f) { return f.second.forgetAt <= now; });
}

// Covers only the reason stored on the registration itself, not the desk's hidings.
std::vector<std::pair<std::int32_t, std::string>> MemoryStore::hiddenRegistrations() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::int32_t, std::string>> out;
    for (const auto& [id, r] : registrations_)
        if (!r.hiddenReason.empty()) out.emplace_back(r.score, r.hiddenReason);
    return out;
}

std::int64_t MemoryStore::registrationCount() {
    std::lock_guard lock(mutex_);
    return static_cast<std::int64_t>(registrations_.size());
}

}  // namespace server
