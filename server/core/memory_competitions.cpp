// The store in memory: competitions, school classes, roles, the desk's hidings and its audit log.
#include <algorithm>
#include <tuple>

#include "server/core/competition.h"
#include "server/core/memory_store.h"

namespace server {

namespace {

// Only a to z change, whatever the locale: "ab-3x" becomes "AB-3X" and other bytes pass through.
std::string upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

}  // namespace

// Three hidings count apart: the reason on the registration itself, the desk's on that
// registration and the desk's on its player. Lifting one does not list a registration that another
// still covers. The id must be known, or at() throws std::out_of_range. Like the other helpers it
// takes no lock and expects the caller to hold mutex_.
bool MemoryStore::listable(std::int64_t id) const {
    const Registration& r = registrations_.at(id);
    return r.hiddenReason.empty() && !deskHiddenRegistrations_.contains(id) &&
           !deskHiddenPlayers_.contains(r.userId);
}

// Finds both of the player's entries anew among all their registrations, because a hiding can take
// away the best one and only a full look finds the next. With 70 hidden and 50 left, 50 goes on
// the list; with nothing left, best stays empty and set only removes the old entry.
void MemoryStore::relist(std::int64_t userId) {
    std::optional<std::int64_t> best;
    if (auto mine = byUser_.find(userId); mine != byUser_.end())
        for (std::int64_t id : mine->second) {
            if (!listable(id)) continue;
            const Registration& r = registrations_.at(id);
            // In the order they came, so an equal score keeps the earlier one.
            if (!best || r.score > registrations_.at(*best).score ||
                (r.score == registrations_.at(*best).score && r.at < registrations_.at(*best).at))
                best = id;
        }
    listed_.set(userId, best, best ? &registrations_.at(*best) : nullptr);
    const std::optional<std::int64_t> verified = bestVerifiedOf(userId);
    verified_.set(userId, verified, verified ? &registrations_.at(*verified) : nullptr);
}

// Checks listable again, so ids kept at a freeze lose those hidden since and the rest move up.
// Higher score comes first, then earlier time, then lower account id, and no place is shared: 50
// at time 10, 70 at time 20 and 50 at time 5 come out as 70, 50 at 5, 50 at 10, with places 1, 2
// and 3.
std::vector<Standing> MemoryStore::rankedStandings(const std::vector<std::int64_t>& ids) const {
    std::vector<Standing> out;
    for (std::int64_t id : ids) {
        if (!listable(id)) continue;
        const Registration& r = registrations_.at(id);
        Standing s;
        s.userId = r.userId;
        s.entry.email = users_.at(r.userId).email;
        s.entry.score = r.score;
        s.entry.at = r.at;
        s.entry.verified = r.verified;
        s.entry.registrationId = id;
        out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(), [](const Standing& a, const Standing& b) {
        // Widened before the minus sign, so that the lowest 32-bit score can be negated without
        // overflow.
        return std::tuple(-std::int64_t{a.entry.score}, a.entry.at, a.userId) <
               std::tuple(-std::int64_t{b.entry.score}, b.entry.at, b.userId);
    });
    for (std::size_t i = 0; i < out.size(); ++i) out[i].entry.place = static_cast<std::int64_t>(i) + 1;
    return out;
}

// Picks one registration for each player in a walk over all of them, then leaves order and places
// to rankedStandings. With verifiedOnly the pick is the best among verified ones, which may be
// lower than the player's best overall. An invited-only competition looks at membership as it is
// now, not as it was when the game was played.
std::vector<Standing> MemoryStore::liveStandings(const Competition& k, bool verifiedOnly) const {
    std::map<std::int64_t, std::int64_t> best;  // user: registration
    for (const auto& [id, r] : registrations_) {
        if (!runsAt(k, r.at) || !listable(id) || (verifiedOnly && !r.verified)) continue;
        if (k.invitedOnly && !members_.contains({k.id, r.userId})) continue;
        auto it = best.find(r.userId);
        // In the order they came, so an equal score at an equal time keeps the earlier one.
        if (it == best.end()) {
            best[r.userId] = id;
            continue;
        }
        const Registration& b = registrations_.at(it->second);
        if (r.score > b.score || (r.score == b.score && r.at < b.at)) it->second = id;
    }
    std::vector<std::int64_t> ids;
    for (const auto& entry : best) ids.push_back(entry.second);
    return rankedStandings(ids);
}

// The id and frozen time passed in are replaced: the id is one above the highest kept, and frozen
// 0 marks the standings as live.
std::int64_t MemoryStore::addCompetition(const Competition& competition) {
    std::lock_guard lock(mutex_);
    const std::int64_t id = competitions_.empty() ? 1 : competitions_.rbegin()->first + 1;
    Competition& kept = competitions_[id] = competition;
    kept.id = id;
    kept.frozen = 0;
    return id;
}

std::vector<Competition> MemoryStore::competitions() {
    std::lock_guard lock(mutex_);
    std::vector<Competition> out;
    for (const auto& entry : competitions_) out.push_back(entry.second);
    std::sort(out.begin(), out.end(), [](const Competition& a, const Competition& b) {
        return std::tuple(a.starts, a.id) > std::tuple(b.starts, b.id);
    });
    return out;
}

// Keeps registration ids rather than finished standings, for both lists, so later games do not
// enter while a later hiding still takes an entry out. The first freeze stands: an unknown or
// already frozen competition is left as it is.
void MemoryStore::freezeCompetition(std::int64_t id, Millis at) {
    std::lock_guard lock(mutex_);
    auto it = competitions_.find(id);
    if (it == competitions_.end() || it->second.frozen != 0) return;
    for (bool verified : {false, true}) {
        std::vector<std::int64_t>& kept = frozen_[{id, verified}];
        for (const Standing& s : liveStandings(it->second, verified)) kept.push_back(s.entry.registrationId);
    }
    // 0 means not frozen, so a time of 0 is kept as 1.
    it->second.frozen = std::max<Millis>(at, 1);
}

std::vector<Standing> MemoryStore::standings(std::int64_t id, bool verifiedOnly) {
    std::lock_guard lock(mutex_);
    auto it = competitions_.find(id);
    if (it == competitions_.end()) return {};
    if (it->second.frozen == 0) return liveStandings(it->second, verifiedOnly);
    auto kept = frozen_.find({id, verifiedOnly});
    return rankedStandings(kept == frozen_.end() ? std::vector<std::int64_t>{} : kept->second);
}

// Codes are kept in upper case and must be unique over all competitions, so "ab12" is refused once
// "AB12" exists. The check comes before the insert, and a refusal leaves nothing behind.
std::optional<std::int64_t> MemoryStore::addClass(const SchoolClass& schoolClass) {
    std::lock_guard lock(mutex_);
    const std::string code = upper(schoolClass.code);
    for (const auto& entry : classes_)
        if (entry.second.code == code) return std::nullopt;
    const std::int64_t id = classes_.empty() ? 1 : classes_.rbegin()->first + 1;
    SchoolClass& kept = classes_[id] = schoolClass;
    kept.id = id;
    kept.code = code;
    return id;
}

std::optional<SchoolClass> MemoryStore::classById(std::int64_t id) {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(id);
    if (it == classes_.end()) return std::nullopt;
    return it->second;
}

std::optional<SchoolClass> MemoryStore::classByCode(const std::string& code) {
    std::lock_guard lock(mutex_);
    for (const auto& entry : classes_)
        if (entry.second.code == upper(code)) return entry.second;
    return std::nullopt;
}

std::vector<SchoolClass> MemoryStore::classesOf(std::int64_t competitionId) {
    std::lock_guard lock(mutex_);
    std::vector<SchoolClass> out;
    for (const auto& entry : classes_)
        if (entry.second.competitionId == competitionId) out.push_back(entry.second);
    return out;
}

// The key is competition and player, so a player has at most one class in each competition. If
// classes 3 and 4 belong to one competition, joining 3 and then 4 returns false and the player
// stays in 3. An unknown class gives false as well.
bool MemoryStore::joinClass(std::int64_t userId, std::int64_t classId) {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(classId);
    if (it == classes_.end()) return false;
    return members_.emplace(std::pair{it->second.competitionId, userId}, classId).second;
}

std::vector<std::pair<std::int64_t, std::int64_t>> MemoryStore::classMembers(std::int64_t competitionId) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& [key, classId] : members_)
        if (key.first == competitionId) out.emplace_back(key.second, classId);
    std::sort(out.begin(), out.end());
    return out;
}

// The map is ordered by competition first, so finding one player takes a full scan, and the class
// ids need sorting afterwards.
std::vector<std::int64_t> MemoryStore::classesOfPlayer(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    std::vector<std::int64_t> out;
    for (const auto& [key, classId] : members_)
        if (key.second == userId) out.push_back(classId);
    std::sort(out.begin(), out.end());
    return out;
}

// An account with no role set, known or not, counts as a player.
std::string MemoryStore::roleOf(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    auto it = roles_.find(userId);
    return it == roles_.end() ? std::string(role::player) : it->second;
}

void MemoryStore::setRole(std::int64_t userId, const std::string& r) {
    std::lock_guard lock(mutex_);
    if (users_.contains(userId)) roles_[userId] = r;
}

// An empty reason lifts the hiding. relist comes after the change because it reads these maps
// through listable; competition standings need no such step, as they check on each call.
void MemoryStore::hideRegistration(std::int64_t registrationId, const std::string& reason) {
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(registrationId);
    if (it == registrations_.end()) return;
    if (reason.empty())
        deskHiddenRegistrations_.erase(registrationId);
    else
        deskHiddenRegistrations_[registrationId] = reason;
    relist(it->second.userId);
}

// Kept by account, so it also covers games registered later, which addRegistration then leaves off
// the lists.
void MemoryStore::hidePlayer(std::int64_t userId, const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (!users_.contains(userId)) return;
    if (reason.empty())
        deskHiddenPlayers_.erase(userId);
    else
        deskHiddenPlayers_[userId] = reason;
    relist(userId);
}

// Empty means not hidden: hidePlayer erases the entry on an empty reason and so never stores one.
std::string MemoryStore::playerHiddenReason(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    auto it = deskHiddenPlayers_.find(userId);
    return it == deskHiddenPlayers_.end() ? std::string() : it->second;
}

void MemoryStore::audit(const AuditEntry& entry) {
    std::lock_guard lock(mutex_);
    audit_.push_back(entry);
}

// Newest first, in the reverse of the order written. A limit of 0 or less gives nothing.
std::vector<AuditEntry> MemoryStore::auditLog(std::int64_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<AuditEntry> out;
    for (auto it = audit_.rbegin(); it != audit_.rend() && static_cast<std::int64_t>(out.size()) < limit;
         ++it) {
        AuditEntry e = *it;
        // The address is looked up at reading time; if the account is not found, the entry keeps
        // the one it was written with.
        if (auto u = users_.find(e.operatorId); u != users_.end()) e.operatorEmail = u->second.email;
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace server
