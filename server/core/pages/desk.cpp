// The publisher's desk, the informer's classes and the standings' CSV. Every form carries the
// request's CSRF token (csrf.h), which the service checks before any handler of a POST runs.
#include "server/core/pages/compete.h"
#include "server/core/pages/layout.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

std::string form(const std::string& action, const std::string& token, const std::string& inner,
                 const char* cls = "") {
    return std::string("<form method=\"post\" class=\"") + cls + "\" action=\"" + action + "\">" +
           hidden(token, "csrf") + inner + "</form>";
}

std::string notes(const std::string& problem, const std::string& done) {
    std::string html;
    if (!problem.empty()) html += "<p class=\"error\" role=\"alert\">" + escapeHtml(problem) + "</p>";
    if (!done.empty()) html += "<p class=\"note\" role=\"status\">" + escapeHtml(done) + "</p>";
    return html;
}

std::string area(const char* label, const char* name) {
    return std::string("<label for=\"") + name + "\">" + label + "</label><textarea id=\"" + name +
           "\" name=\"" + name + "\" rows=\"4\"></textarea>";
}

}  // namespace

std::string render(const DeskPage& v) {
    std::string body = "<p>Signed in as operator <b>" + escapeHtml(v.operatorEmail) + "</b>.</p>" +
                       notes(v.problem, v.done) + "<h2>Competitions</h2>";
    if (v.competitions.empty())
        body += "<p class=\"note\">None yet.</p>";
    else {
        body +=
            "<table class=\"fold\"><tr><th>Competition</th><th>Period</th><th>Entry</th><th>State</th></tr>";
        for (const Competition& c : v.competitions) {
            const std::string id = std::to_string(c.id);
            body += "<tr><td><a href=\"/desk/standings?competition=" + id + "\">" + escapeHtml(c.name) +
                    "</a></td><td>" + escapeHtml(c.firstDay) + " &ndash; " + escapeHtml(c.lastDay) + " " +
                    escapeHtml(c.zone) + "</td><td>" + (c.invitedOnly ? "invited classes" : "everyone") +
                    "</td><td>";
            if (c.frozen)
                body += "closed " + dateText(c.frozen);
            else
                body += form("/desk/close", v.csrf,
                             hidden(id, "competition") + "<button type=\"submit\">Close and freeze</button>",
                             "inline");
            body += "</td></tr>";
        }
        body += "</table>";
    }
    std::string zones = "<label for=\"zone\">Time zone</label><select id=\"zone\" name=\"zone\">";
    for (const std::string& z : v.zones)
        zones +=
            "<option" + std::string(z == defaultZone ? " selected" : "") + ">" + escapeHtml(z) + "</option>";
    zones += "</select>";
    body += "<h2>A new competition</h2>" +
            form("/desk/competition", v.csrf,
                 field("Name", "name", "text", {}, "required maxlength=\"100\"") +
                     field("First day", "first", "date", {}, "required") +
                     field("Last day (it counts to its end)", "last", "date", {}, "required") + zones +
                     area("Rules in English", "rules_en") + area("Rules in Swedish", "rules_sv") +
                     "<label class=\"check\"><input type=\"checkbox\" name=\"invited\" value=\"1\"> Invited "
                     "classes only</label><button type=\"submit\">Create</button>");
    body +=
        "<h2>Hide or show</h2><p>A hidden registration or player leaves every list; the player sees the "
        "reason. Showing again takes the reason away.</p>" +
        form("/desk/hide", v.csrf,
             "<label for=\"what\">What</label><select id=\"what\" name=\"what\"><option "
             "value=\"registration\">a registration (its number)</option><option value=\"player\">a "
             "player (their e-mail address)</option></select>" +
                 field("Number or address", "target", "text", {}, "required") +
                 field("Reason (empty: show again)", "reason", "text", {}, "maxlength=\"300\"") +
                 "<button type=\"submit\">Hide or show</button>");
    body +=
        "<h2>Scores to review</h2><p><a href=\"/desk/review\">The scores that replayed true but do not "
        "look like real play</a>: accept or reject each.</p>";
    body += "<h2>Informers</h2><p>An informer makes school classes and hands out their codes.</p>" +
            form("/desk/informer", v.csrf,
                 field("The account's e-mail address", "email", "email", {}, "required") +
                     "<button type=\"submit\">Make informer</button>");
    body += "<h2>Audit log</h2>";
    if (v.audit.empty())
        body += "<p class=\"note\">Nothing yet.</p>";
    else {
        body += "<table class=\"fold\"><tr><th>When</th><th>Operator</th><th>Action</th><th>Detail</th></tr>";
        for (const AuditEntry& e : v.audit)
            body += "<tr><td>" + dateText(e.at) + "</td><td>" + escapeHtml(e.operatorEmail) + "</td><td>" +
                    escapeHtml(e.action) + "</td><td>" + escapeHtml(e.detail) + "</td></tr>";
        body += "</table>";
    }
    return layout("The desk", body);
}

std::string render(const DeskStandings& v) {
    const Competition& c = v.competition;
    const std::string id = std::to_string(c.id);
    std::string body = "<p>" + escapeHtml(c.firstDay) + " &ndash; " + escapeHtml(c.lastDay) + " " +
                       escapeHtml(c.zone) + (c.frozen ? ", closed: final standings" : ", standings so far") +
                       ". <a href=\"/desk/export.csv?competition=" + id +
                       "\">Export as CSV</a> | <a href=\"/desk\">The desk</a></p><h2>Winners</h2>";
    if (v.standings.empty())
        body += "<p class=\"note\">Nobody has a score yet.</p>";
    else {
        body += "<ol>";
        for (std::size_t i = 0; i < v.standings.size() && i < 3; ++i)
            body += "<li>" + escapeHtml(v.standings[i].entry.email) + ": " +
                    std::to_string(v.standings[i].entry.score) + "</li>";
        body += "</ol>";
    }
    if (!v.classes.empty() && v.classes.front().rank.place == 1)
        body += "<p class=\"note\">The best class: <b>" + escapeHtml(v.classes.front().schoolClass.name) +
                "</b>, " + escapeHtml(v.classes.front().schoolClass.school) + ".</p>";
    body += "<h2>Standings</h2>";
    if (!v.standings.empty()) {
        body +=
            "<table class=\"fold\"><tr><th>Place</th><th>Player</th><th>Score</th><th>When</th><th>Verified</th>"
            "<th>Registration</th><th>Hide</th></tr>";
        for (const Standing& s : v.standings) {
            const std::string reg = std::to_string(s.entry.registrationId);
            body +=
                "<tr><td class=\"n\">" + std::to_string(s.entry.place) + "</td><td>" +
                escapeHtml(s.entry.email) + "</td><td class=\"n\">" + std::to_string(s.entry.score) +
                "</td><td>" + dateText(s.entry.at) + "</td><td>" + (s.entry.verified ? "&#10003;" : "") +
                "</td><td class=\"n\">" + reg + "</td><td>" +
                form(
                    "/desk/hide", v.csrf,
                    hidden("registration", "what") + hidden(reg, "target") + hidden(id, "competition") +
                        "<label for=\"reason" + reg + "\">Reason</label><input id=\"reason" + reg +
                        "\" name=\"reason\" required maxlength=\"300\"><button type=\"submit\">Hide</button>",
                    "inline") +
                "</td></tr>";
        }
        body += "</table>";
    }
    return layout("Desk: " + escapeHtml(c.name), body);
}

std::string render(const InformerPage& v) {
    std::string body = notes(v.problem, {});
    if (!v.made.empty())
        body += "<p class=\"note\" role=\"status\">The class's code: <b class=\"code\">" +
                escapeHtml(v.made) +
                "</b>. Hand it to its players: they enter it at sign-up or on their page.</p>";
    body += "<h2>Your classes</h2>";
    if (v.classes.empty())
        body += "<p class=\"note\">None yet.</p>";
    else {
        body += "<table class=\"fold\"><tr><th>Class</th><th>School</th><th>Grade</th><th>Code</th></tr>";
        for (const SchoolClass& k : v.classes)
            body += "<tr><td><a href=\"/class?id=" + std::to_string(k.id) + "\">" + escapeHtml(k.name) +
                    "</a></td><td>" + escapeHtml(k.school) + "</td><td class=\"n\">" +
                    std::to_string(k.grade) + "</td><td>" + escapeHtml(k.code) + "</td></tr>";
        body += "</table>";
    }
    body += "<h2>A new class</h2>";
    if (v.open.empty())
        return layout("School classes", body + "<p class=\"note\">No competition to make a class for.</p>");
    std::string choice =
        "<label for=\"competition\">Competition</label><select id=\"competition\" name=\"competition\">";
    for (const Competition& c : v.open)
        choice += "<option value=\"" + std::to_string(c.id) + "\">" + escapeHtml(c.name) + "</option>";
    choice += "</select>";
    body += form("/classes/mine", v.csrf,
                 choice + field("School", "school", "text", {}, "required maxlength=\"100\"") +
                     field("Class", "name", "text", {}, "required maxlength=\"50\"") +
                     field("Grade", "grade", "number", {}, "required min=\"1\" max=\"12\"") +
                     "<button type=\"submit\">Make the class</button>");
    return layout("School classes", body);
}

// Each row its own form, so a decision names the one score it is about.
std::string render(const DeskReview& v) {
    auto say = [&v](const char* key) { return escapeHtml(siteText(v.language, key)); };
    std::string body = "<p>" + say("review.note") + " <a href=\"/desk\">" + say("review.desk") + "</a></p>" +
                       notes(v.problem, v.done);
    if (v.items.empty())
        return layout(say("review.title"), body + "<p class=\"note\">" + say("review.none") + "</p>",
                      v.language);
    const std::string player = say("table.player"), score = say("table.score"), levels = say("review.levels"),
                      why = say("review.why"), game = say("table.game"), decide = say("review.decide");
    body += "<table class=\"fold\"><tr><th>" + player + "</th><th>" + score + "</th><th>" + levels +
            "</th><th>" + why + "</th><th>" + game + "</th><th>" + decide + "</th></tr>";
    const std::string reasonLabel = say("review.reason");
    for (const ReviewItem& i : v.items) {
        const std::string id = std::to_string(i.registrationId), reason = "reason-" + id;
        body +=
            "<tr><td data-label=\"" + player + "\">" + escapeHtml(i.email) +
            "</td><td class=\"n\" data-label=\"" + score + "\">" + std::to_string(i.score) +
            "</td><td class=\"n\" data-label=\"" + levels + "\">" + std::to_string(i.levels) +
            "</td><td data-label=\"" + why + "\">" + escapeHtml(i.reason) + "</td><td data-label=\"" + game +
            "\"><a href=\"/watch/" + id + "\">" + say("table.watch") + "</a></td><td data-label=\"" + decide +
            "\">" +
            form("/desk/review", v.csrf,
                 hidden(id, "registration") +
                     field(reasonLabel.c_str(), reason.c_str(), "text", {}, "maxlength=\"300\"") +
                     "<button type=\"submit\" name=\"decision\" value=\"accept\">" + say("review.accept") +
                     "</button> <button type=\"submit\" name=\"decision\" value=\"reject\">" +
                     say("review.reject") + "</button>") +
            "</td></tr>";
    }
    body += "</table>";
    return layout(say("review.title"), body, v.language);
}

std::string render(const CsvFile& v) { return v.body; }

std::string csvCell(std::string_view text) {
    std::string cell(text);
    // A leading apostrophe keeps a formula-like text as text in every spreadsheet.
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        cell.insert(cell.begin(), '\'');
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char ch : cell) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

std::string standingsCsv(const std::vector<Standing>& standings,
                         const std::vector<std::pair<std::int64_t, std::string>>& classOfPlayer) {
    std::string csv = "\xEF\xBB\xBF";
    csv += "place,player,score,time (UTC),verified,registration,class\r\n";
    for (const Standing& s : standings) {
        std::string cls;
        for (const auto& [user, name] : classOfPlayer)
            if (user == s.userId) cls = name;
        csv += std::to_string(s.entry.place) + "," + csvCell(s.entry.email) + "," +
               std::to_string(s.entry.score) + "," + dateText(s.entry.at) + "," +
               (s.entry.verified ? "yes" : "no") + "," + std::to_string(s.entry.registrationId) + "," +
               csvCell(cls) + "\r\n";
    }
    return csv;
}

}  // namespace server::pages
