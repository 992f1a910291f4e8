// The statements of the high-score lists over their block counts (server/core/rank_counts.h):
// the walk from a tree's root to the entry at a place, and a page from that entry on.
#pragma once

#include <string>

#include "server/core/rank_counts.h"

namespace server::sql {

// Rows (node, skip) of one step of the walk a level, the leaf's row last. Parameters: the places
// to skip, then the list (0 all, 1 verified) and, for the times, the score. Each step reads one
// block's count: the score tree's higher half comes first, the time tree's earlier one.
inline std::string walkSql(bool scores) {
    const rank::Tree& tree = scores ? rank::scores : rank::times;
    const std::string first = scores ? "2 * w.node + 1" : "2 * w.node";
    const std::string other = scores ? "2 * w.node" : "2 * w.node + 1";
    const std::string blocks =
        scores ? "rank_scores b ON b.list = ?" : "rank_times b ON b.list = ? AND b.score = ?";
    return "WITH RECURSIVE walk(node, skip, depth) AS (SELECT CAST(1 AS {bigint}), CAST(? AS {bigint}), 0"
           " UNION ALL SELECT CASE WHEN COALESCE(b.players, 0) > w.skip THEN " +
           first + " ELSE " + other +
           " END, CASE WHEN COALESCE(b.players, 0) > w.skip THEN w.skip ELSE w.skip - COALESCE(b.players, 0)"
           " END, w.depth + 1 FROM walk w LEFT JOIN " +
           blocks + " AND b.node = " + first + " WHERE w.depth < " + std::to_string(tree.bits) +
           ") SELECT node, skip FROM walk WHERE depth = " + std::to_string(tree.bits);
}

// A page of the list of all scores, or of verified ones, from the entry the walk found: email,
// score, time, whether it is verified, the registration that gives the place and whether its
// recording is kept (flags as 0 or 1), ranked. Parameters: that entry's score and time, the
// page's length and the entries to skip at that score and time; the score, the time and the
// length again; the score and the length; the length. Three ranges of the rank index, each read
// only as far as the page goes; only the page's rows meet the other tables.
inline std::string pageSql(bool verified) {
    const std::string best = verified ? "verified_best" : "best_scores";
    const std::string from = "SELECT * FROM (SELECT user_id, score, at FROM " + best;
    const std::string page =
        "(" + from + " WHERE score = ? AND at = ? ORDER BY user_id LIMIT ? OFFSET ?) p1 UNION ALL " + from +
        " WHERE score = ? AND at > ? ORDER BY at, user_id LIMIT ?) p2 UNION ALL " + from +
        " WHERE score < ? ORDER BY score DESC, at ASC, user_id ASC LIMIT ?) p3) b";
    const std::string rest = " JOIN " + best +
                             " s ON s.user_id = b.user_id JOIN users u ON u.id = b.user_id" +
                             (verified ? "" : " JOIN registrations r ON r.id = s.registration_id") +
                             " LEFT JOIN recordings k ON k.registration_id = s.registration_id";
    return std::string("SELECT u.email, b.score, b.at, ") +
           (verified ? "1" : "CASE WHEN r.verified THEN 1 ELSE 0 END") +
           ", s.registration_id, CASE WHEN k.registration_id IS NULL THEN 0 ELSE 1 END FROM " + page + rest +
           " ORDER BY b.score DESC, b.at ASC, b.user_id ASC LIMIT ?";
}

}  // namespace server::sql
