// The competition's standings, the list of competitions, the class list and a class's page, in
// the request's language (site_text.h).
#include "server/core/pages/compete.h"
#include "server/core/pages/layout.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

// A text of the table, escaped for the page.
struct Say {
    Language language;
    // Saves naming the language at each use. What it returns is already escaped, so a second
    // escapeHtml would show entity codes to the reader.
    std::string operator()(const char* key) const { return say(language, key); }
};

// Returns finished HTML: the three parts are escaped here and the dash is an entity, so callers
// must add the result as it is.
std::string period(const Competition& c) {
    return escapeHtml(c.firstDay) + " &ndash; " + escapeHtml(c.lastDay) + " (" + escapeHtml(c.zone) + ")";
}

// Rules are plain text: kept as written, line breaks shown.
std::string rulesHtml(const std::string& rules) {
    // Escaping has to come before the line breaks are put in, or the break tags would be escaped
    // too and appear as text. The loop can go character by character because a newline is a single
    // byte.
    std::string html = "<div class=\"rules\">";
    for (char ch : escapeHtml(rules)) html += ch == '\n' ? std::string("<br>") : std::string(1, ch);
    return html + "</div>";
}

// The singular is for exactly 1; 0 takes the plural, as 2 does.
std::string count(const Say& say, std::int64_t n) {
    return std::to_string(n) + " " + say(n == 1 ? "competition.player" : "competition.players");
}

}  // namespace

std::string render(const StandingsPage& v) {
    const Say say{v.language};
    const Competition& c = v.competition;
    // The query built from this id ends in an escaped ampersand, so that pager can add its page
    // number directly: competition 7, page 2 gives a query of competition=7 and page=2. The links
    // between the two lists use the same string, and its trailing separator adds no parameter.
    const std::string id = std::to_string(c.id);
    // "/" holds the verified scores, /scores every registered one.
    const std::string list = "?competition=" + id + "&amp;";
    std::string body =
        "<p>" + period(c) + ". " + say(c.invitedOnly ? "competition.invited" : "competition.open") + "</p>";
    body += v.finished ? "<p class=\"note\"><b>" + say("competition.final") + "</b> " +
                             say("competition.finalNote") + "</p>"
                       : "<p class=\"note\">" + say("competition.note") + "</p>";
    body += "<p class=\"note\"><a href=\"/classes?competition=" + id + "\">" + say("competition.classes") +
            "</a> | <a href=\"/competitions\">" + say("competition.every") + "</a> | <a href=\"/?all=1\">" +
            say("competition.allTime") + "</a></p>";
    // The list being shown is in bold and the other is a link. The count comes from v.players, not
    // from the rows below, which are one page of the list.
    body += "<p>" +
            (v.verifiedOnly ? "<b>" + say("list.verified") + "</b> | <a href=\"/scores" + list + "\">" +
                                  say("list.every") + "</a>"
                            : "<a href=\"/" + list + "\">" + say("list.verified") + "</a> | <b>" +
                                  say("list.every") + "</b>") +
            " &middot; " + count(say, v.players) + "</p>";
    if (v.entries.empty())
        body += "<p class=\"note\">" + say("competition.none") + "</p>";
    else
        body += scoreTable(v.entries, 0, v.language, v.unverifiedWhy);
    // verifiedOnly must choose the same path here as in the links above, or turning the page would
    // switch to the other list. With a single page pager returns nothing.
    body += pager((v.verifiedOnly ? "/" : "/scores") + list, v.page, v.pages, v.language);
    // Swedish rules are used on a Swedish page when there are any; otherwise the English ones
    // stand in. It does not work the other way: an English page with no English rules leaves the
    // section out, even if Swedish rules exist.
    const bool swedish = v.language == Language::swedish && !c.rulesSwedish.empty();
    const std::string& rules = swedish ? c.rulesSwedish : c.rulesEnglish;
    if (!rules.empty()) body += "<h2>" + say("competition.rules") + "</h2>" + rulesHtml(rules);
    return layout(escapeHtml(c.name), body, v.language);
}

std::string render(const CompetitionsPage& v) {
    const Say say{v.language};
    std::string body = "<p><a href=\"/?all=1\">" + say("competitions.allTime") + "</a></p>";
    if (v.competitions.empty())
        return layout(say("competitions.title"),
                      body + "<p class=\"note\">" + say("competitions.none") + "</p>", v.language);
    FoldTable table({say("competitions.name"), say("competitions.period"), say("competitions.state")});
    for (const Competition& c : v.competitions) {
        // The order of the tests matters: finished wins over running, and whatever is neither is
        // shown as coming.
        const char* state = finished(c, v.now) ? "competitions.final"
                            : runsAt(c, v.now) ? "competitions.running"
                                               : "competitions.coming";
        table.row({{"<a href=\"/?competition=" + std::to_string(c.id) + "\">" + escapeHtml(c.name) + "</a>"},
                   {period(c)},
                   {say(state)}});
    }
    return layout(say("competitions.title"), body + table.html(), v.language);
}

std::string render(const ClassList& v) {
    const Say say{v.language};
    const Competition& c = v.competition;
    std::string body = "<p>" + escapeHtml(c.name) + ", " + period(c) + ".</p><p class=\"note\">" +
                       say("classes.rule") + "</p><p><a href=\"/?competition=" + std::to_string(c.id) +
                       "\">" + say("classes.list") + "</a></p>";
    if (v.rows.empty())
        return layout(say("classes.title"), body + "<p class=\"note\">" + say("classes.none") + "</p>",
                      v.language);
    FoldTable table({say("classes.place"), say("classes.class"), say("classes.school"), say("classes.grade"),
                     say("classes.players"), say("classes.score")});
    for (const ClassRow& r : v.rows) {
        // Holds the mean with one decimal, so 1234.56 becomes 1234.6. It is formatted for each row
        // but used for ranked classes alone.
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.1f", r.rank.mean());
        // Place 0 stands for a class without a rank: it gets a dash for its place and a text
        // instead of a mean. The flag true marks a cell as a number, which the stylesheet aligns
        // to the right.
        table.row({{r.rank.place ? std::to_string(r.rank.place) : std::string("&ndash;"), true},
                   {"<a href=\"/class?id=" + std::to_string(r.schoolClass.id) + "\">" +
                    escapeHtml(r.schoolClass.name) + "</a>"},
                   {escapeHtml(r.schoolClass.school)},
                   {std::to_string(r.schoolClass.grade), true},
                   {std::to_string(r.rank.players), true},
                   {r.rank.place ? std::string(mean) : say("classes.unranked"), true}});
    }
    return layout(say("classes.title"), body + table.html(), v.language);
}

// The count in the first paragraph is v.members, while the table holds v.players, the members on
// the competition's list. The two can differ: a class of 20 with nobody on the list still says 20
// above the empty-list note.
std::string render(const ClassPage& v) {
    const Say say{v.language};
    std::string body = "<p>" + escapeHtml(v.schoolClass.school) + ", " + say("class.grade") + " " +
                       std::to_string(v.schoolClass.grade) + ". " + count(say, v.members) + " " +
                       say("class.in") + " " + escapeHtml(v.competition.name) +
                       ".</p><p><a href=\"/classes?competition=" + std::to_string(v.competition.id) + "\">" +
                       say("class.every") + "</a></p>";
    if (v.players.empty())
        body += "<p class=\"note\">" + say("class.none") + "</p>";
    else
        body += scoreTable(v.players, 0, v.language);
    return layout(escapeHtml(v.schoolClass.name), body, v.language);
}

// v.why is a key, looked up like the others. The login link is passed to sayWith as markup and
// takes the place of the braces in the sentence, so each language can put it where its grammar
// wants. Its gameid is written out here, whereas layout builds its own link from protocol::gameId.
std::string render(const Forbidden& v) {
    const Say say{v.language};
    return layout(say("forbidden.title"),
                  "<p class=\"error\">" + say(v.why.c_str()) + "</p><p>" +
                      sayWith(v.language, "forbidden.other",
                              {"<a href=\"/user/default.asp?gameid=23\">" + say("login.title") + "</a>"}) +
                      "</p>",
                  v.language);
}

}  // namespace server::pages
