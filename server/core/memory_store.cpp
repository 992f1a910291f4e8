#include "server/core/memory_store.h"

#include <algorithm>
#include <tuple>

namespace server {

namespace {

// The list's order: the higher score first, ties by the earlier time, then by the account.
bool ranksBefore(const ListEntry& a, std::int64_t aUser, const ListEntry& b, std::int64_t bUser) {
    return std::tuple(-std::int64_t{a.score}, a.at, aUser) < std::tuple(-std::int64_t{b.score}, b.at, bUser);
}

}  // namespace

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

void MemoryStore::setPasswordHash(std::int64_t userId, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    if (auto it = users_.find(userId); it != users_.end()) it->second.passwordHash = passwordHash;
}

std::int64_t MemoryStore::addRegistration(const Registration& registration) {
    std::lock_guard lock(mutex_);
    if (!users_.contains(registration.userId))
        throw StoreError("no account " + std::to_string(registration.userId));
    const std::int64_t id = registrations_.empty() ? 1 : registrations_.rbegin()->first + 1;
    Registration& kept = registrations_[id] = registration;
    kept.grantedCode.clear();
    kept.grantedPurpose.clear();
    kept.grantedExpires = 0;
    kept.verified = false;
    kept.verdict.clear();
    if (kept.hiddenReason.empty()) {
        auto best = listed_.find(kept.userId);
        if (best == listed_.end() || kept.score > registrations_.at(best->second).score)
            listed_[kept.userId] = id;
    }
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

void MemoryStore::setVerdict(std::int64_t registrationId, bool verified, const std::string& reason) {
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(registrationId);
    if (it == registrations_.end()) return;
    it->second.verified = verified;
    it->second.verdict = reason;
}

std::optional<std::int64_t> MemoryStore::bestOf(std::int64_t userId, bool verifiedOnly) const {
    if (!verifiedOnly) {
        auto it = listed_.find(userId);
        return it == listed_.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::int64_t> best;
    for (const auto& [id, r] : registrations_) {
        if (r.userId != userId || !r.verified || !r.hiddenReason.empty()) continue;
        // In the order they came, so an equal score or time keeps the earlier one.
        if (!best) {
            best = id;
            continue;
        }
        const Registration& b = registrations_.at(*best);
        if (r.score > b.score || (r.score == b.score && r.at < b.at)) best = id;
    }
    return best;
}

std::vector<ListEntry> MemoryStore::ranked(bool verifiedOnly) const {
    std::vector<std::pair<ListEntry, std::int64_t>> rows;
    for (const auto& [userId, user] : users_) {
        const std::optional<std::int64_t> id = bestOf(userId, verifiedOnly);
        if (!id) continue;
        const Registration& r = registrations_.at(*id);
        ListEntry e;
        e.email = user.email;
        e.score = r.score;
        e.at = r.at;
        e.verified = r.verified;
        e.registrationId = *id;
        e.hasRecording = recordings_.contains(*id);
        rows.emplace_back(e, userId);
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return ranksBefore(a.first, a.second, b.first, b.second); });
    std::vector<ListEntry> out;
    for (auto& [entry, userId] : rows) {
        entry.place = static_cast<std::int64_t>(out.size()) + 1;
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<ListEntry> MemoryStore::bestScores(std::int64_t offset, std::int64_t limit, bool verifiedOnly) {
    std::lock_guard lock(mutex_);
    std::vector<ListEntry> all = ranked(verifiedOnly);
    const auto size = static_cast<std::int64_t>(all.size());
    const std::int64_t first = std::clamp<std::int64_t>(offset, 0, size);
    const std::int64_t last =
        std::clamp<std::int64_t>(offset + std::max<std::int64_t>(limit, 0), first, size);
    return {all.begin() + first, all.begin() + last};
}

std::int64_t MemoryStore::playerCount(bool verifiedOnly) {
    std::lock_guard lock(mutex_);
    if (!verifiedOnly) return static_cast<std::int64_t>(listed_.size());
    std::int64_t players = 0;
    for (const auto& entry : users_)
        if (bestOf(entry.first, true)) ++players;
    return players;
}

std::optional<std::int64_t> MemoryStore::placeOf(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    const std::optional<std::int64_t> id = bestOf(userId, false);
    if (!id) return std::nullopt;
    for (const ListEntry& e : ranked(false))
        if (e.registrationId == *id) return e.place;
    return std::nullopt;
}

std::vector<OwnScore> MemoryStore::scoresOf(std::int64_t userId, std::int64_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::pair<Millis, std::int64_t>, OwnScore>> rows;
    for (const auto& [id, r] : registrations_)
        if (r.userId == userId && r.hiddenReason.empty())
            rows.push_back({{r.at, id}, {r.score, r.at, r.verified, r.verdict}});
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

std::int64_t MemoryStore::countAttempt(const std::string& key, Millis windowStart, Millis windowEnd) {
    std::lock_guard lock(mutex_);
    Window& w = windows_[{key, windowStart}];
    if (w.count == 0) w.end = windowEnd;
    return ++w.count;
}

Failures MemoryStore::addFailure(const std::string& key, Millis at, Millis forgetAt) {
    std::lock_guard lock(mutex_);
    Failed& f = failures_[key];
    if (f.forgetAt <= at) f = {};
    f.failures = {f.failures.count + 1, at};
    f.forgetAt = forgetAt;
    return f.failures;
}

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

std::optional<std::int64_t> MemoryStore::registrationWithRecording(const std::string& digest) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, recording] : recordings_)
        if (recording.digest == digest) return id;
    return std::nullopt;
}

void MemoryStore::purgeExpired(Millis now) {
    std::lock_guard lock(mutex_);
    std::erase_if(codes_, [&](const auto& c) { return c.second.kept.expires <= now; });
    std::erase_if(sessions_, [&](const auto& s) { return s.second.expires <= now; });
    std::erase_if(windows_, [&](const auto& w) { return w.second.end <= now; });
    std::erase_if(failures_, [&](const auto& f) { return f.second.forgetAt <= now; });
}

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
