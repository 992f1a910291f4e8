// The counts that give a list's places in O(log n): over the list's order (the higher score first,
// ties by the earlier time, then by the account), two trees of aligned blocks count the players in
// each block, one over scores and, under each score, one over times. A place is the sum of the
// blocks before the entry (one a level); the entry at a place is found by walking down from the
// root. The stores keep the counts where they keep the list (a table of rows, or maps in memory),
// the same nodes in both.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "server/core/store.h"

namespace server::rank {

// A tree over `bits`-bit keys numbers its nodes as a heap: the root is 1, the children of n are 2n
// (the lower half) and 2n + 1, and key k's leaf is 2^bits + k.
struct Tree {
    int bits = 0;
    // The node at `level` (0 for the leaves) whose block holds `key`.
    std::int64_t node(int level, std::uint64_t key) const {
        return (std::int64_t{1} << (bits - level)) + static_cast<std::int64_t>(key >> level);
    }
    // Every node whose block holds `key`, the leaf first and the root last.
    std::vector<std::int64_t> path(std::uint64_t key) const {
        std::vector<std::int64_t> out;
        out.reserve(static_cast<std::size_t>(bits) + 1);
        for (int level = 0; level <= bits; ++level) out.push_back(node(level, key));
        return out;
    }
    // The blocks that together hold exactly the keys above `key` (below it when `above` is false).
    std::vector<std::int64_t> beyond(std::uint64_t key, bool above) const {
        std::vector<std::int64_t> out;
        for (int level = 0; level < bits; ++level)
            if (((key >> level) & 1) == (above ? 0u : 1u))
                out.push_back(node(level, key ^ (std::uint64_t{1} << level)));
        return out;
    }
    // The key of a leaf.
    std::uint64_t keyOf(std::int64_t leaf) const {
        return static_cast<std::uint64_t>(leaf - (std::int64_t{1} << bits));
    }
};

// Scores in order as unsigned keys; times since the epoch up to the year 10889.
inline constexpr Tree scores{32};
inline constexpr Tree times{48};

inline std::uint64_t scoreKey(std::int32_t score) { return static_cast<std::uint32_t>(score) ^ 0x80000000u; }
inline std::int32_t scoreOfKey(std::uint64_t key) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) ^ 0x80000000u);
}
// The time's key; StoreError for a time the tree cannot hold.
inline std::uint64_t timeKey(Millis at) {
    if (at < 0 || at >= (Millis{1} << times.bits)) throw StoreError("a time out of the list's range");
    return static_cast<std::uint64_t>(at);
}

// Walks from the root to the leaf of the entry `skip` places into the tree's order, `count(node)`
// giving each block's players; the score tree ranks its higher half first. Returns the leaf and
// the places still to skip among the entries of that leaf; `skip` must be below the root's count.
template <class Count>
std::pair<std::int64_t, std::int64_t> walk(const Tree& tree, bool higherFirst, std::int64_t skip,
                                           Count count) {
    std::int64_t node = 1;
    for (int level = tree.bits; level > 0; --level) {
        const std::int64_t first = 2 * node + (higherFirst ? 1 : 0);
        const std::int64_t players = count(first);
        if (skip < players) {
            node = first;
        } else {
            skip -= players;
            node = first ^ 1;
        }
    }
    return {node, skip};
}

}  // namespace server::rank
