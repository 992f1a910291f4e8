// The high-score list and the player's own page, in the request's language (site_text.h).
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

// Builds the high-score list and the player's own page by adding one section after another to a
// body string, which layout() frames at the end. In both, a local say binds the view's language
// and hides the namespace's function of that name, hence the pages:: inside it. Ranked entries go
// through scoreTable(), while the player's own games fill a FoldTable here. The address, reasons,
// verdicts and class names are escaped as they are joined in, since everything added to the body
// is taken as HTML.
std::string render(const ScoreList& v) {
    auto say = [&v](std::string_view key) { return pages::say(v.language, key); };
    // The current list's name is bold and the other one's is a link. The singular word is used for
    // exactly 1 player, so 0 takes the plural.
    std::string body =
        "<p>" + say(v.verifiedOnly ? "list.verifiedNote" : "list.note") + " " + say("list.equal") + " " +
        std::to_string(v.players) + " " + say(v.players == 1 ? "competition.player" : "competition.players") +
        ".</p><p class=\"note\">" +
        (v.verifiedOnly
             ? "<b>" + say("list.verified") + "</b> | <a href=\"/scores?all=1\">" + say("list.every") + "</a>"
             : "<a href=\"/?all=1\">" + say("list.verified") + "</a> | <b>" + say("list.every") + "</b>") +
        " &#10003; " + say("list.mark") + " <a href=\"/competitions\">" + say("nav.competitions") +
        "</a></p>";
    if (v.entries.empty())
        body += "<p class=\"note\">" + say("list.none") + "</p>";
    else
        body += scoreTable(v.entries, 0, v.language, v.unverifiedWhy);
    // "/" holds the verified scores, /scores every registered one.
    body += pager(v.verifiedOnly ? "/?all=1&amp;" : "/scores?all=1&amp;", v.page, v.pages, v.language);
    return layout(say("nav.scores"), body, v.language);
}

std::string render(const PlayerPage& v) {
    auto say = [&v](std::string_view key) { return pages::say(v.language, key); };
    std::string body = "<p>" + say("mine.as") + " <b>" + escapeHtml(v.email) + "</b>.</p>";
    if (!v.hiddenReason.empty())
        body += "<p class=\"error\">" + say("mine.hidden") + " " + escapeHtml(v.hiddenReason) + "</p>";
    // Without a place the neighbours are not shown, whatever `nearby` holds. With one, the same
    // number is printed and passed on as the row to highlight.
    if (v.place) {
        body += "<p class=\"note\">" + say("mine.place") + " <b>" + std::to_string(*v.place) + "</b> " +
                say("mine.of") + " " + std::to_string(v.players) + ".</p>" +
                scoreTable(v.nearby, *v.place, v.language);
    } else {
        body += "<p class=\"note\">" + say("mine.noPlace") + "</p>";
    }
    if (!v.own.empty()) {
        body += "<h2>" + say("mine.scores") + "</h2>";
        FoldTable table({say("table.score"), say("table.when"), say("mine.replay")});
        // Each row gives its three cells in the order of the headers. In the last, the first match
        // wins: verified, then an empty verdict as no recording, then the verdict itself, led by
        // the review mark or "not verified". A verified score therefore never shows its verdict,
        // but the desk's reason is added in all three cases.
        for (const auto& s : v.own)
            table.row({{std::to_string(s.score), true},
                       {dateText(s.at)},
                       {(s.verified          ? "&#10003; " + say("mine.verified")
                         : s.verdict.empty() ? say("mine.noRecording")
                                             : say(s.toReview ? "review.mark" : "mine.notVerified") + " " +
                                                   escapeHtml(storedText(v.language, s.verdict))) +
                        (s.deskReason.empty()
                             ? std::string()
                             : "<br><b>" + say("mine.deskHidden") + "</b> " + escapeHtml(s.deskReason))}});
        body += table.html();
    }
    body += "<h2>" + say("mine.class") + "</h2>";
    if (!v.classes.empty()) {
        body += "<ul>";
        for (const std::string& k : v.classes) body += "<li>" + escapeHtml(k) + "</li>";
        body += "</ul>";
    }
    if (!v.classProblem.empty()) body += "<p class=\"error\" role=\"alert\">" + say(v.classProblem) + "</p>";
    // field() takes a const char*, so the label is held in a string that outlives the call.
    const std::string codeLabel = siteText(v.language, "mine.code");
    // Shown also to a player who has classes already. The required and maxlength attributes bind
    // only the browser's form, not what a request can contain.
    body += "<form method=\"post\" action=\"/user/class\">" + hidden(v.csrf, "csrf") +
            field(codeLabel.c_str(), "code", "text", {}, "required maxlength=\"16\"") +
            "<button type=\"submit\">" + say("mine.join") + "</button></form>";
    body += "<form class=\"inline\" method=\"post\" action=\"/user/logout\">" + hidden(v.csrf, "csrf") +
            "<button type=\"submit\">" + say("mine.logOut") + "</button></form>";
    return layout(say("mine.title"), body, v.language);
}

}  // namespace server::pages
