// The publisher's desk, the informer's classes and the standings' CSV. Every form carries the
// request's CSRF token (csrf.h), which the service checks before any handler of a POST runs.
#include "server/core/pages/compete.h"
#include "server/core/pages/layout.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

// Puts the token in as the field csrf, so a form built through here cannot be left without one.
// The action, the class and the inner part are pasted as markup; callers escape what they put in
// them. With the default cls the class attribute is present but empty.
std::string form(const std::string& action, const std::string& token, const std::string& inner,
                 const char* cls = "") {
    return std::string("<form method=\"post\" class=\"") + cls + "\" action=\"" + action + "\">" +
           hidden(token, "csrf") + inner + "</form>";
}

// `problem` and `done` are keys of the site's texts.
std::string notes(Language l, const std::string& problem, const std::string& done) {
    // The two are independent: both may be shown, the problem first, and with neither the result
    // is empty. The role attributes let a screen reader announce them, an alert more urgently than
    // a status.
    std::string html;
    if (!problem.empty()) html += "<p class=\"error\" role=\"alert\">" + say(l, problem) + "</p>";
    if (!done.empty()) html += "<p class=\"note\" role=\"status\">" + say(l, done) + "</p>";
    return html;
}

// The name doubles as the element's id, which ties the label to the box, so it must be unique on
// the page. The label is pasted as it stands and has to be escaped by the caller.
std::string area(const std::string& label, const char* name) {
    return "<label for=\"" + std::string(name) + "\">" + label + "</label><textarea id=\"" + name +
           "\" name=\"" + name + "\" rows=\"4\"></textarea>";
}

// A stored action in the page's language, where the table has a text for it.
std::string actionText(Language l, const std::string& action) {
    // An action stored as "close" is looked up as "audit.close". The check comes first so that an
    // action without a text still appears in the log, under its stored name and escaped.
    const std::string key = "audit." + action;
    return hasSiteText(key) ? say(l, key) : escapeHtml(action);
}

}  // namespace

std::string render(const DeskPage& v) {
    const Language l = v.language;
    // Raw texts for the label argument of field, which takes a C string; text placed elsewhere on
    // the page uses say and is escaped there.
    auto label = [l](const char* key) { return siteText(l, key).c_str(); };
    // sayWith inserts its pieces as markup, so the address is escaped before it is wrapped in
    // bold.
    std::string body = "<p>" + sayWith(l, "desk.signedIn", {"<b>" + escapeHtml(v.operatorEmail) + "</b>"}) +
                       "</p>" + notes(l, v.problem, v.done) + "<h2>" + say(l, "nav.competitions") + "</h2>";
    if (v.competitions.empty())
        body += "<p class=\"note\">" + say(l, "desk.none") + "</p>";
    else {
        FoldTable table({say(l, "competitions.name"), say(l, "competitions.period"), say(l, "desk.entry"),
                         say(l, "competitions.state")});
        for (const Competition& c : v.competitions) {
            const std::string id = std::to_string(c.id);
            // c.frozen is both flag and time: zero means the competition is still open and the
            // cell holds a close button, any other value is the moment of closing and is shown as
            // a date. The button is a small form of its own, with the competition's id hidden in
            // it, so one click concerns one row.
            table.row(
                {{"<a href=\"/desk/standings?competition=" + id + "\">" + escapeHtml(c.name) + "</a>"},
                 {escapeHtml(c.firstDay) + " &ndash; " + escapeHtml(c.lastDay) + " " + escapeHtml(c.zone)},
                 {say(l, c.invitedOnly ? "desk.invited" : "desk.everyone")},
                 {c.frozen ? sayWith(l, "desk.closedAt", {dateText(c.frozen)})
                           : form("/desk/close", v.csrf,
                                  hidden(id, "competition") + "<button type=\"submit\">" +
                                      say(l, "desk.close") + "</button>",
                                  "inline")}});
        }
        body += table.html();
    }
    // The options have no value attribute, so the browser sends their text, the zone's name
    // itself. defaultZone is preselected; if it is not among v.zones, the browser falls back to
    // the first option.
    std::string zones =
        "<label for=\"zone\">" + say(l, "desk.zone") + "</label><select id=\"zone\" name=\"zone\">";
    for (const std::string& z : v.zones)
        zones +=
            "<option" + std::string(z == defaultZone ? " selected" : "") + ">" + escapeHtml(z) + "</option>";
    zones += "</select>";
    // The field names here are what the handler of /desk/competition receives. An unticked
    // checkbox is not sent at all, so "invited" arrives as 1 or is absent, and an absent one has
    // to be read as open to everyone.
    body += "<h2>" + say(l, "desk.new") + "</h2>" +
            form("/desk/competition", v.csrf,
                 field(label("desk.name"), "name", "text", {}, "required maxlength=\"100\"") +
                     field(label("desk.first"), "first", "date", {}, "required") +
                     field(label("desk.last"), "last", "date", {}, "required") + zones +
                     area(say(l, "desk.rulesEnglish"), "rules_en") +
                     area(say(l, "desk.rulesSwedish"), "rules_sv") +
                     "<label class=\"check\"><input type=\"checkbox\" name=\"invited\" value=\"1\"> " +
                     say(l, "desk.invitedOnly") + "</label><button type=\"submit\">" + say(l, "desk.create") +
                     "</button>");
    // One form for registrations and for players: "what" says how to read "target". The reason may
    // be left empty here, whereas the hiding forms in the standings require one. Both kinds post
    // to /desk/hide with the same field names, so renaming a field means changing both.
    body += "<h2>" + say(l, "desk.hideOrShow") + "</h2><p>" + say(l, "desk.hideNote") + "</p>" +
            form("/desk/hide", v.csrf,
                 "<label for=\"what\">" + say(l, "desk.what") +
                     "</label><select id=\"what\" name=\"what\"><option value=\"registration\">" +
                     say(l, "desk.aRegistration") + "</option><option value=\"player\">" +
                     say(l, "desk.aPlayer") + "</option></select>" +
                     field(label("desk.target"), "target", "text", {}, "required") +
                     field(label("desk.reasonOrShow"), "reason", "text", {}, "maxlength=\"300\"") +
                     "<button type=\"submit\">" + say(l, "desk.hideOrShow") + "</button>");
    body += "<h2>" + say(l, "review.title") + "</h2><p><a href=\"/desk/review\">" +
            say(l, "desk.reviewLink") + "</a></p>";
    body += "<h2>" + say(l, "desk.informers") + "</h2><p>" + say(l, "desk.informerNote") + "</p>" +
            form("/desk/informer", v.csrf,
                 field(label("desk.accountEmail"), "email", "email", {}, "required") +
                     "<button type=\"submit\">" + say(l, "desk.makeInformer") + "</button>");
    body += "<h2>" + say(l, "desk.audit") + "</h2>";
    if (v.audit.empty())
        body += "<p class=\"note\">" + say(l, "desk.nothing") + "</p>";
    else {
        FoldTable table(
            {say(l, "table.when"), say(l, "desk.operator"), say(l, "desk.action"), say(l, "desk.detail")});
        // Entries appear in the order they were given; nothing is sorted here. The address and the
        // detail are stored text and are escaped, while actionText escapes its own result.
        for (const AuditEntry& e : v.audit)
            table.row({{dateText(e.at)},
                       {escapeHtml(e.operatorEmail)},
                       {actionText(l, e.action)},
                       {escapeHtml(e.detail)}});
        body += table.html();
    }
    return layout(say(l, "desk.title"), body, l);
}

std::string render(const DeskStandings& v) {
    const Language l = v.language;
    const Competition& c = v.competition;
    const std::string id = std::to_string(c.id);
    // No space is put between the zone and the text after it, so any separator has to come from
    // the text itself. Whether that text says closed or so far depends on c.frozen, as on the
    // desk's start page.
    std::string body = "<p>" + escapeHtml(c.firstDay) + " &ndash; " + escapeHtml(c.lastDay) + " " +
                       escapeHtml(c.zone) + say(l, c.frozen ? "desk.closedFinal" : "desk.soFar") +
                       ". <a href=\"/desk/export.csv?competition=" + id + "\">" + say(l, "desk.export") +
                       "</a> | <a href=\"/desk\">" + say(l, "desk.title") + "</a></p><h2>" +
                       say(l, "desk.winners") + "</h2>";
    if (v.standings.empty())
        body += "<p class=\"note\">" + say(l, "desk.nobody") + "</p>";
    else {
        body += "<ol>";
        // Takes the first three rows as they stand, so the standings must arrive best first. The
        // numbers are the ordered list's own 1, 2, 3 and not entry.place, and a tie for third
        // place does not add a fourth line. With two players the size test ends the loop after
        // two.
        for (std::size_t i = 0; i < v.standings.size() && i < 3; ++i)
            body += "<li>" + escapeHtml(v.standings[i].entry.email) + ": " +
                    std::to_string(v.standings[i].entry.score) + "</li>";
        body += "</ol>";
    }
    // Looks at the front row alone, so the classes must come with the best one first. The test for
    // place 1 matters because unranked classes have place 0: a list of nothing but those names no
    // best class.
    if (!v.classes.empty() && v.classes.front().rank.place == 1)
        body += "<p class=\"note\">" +
                sayWith(l, "desk.bestClass",
                        {"<b>" + escapeHtml(v.classes.front().schoolClass.name) + "</b>",
                         escapeHtml(v.classes.front().schoolClass.school)}) +
                "</p>";
    body += "<h2>" + say(l, "desk.standings") + "</h2>";
    if (!v.standings.empty()) {
        FoldTable table({say(l, "table.place"), say(l, "table.player"), say(l, "table.score"),
                         say(l, "table.when"), say(l, "table.verified"), say(l, "desk.registration"),
                         say(l, "desk.hide")});
        for (const Standing& s : v.standings) {
            // The registration number makes the id of each row's reason box unique; with a shared
            // id, every label would lead to the first box.
            const std::string reg = std::to_string(s.entry.registrationId);
            // Addresses are shown in full at the desk, unlike in scoreTable, which shortens them
            // with publicName. The hiding form fixes "what" to registration and also sends the
            // competition's id, which the form on the start page does not.
            table.row({{std::to_string(s.entry.place), true},
                       {escapeHtml(s.entry.email)},
                       {std::to_string(s.entry.score), true},
                       {dateText(s.entry.at)},
                       {s.entry.verified ? "&#10003;" : ""},
                       {reg, true},
                       {form("/desk/hide", v.csrf,
                             hidden("registration", "what") + hidden(reg, "target") +
                                 hidden(id, "competition") + "<label for=\"reason" + reg + "\">" +
                                 say(l, "desk.reason") + "</label><input id=\"reason" + reg +
                                 "\" name=\"reason\" required maxlength=\"300\"><button type=\"submit\">" +
                                 say(l, "desk.hide") + "</button>",
                             "inline")}});
        }
        body += table.html();
    }
    // The competition's name is escaped before it goes into the title, because neither sayWith nor
    // layout escapes what it is handed.
    return layout(sayWith(l, "desk.of", {escapeHtml(c.name)}), body, l);
}

std::string render(const InformerPage& v) {
    const Language l = v.language;
    auto label = [l](const char* key) { return siteText(l, key).c_str(); };
    // Passes no done key: the success message needs the new class's code inside it, which notes
    // cannot insert, so it is built separately below.
    std::string body = notes(l, v.problem, {});
    if (!v.made.empty())
        body += "<p class=\"note\" role=\"status\">" +
                sayWith(l, "informer.made", {"<b class=\"code\">" + escapeHtml(v.made) + "</b>"}) + "</p>";
    body += "<h2>" + say(l, "informer.yours") + "</h2>";
    if (v.classes.empty())
        body += "<p class=\"note\">" + say(l, "desk.none") + "</p>";
    else {
        FoldTable table({say(l, "classes.class"), say(l, "classes.school"), say(l, "classes.grade"),
                         say(l, "informer.code")});
        for (const SchoolClass& k : v.classes)
            table.row({{"<a href=\"/class?id=" + std::to_string(k.id) + "\">" + escapeHtml(k.name) + "</a>"},
                       {escapeHtml(k.school)},
                       {std::to_string(k.grade), true},
                       {escapeHtml(k.code)}});
        body += table.html();
    }
    body += "<h2>" + say(l, "informer.new") + "</h2>";
    // With no open competition there is nothing to choose, so the page ends here with a note in
    // place of the form. The informer's existing classes have been added above and stay visible.
    if (v.open.empty())
        return layout(say(l, "informer.title"),
                      body + "<p class=\"note\">" + say(l, "informer.noCompetition") + "</p>", l);
    std::string choice = "<label for=\"competition\">" + say(l, "competitions.name") +
                         "</label><select id=\"competition\" name=\"competition\">";
    // The option shows the name but sends the id, so two competitions of the same name remain
    // distinct.
    for (const Competition& c : v.open)
        choice += "<option value=\"" + std::to_string(c.id) + "\">" + escapeHtml(c.name) + "</option>";
    choice += "</select>";
    // The bounds on grade and the lengths are checked by the browser before it sends the form; the
    // handler gets plain text fields.
    body += form("/classes/mine", v.csrf,
                 choice + field(label("classes.school"), "school", "text", {}, "required maxlength=\"100\"") +
                     field(label("classes.class"), "name", "text", {}, "required maxlength=\"50\"") +
                     field(label("classes.grade"), "grade", "number", {}, "required min=\"1\" max=\"12\"") +
                     "<button type=\"submit\">" + say(l, "informer.make") + "</button>");
    return layout(say(l, "informer.title"), body, l);
}

// Each row its own form, so a decision names the one score it is about.
std::string render(const DeskReview& v) {
    const Language l = v.language;
    std::string body = "<p>" + say(l, "review.note") + " <a href=\"/desk\">" + say(l, "review.desk") +
                       "</a></p>" + notes(l, v.problem, v.done);
    if (v.items.empty())
        return layout(say(l, "review.title"), body + "<p class=\"note\">" + say(l, "review.none") + "</p>",
                      l);
    FoldTable table({say(l, "table.player"), say(l, "table.score"), say(l, "review.levels"),
                     say(l, "review.why"), say(l, "table.game"), say(l, "review.decide")});
    // Looked up once for all rows and kept in a string because field wants a C string. It is
    // already escaped, which suits field, as that pastes the label unchanged.
    const std::string reasonLabel = say(l, "review.reason");
    for (const ReviewItem& i : v.items) {
        // field uses one string as both id and name, so the number that keeps the ids unique is
        // also in the posted name. For registration 17 the form sends registration=17 and the
        // reason as reason-17; the handler has to build that name from the registration to find
        // it.
        const std::string id = std::to_string(i.registrationId), reason = "reason-" + id;
        // A browser sends the name and value of the button that was pressed, so "decision" arrives
        // as accept or reject. Pressing Enter in the reason box counts as the form's first button,
        // accept, so the order of the two buttons matters.
        table.row({{escapeHtml(i.email)},
                   {std::to_string(i.score), true},
                   {std::to_string(i.levels), true},
                   {escapeHtml(storedText(l, i.reason))},
                   {"<a href=\"/watch/" + id + "\">" + say(l, "table.watch") + "</a>"},
                   {form("/desk/review", v.csrf,
                         hidden(id, "registration") +
                             field(reasonLabel.c_str(), reason.c_str(), "text", {}, "maxlength=\"300\"") +
                             "<button type=\"submit\" name=\"decision\" value=\"accept\">" +
                             say(l, "review.accept") +
                             "</button> <button type=\"submit\" name=\"decision\" value=\"reject\">" +
                             say(l, "review.reject") + "</button>")}});
    }
    return layout(say(l, "review.title"), body + table.html(), l);
}

// The body goes out as it is, with no page layout around it; v.fileName is not part of the output
// and is left to the caller.
std::string render(const CsvFile& v) { return v.body; }

// Works in two steps whose order matters: first the apostrophe, then the quoting, so that the
// apostrophe ends up inside the quotes. The text =1+1 becomes '=1+1, and =A,B becomes "'=A,B".
// Only the first character decides about the apostrophe; a minus further in changes nothing.
std::string csvCell(std::string_view text) {
    std::string cell(text);
    // A leading apostrophe keeps a formula-like text as text in every spreadsheet.
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        cell.insert(cell.begin(), '\'');
    // A cell without a comma, quote or line break needs no quotes and is returned as it is, the
    // empty cell included.
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    // A quote inside a quoted cell is written twice, so a"b becomes "a""b".
    for (char ch : cell) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

std::string standingsCsv(const std::vector<Standing>& standings,
                         const std::vector<std::pair<std::int64_t, std::string>>& classOfPlayer) {
    // These three bytes are the UTF-8 byte-order mark and must stay the very first in the file.
    std::string csv = "\xEF\xBB\xBF";
    // The column names are fixed English whatever the site's language. Their order must match the
    // row built in the loop below.
    csv += "place,player,score,time (UTC),verified,registration,class\r\n";
    for (const Standing& s : standings) {
        std::string cls;
        // A player without a class gets an empty cell. The search does not stop at a match, so if
        // a player is listed twice the last class wins. It runs through the whole list for each
        // standing, so the work grows with the product of the two sizes.
        for (const auto& [user, name] : classOfPlayer)
            if (user == s.userId) cls = name;
        // Only the address and the class name are free text and go through csvCell; the numbers,
        // the date and yes or no contain nothing that needs quoting.
        csv += std::to_string(s.entry.place) + "," + csvCell(s.entry.email) + "," +
               std::to_string(s.entry.score) + "," + dateText(s.entry.at) + "," +
               (s.entry.verified ? "yes" : "no") + "," + std::to_string(s.entry.registrationId) + "," +
               csvCell(cls) + "\r\n";
    }
    return csv;
}

}  // namespace server::pages
