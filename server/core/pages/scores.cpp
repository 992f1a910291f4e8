// The high-score list and the player's own page.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

std::string render(const ScoreList& v) {
    const std::string filter = v.verifiedOnly ? "verified=1&" : "";
    std::string body =
        std::string("<p>") +
        (v.verifiedOnly ? "Every player's best verified score: its recording was replayed to the "
                          "same end. "
                        : "Every player's best registered score, proven or not. ") +
        "Equal scores: the earlier one first. " + std::to_string(v.players) +
        (v.players == 1 ? " player." : " players.") + "</p><p class=\"note\">" +
        (v.verifiedOnly ? "<b>Verified scores</b> | <a href=\"/scores\">Every registered score</a>"
                        : "<a href=\"/\">Verified scores</a> | <b>Every registered score</b>") +
        " &#10003; marks a verified score.</p>";
    if (v.entries.empty())
        body += "<p class=\"note\">No scores yet. Play, then register your score from the game.</p>";
    else
        body += scoreTable(v.entries, 0, v.unverifiedWhy);
    if (v.pages > 1) {
        body += "<p>";
        if (v.page > 1)
            body += "<a href=\"/scores?" + filter + "page=" + std::to_string(v.page - 1) +
                    "\">&larr; Higher</a> ";
        body += "Page " + std::to_string(v.page) + " of " + std::to_string(v.pages);
        if (v.page < v.pages)
            body +=
                " <a href=\"/scores?" + filter + "page=" + std::to_string(v.page + 1) + "\">Lower &rarr;</a>";
        body += "</p>";
    }
    return layout("High scores", body);
}

std::string render(const PlayerPage& v) {
    std::string body = "<p>Logged in as <b>" + escapeHtml(v.email) + "</b>.</p>";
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
                    "</td></tr>";
        body += "</table>";
    }
    body += "<form class=\"inline\" method=\"post\" action=\"/user/logout\">" + hidden(v.csrf, "csrf") +
            "<button type=\"submit\">Log "
            "out</button></form>";
    return layout("My scores", body);
}

}  // namespace server::pages
