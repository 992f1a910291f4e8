// The high-score list and the player's own page.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

std::string render(const ScoreList& v) {
    const std::string filter = v.verifiedOnly ? "verified=1&amp;" : "";
    std::string body =
        std::string("<p>") +
        (v.verifiedOnly ? "Every player's best verified score: its recording was replayed to the "
                          "same end. "
                        : "Every player's best registered score. ") +
        "Equal scores: the earlier one first. " + std::to_string(v.players) +
        (v.players == 1 ? " player." : " players.") + "</p><p class=\"note\">" +
        (v.verifiedOnly
             ? "<a href=\"/scores?all=1\">All scores</a> | <b>Verified scores only</b>"
             : "<b>All scores</b> | <a href=\"/scores?all=1&amp;verified=1\">Verified scores only</a>") +
        " &#10003; marks a verified score. <a href=\"/competitions\">Competitions</a></p>";
    if (v.entries.empty())
        body += "<p class=\"note\">No scores yet. Play, then register your score from the game.</p>";
    else
        body += scoreTable(v.entries);
    body += pager("/scores?all=1&" + filter, v.page, v.pages);
    return layout("High scores", body);
}

std::string render(const PlayerPage& v) {
    std::string body = "<p>Logged in as <b>" + escapeHtml(v.email) + "</b>.</p>";
    if (!v.hiddenReason.empty())
        body += "<p class=\"error\">The publisher keeps you off every list: " + escapeHtml(v.hiddenReason) +
                "</p>";
    if (v.place) {
        body += "<p class=\"note\">Your place on the list: <b>" + std::to_string(*v.place) + "</b> of " +
                std::to_string(v.players) + ".</p>" + scoreTable(v.nearby, *v.place);
    } else {
        body += "<p class=\"note\">You have no score on the list yet. Register one from the game.</p>";
    }
    if (!v.own.empty()) {
        body += "<h2>Your registered scores</h2><table><tr><th>Score</th><th>When</th><th>Replay</th></tr>";
        for (const auto& s : v.own)
            body += "<tr><td class=\"n\">" + std::to_string(s.score) + "</td><td>" + dateText(s.at) +
                    "</td><td>" +
                    (s.verified          ? std::string("&#10003; verified")
                     : s.verdict.empty() ? std::string("not verified: no recording received")
                                         : "not verified: " + escapeHtml(s.verdict)) +
                    (s.deskReason.empty() ? std::string()
                                          : "<br><b>Hidden from the lists:</b> " + escapeHtml(s.deskReason)) +
                    "</td></tr>";
        body += "</table>";
    }
    body += "<h2>Your class</h2>";
    if (!v.classes.empty()) {
        body += "<ul>";
        for (const std::string& k : v.classes) body += "<li>" + escapeHtml(k) + "</li>";
        body += "</ul>";
    }
    if (!v.classProblem.empty())
        body += "<p class=\"error\" role=\"alert\">" + escapeHtml(v.classProblem) + "</p>";
    body += "<form method=\"post\" action=\"/user/class\">" + hidden(v.csrf, "csrf") +
            field("Class code", "code", "text", {}, "required maxlength=\"16\"") +
            "<button type=\"submit\">Join the class</button></form>";
    body += "<form class=\"inline\" method=\"post\" action=\"/user/logout\">" + hidden(v.csrf, "csrf") +
            "<button type=\"submit\">Log "
            "out</button></form>";
    return layout("My scores", body);
}

}  // namespace server::pages
