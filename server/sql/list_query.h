// One page of a high-score list: its SQL, and which end of the rank index it walks from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace server::sql {

// Where a page is found: `fromEnd` walks the rank index up from its lowest entry, so that no page
// passes more than half of the index; `limit` and `offset` are counted from that end.
struct ListWindow {
    bool fromEnd = false;
    std::int64_t limit = 0;
    std::int64_t offset = 0;
};

// The window of `limit` places after the first `offset` of a list of `size` players.
inline ListWindow listWindow(std::int64_t offset, std::int64_t limit, std::int64_t size) {
    if (offset <= size / 2) return {false, limit, offset};
    const std::int64_t end = std::min(size, offset + limit);
    return {true, std::max<std::int64_t>(0, end - offset), size - end};
}

// The same, the size read by `size()`; a window counted from the end calls `snapshot()` to begin a
// transaction that sees one moment, and reads the size again in it, so that the page is in place.
template <class Size, class Snapshot>
ListWindow listWindow(std::int64_t offset, std::int64_t limit, Size size, Snapshot snapshot) {
    const ListWindow first = listWindow(offset, limit, size());
    if (!first.fromEnd) return first;
    snapshot();
    return listWindow(offset, limit, size());
}

// A window's rows of the list of all scores, or of verified ones: email, score, time, whether it
// is verified, the registration that gives the place and whether its recording is kept (flags as
// 0 or 1), ranked; parameters the window's limit and its offset. Only the index's own columns are
// read for the entries passed; only the page's rows meet the other tables.
inline std::string listPageSql(bool verified, bool fromEnd) {
    const char* best = verified ? "verified_best" : "best_scores";
    const std::string page = std::string("(SELECT user_id, score, at FROM ") + best +
                             (fromEnd ? " ORDER BY score ASC, at DESC, user_id DESC"
                                      : " ORDER BY score DESC, at ASC, user_id ASC") +
                             " LIMIT ? OFFSET ?) b";
    const std::string rest = std::string(" JOIN ") + best +
                             " s ON s.user_id = b.user_id JOIN users u ON u.id = b.user_id" +
                             (verified ? "" : " JOIN registrations r ON r.id = s.registration_id") +
                             " LEFT JOIN recordings k ON k.registration_id = s.registration_id";
    return std::string("SELECT u.email, b.score, b.at, ") +
           (verified ? "1" : "CASE WHEN r.verified THEN 1 ELSE 0 END") +
           ", s.registration_id, CASE WHEN k.registration_id IS NULL THEN 0 ELSE 1 END FROM " + page + rest +
           " ORDER BY b.score DESC, b.at ASC, b.user_id ASC";
}

}  // namespace server::sql
