// The competition's standings, the list of competitions, the class list and a class's page.
#include "server/core/pages/compete.h"
#include "server/core/pages/layout.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

std::string period(const Competition& c) {
    return escapeHtml(c.firstDay) + " &ndash; " + escapeHtml(c.lastDay) + " (" + escapeHtml(c.zone) + ")";
}

std::string competitionLinks(std::int64_t id) {
    const std::string n = std::to_string(id);
    return "<p class=\"note\"><a href=\"/classes?competition=" + n +
           "\">Classes</a> | <a href=\"/competitions\">Every competition</a> | <a href=\"/scores?all=1\">The "
           "all-time list</a></p>";
}

// Rules are plain text: kept as written, line breaks shown.
std::string rulesHtml(const std::string& rules) {
    std::string html = "<div class=\"rules\">";
    for (char ch : escapeHtml(rules)) html += ch == '\n' ? std::string("<br>") : std::string(1, ch);
    return html + "</div>";
}

}  // namespace

std::string render(const StandingsPage& v) {
    const Competition& c = v.competition;
    const std::string base = "/scores?competition=" + std::to_string(c.id) + "&amp;";
    const std::string filter = v.verifiedOnly ? "verified=1&amp;" : "";
    std::string body = "<p>" + period(c) + ". " +
                       (c.invitedOnly ? "Open to invited school classes: a player needs a class code."
                                      : "Open to everyone.") +
                       "</p>";
    body += v.finished ? "<p class=\"note\"><b>Final standings.</b> The competition is over; its list no "
                         "longer changes.</p>"
                       : "<p class=\"note\">Every player's best score registered in the period. Equal "
                         "scores: the earlier one first.</p>";
    body += competitionLinks(c.id);
    body +=
        std::string("<p>") +
        (v.verifiedOnly ? "<a href=\"" + base + "\">All scores</a> | <b>Verified scores only</b>"
                        : "<b>All scores</b> | <a href=\"" + base + "verified=1\">Verified scores only</a>") +
        " &middot; " + std::to_string(v.players) + (v.players == 1 ? " player" : " players") + "</p>";
    if (v.entries.empty())
        body += "<p class=\"note\">No scores in this competition yet.</p>";
    else
        body += scoreTable(v.entries);
    body += pager(base + filter, v.page, v.pages);
    const std::string& rules =
        v.language == "sv" && !c.rulesSwedish.empty() ? c.rulesSwedish : c.rulesEnglish;
    if (!rules.empty()) body += "<h2>Rules</h2>" + rulesHtml(rules);
    return layout(escapeHtml(c.name), body);
}

std::string render(const CompetitionsPage& v) {
    std::string body =
        "<p><a href=\"/scores?all=1\">The all-time list</a>: every player's best score ever.</p>";
    if (v.competitions.empty())
        return layout("Competitions", body + "<p class=\"note\">No competitions yet.</p>");
    body += "<table class=\"fold\"><tr><th>Competition</th><th>Period</th><th>State</th></tr>";
    for (const Competition& c : v.competitions) {
        const char* state = finished(c, v.now) ? "final" : runsAt(c, v.now) ? "running" : "coming";
        body += "<tr><td><a href=\"/scores?competition=" + std::to_string(c.id) + "\">" + escapeHtml(c.name) +
                "</a></td><td>" + period(c) + "</td><td>" + state + "</td></tr>";
    }
    return layout("Competitions", body + "</table>");
}

std::string render(const ClassList& v) {
    const Competition& c = v.competition;
    std::string body = "<p>" + escapeHtml(c.name) + ", " + period(c) +
                       ".</p><p class=\"note\">A class's score is the mean of the best verified scores of "
                       "its ten best players in the competition. A class needs five players with a verified "
                       "score to be ranked.</p><p><a href=\"/scores?competition=" +
                       std::to_string(c.id) + "\">The players' list</a></p>";
    if (v.rows.empty()) return layout("Classes", body + "<p class=\"note\">No classes yet.</p>");
    body +=
        "<table class=\"fold\"><tr><th>Place</th><th>Class</th><th>School</th><th>Grade</th><th>Players</th>"
        "<th>Score</th></tr>";
    for (const ClassRow& r : v.rows) {
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.1f", r.rank.mean());
        body += "<tr><td class=\"n\">" +
                (r.rank.place ? std::to_string(r.rank.place) : std::string("&ndash;")) +
                "</td><td><a href=\"/class?id=" + std::to_string(r.schoolClass.id) + "\">" +
                escapeHtml(r.schoolClass.name) + "</a></td><td>" + escapeHtml(r.schoolClass.school) +
                "</td><td class=\"n\">" + std::to_string(r.schoolClass.grade) + "</td><td class=\"n\">" +
                std::to_string(r.rank.players) + "</td><td class=\"n\">" +
                (r.rank.place ? std::string(mean) : std::string("not ranked")) + "</td></tr>";
    }
    return layout("Classes", body + "</table>");
}

std::string render(const ClassPage& v) {
    std::string body = "<p>" + escapeHtml(v.schoolClass.school) + ", grade " +
                       std::to_string(v.schoolClass.grade) + ". " + std::to_string(v.members) +
                       (v.members == 1 ? " player" : " players") + " in " + escapeHtml(v.competition.name) +
                       ".</p><p><a href=\"/classes?competition=" + std::to_string(v.competition.id) +
                       "\">Every class</a></p>";
    if (v.players.empty())
        body += "<p class=\"note\">None of the class's players has a score in the competition yet.</p>";
    else
        body += scoreTable(v.players);
    return layout(escapeHtml(v.schoolClass.name), body);
}

std::string render(const Forbidden& v) {
    return layout(
        "Not for this account",
        "<p class=\"error\">" + escapeHtml(v.why) +
            "</p><p><a href=\"/user/default.asp?gameid=23\">Log in</a> with an account that may.</p>");
}

}  // namespace server::pages
