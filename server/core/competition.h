// The rules of competitions and school classes, apart from any store: a competition's period from
// its dates, which one the list shows, and how classes are ranked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/core/store.h"
#include "server/core/zone.h"

namespace server {

// What the desk's form gives; `zone` empty means the default zone.
struct CompetitionForm {
    std::string name, zone, firstDay, lastDay, rulesEnglish, rulesSwedish;
    bool invitedOnly = false;
};

// The competition the form describes, or why not in `problem` (a key of the site's texts).
struct CompetitionMaking {
    std::optional<Competition> competition;
    std::string problem;
};
CompetitionMaking makeCompetition(const CompetitionForm& form);

// A registration at `at` counts for every competition whose period holds it.
inline bool runsAt(const Competition& c, Millis at) { return at >= c.starts && at < c.ends; }
inline bool finished(const Competition& c, Millis now) { return now >= c.ends; }

// The one the list shows first: the running one that began last, else none.
std::optional<Competition> currentCompetition(const std::vector<Competition>& all, Millis now);

// The class list's rule: a class's score is the mean of the best verified scores of its ten best
// players in the competition; a class with fewer than five such players is shown unranked. Equal
// means: the class with the better best player first, then the earlier class.
inline constexpr std::size_t classCountedPlayers = 10;
inline constexpr std::size_t classRankedPlayers = 5;

struct ClassScores {
    std::int64_t classId = 0;
    std::vector<std::int32_t> bestScores;  // one per player with a verified score, any order
};

struct ClassRank {
    std::int64_t classId = 0;
    std::int64_t place = 0;  // 0: not ranked (too few players)
    std::int64_t sum = 0;    // of the counted scores
    std::int64_t counted = 0;
    std::int64_t players = 0;
    double mean() const { return counted ? static_cast<double>(sum) / static_cast<double>(counted) : 0.0; }
};

// The ranked classes first, in order, then the unranked by their class id.
std::vector<ClassRank> rankClasses(std::vector<ClassScores> classes);

}  // namespace server
