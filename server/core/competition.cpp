/*
 * Turns the desk's form into a competition with a fixed period, picks the running competition and
 * ranks classes, working only on the values passed in. A form is checked in full before anything
 * is built from it, and the first failure is returned as a text key. Ranking sorts each class's
 * scores first, since both the sum and the later tie-break read them from the best down.
 */
#include "server/core/competition.h"

#include <algorithm>
#include <functional>

namespace server {

CompetitionMaking makeCompetition(const CompetitionForm& f) {
    const std::string zone = f.zone.empty() ? defaultZone : f.zone;
    if (f.name.empty() || f.name.size() > 100) return {{}, "problem.name"};
    if (!knownZone(zone)) return {{}, "problem.zone"};
    const std::optional<Date> first = parseDate(f.firstDay), last = parseDate(f.lastDay);
    if (!first || !last) return {{}, "problem.dates"};
    if (*last < *first) return {{}, "problem.dayOrder"};
    if (f.rulesEnglish.size() > 20000 || f.rulesSwedish.size() > 20000) return {{}, "problem.rulesLength"};
    Competition c;
    c.name = f.name;
    c.zone = zone;
    c.firstDay = dateText(*first);
    c.lastDay = dateText(*last);
    // The zone and both dates have passed the checks above, which the dereferences here rely on.
    // Days are added in UTC, where each has 24 hours; in a zone with summer time a day may have
    // 25, and the sum could land on the same date.
    c.starts = *dayStart(zone, *first);
    // The period ends where the day after the last one begins.
    Date after = localDate("UTC", *dayStart("UTC", *last) + 24 * 60 * 60 * 1000);
    c.ends = *dayStart(zone, after);
    c.rulesEnglish = f.rulesEnglish;
    c.rulesSwedish = f.rulesSwedish;
    c.invitedOnly = f.invitedOnly;
    return {c, {}};
}

// Of two running competitions that began at the same moment, the one earlier in the list stays.
std::optional<Competition> currentCompetition(const std::vector<Competition>& all, Millis now) {
    std::optional<Competition> best;
    for (const Competition& c : all)
        if (runsAt(c, now) && (!best || c.starts > best->starts)) best = c;
    return best;
}

std::vector<ClassRank> rankClasses(std::vector<ClassScores> classes) {
    std::vector<ClassRank> ranked, unranked;
    for (ClassScores& c : classes) {
        std::sort(c.bestScores.begin(), c.bestScores.end(), std::greater<>());
        ClassRank r;
        r.classId = c.classId;
        r.players = static_cast<std::int64_t>(c.bestScores.size());
        r.counted = static_cast<std::int64_t>(std::min(c.bestScores.size(), classCountedPlayers));
        for (std::int64_t i = 0; i < r.counted; ++i) r.sum += c.bestScores[static_cast<std::size_t>(i)];
        (c.bestScores.size() >= classRankedPlayers ? ranked : unranked).push_back(r);
    }
    // Reads the first score as the best, which holds only because the loop above sorted them
    // downwards.
    auto best = [&](std::int64_t id) {
        for (const ClassScores& c : classes)
            if (c.classId == id) return c.bestScores.empty() ? 0 : c.bestScores.front();
        return 0;
    };
    // Means compared exactly, as fractions, so that no rounding reorders two close classes.
    std::sort(ranked.begin(), ranked.end(), [&](const ClassRank& a, const ClassRank& b) {
        // With 50 over 5 players against 99 over 10, it compares 500 with 495, so the mean of 10
        // beats 9.9. Both counts are at least five here.
        const std::int64_t left = a.sum * b.counted, right = b.sum * a.counted;
        if (left != right) return left > right;
        if (best(a.classId) != best(b.classId)) return best(a.classId) > best(b.classId);
        return a.classId < b.classId;
    });
    for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i].place = static_cast<std::int64_t>(i) + 1;
    std::sort(unranked.begin(), unranked.end(),
              [](const ClassRank& a, const ClassRank& b) { return a.classId < b.classId; });
    ranked.insert(ranked.end(), unranked.begin(), unranked.end());
    return ranked;
}

}  // namespace server
