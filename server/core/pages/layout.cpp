// The page layout and the pieces every page shares.
#include "server/core/pages/layout.h"

#include <ctime>

#include "protocol/game_id.h"
#include "server/core/web.h"

namespace server::pages {

// Title and body are pasted as markup, the title twice: in the head and as the page's heading.
// Callers must have escaped any stored text in them.
std::string layout(std::string_view title, std::string_view body, Language language) {
    auto say = [language](const char* key) { return escapeHtml(siteText(language, key)); };
    const bool swedish = language == Language::swedish;
    std::string html;
    // The 700 leaves room for the frame around the body, to spare copying while the string grows.
    // It is no limit: a longer page simply allocates again.
    html.reserve(body.size() + 700);
    html += std::string("<!DOCTYPE html>\n<html lang=\"") + languageCode(language) +
            "\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>";
    html += title;
    html +=
        " - Kelvara Energy Saver</title><link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body>"
        "<header><a class=\"brand\" href=\"/\"><span class=\"bulb\"></span>Kelvara Energy Saver</a>"
        "<nav><a href=\"/\">" +
        say("nav.scores") + "</a> <a href=\"/play\">" + say("nav.play") +
        "</a> <a href=\"/user/default.asp?gameid=";
    // The number comes from the protocol's constant, so this link follows it if it changes.
    html += std::to_string(protocol::gameId);
    // The switch keeps the page (a query alone) and is remembered in a cookie.
    html += "\">" + say("nav.mine") + "</a> <a href=\"/signup\">" + say("nav.signup") +
            "</a> <a href=\"?lang=" + (swedish ? "en\" lang=\"en\">" : "sv\" lang=\"sv\">") +
            say("nav.switch") + "</a></nav></header>\n<main><h1>";
    html += title;
    html += "</h1>\n";
    html += body;
    html += "</main>\n<footer>O-VISTA &middot; Kelvara</footer></body></html>\n";
    return html;
}

// The class names are shared with the code that writes the pages: fold, n and me come from
// FoldTable, inline from the desk's forms. On screens up to 600px wide a folding table hides its
// header row and stacks its cells, and each cell shows the data-label that FoldTable::row gave it.
// Without that attribute the stacked values would have no names.
std::string stylesheet() {
    // The game's palette: night-blue house, lit-window yellow, switch-off red.
    return R"(body{margin:0;background:#0b0b3b;color:#f2f2f2;font:16px/1.45 "DejaVu Sans Mono",monospace}
header{display:flex;flex-wrap:wrap;align-items:center;justify-content:space-between;gap:8px;
background:#1c1c6b;border-bottom:4px solid #ffd200;padding:10px 18px}
header a{color:#ffd200;text-decoration:none;margin-left:14px}
a.brand{font-weight:bold;font-size:20px;margin:0;display:flex;align-items:center}
.bulb{display:inline-block;width:18px;height:22px;margin-right:10px;background:#ffd200;
border-radius:50% 50% 30% 30%;box-shadow:0 0 12px #ffd200}
main{max-width:760px;margin:24px auto;padding:0 16px}
h1{color:#ffd200;font-size:26px;letter-spacing:1px;text-shadow:3px 3px 0 #c0392b}
a{color:#7fd0ff}
table{width:100%;border-collapse:collapse;background:#14145a;border:3px solid #ffd200}
th{background:#ffd200;color:#0b0b3b;text-align:left;padding:6px 10px}
td{padding:6px 10px;border-top:1px solid #2c2c86}
tr:nth-child(even) td{background:#191968}
tr.me td{background:#6b1c1c;color:#fff}
td.n{text-align:right}
.unverified{color:#ffb3b3;font-size:90%}
form{background:#14145a;border:3px solid #ffd200;padding:16px;max-width:420px}
form.inline{background:none;border:0;padding:0}
label{display:block;margin:10px 0 4px;color:#ffd200}
input{width:100%;box-sizing:border-box;padding:7px;font:inherit;background:#f2f2f2;color:#0b0b3b;border:2px solid #000}
button{margin-top:14px;padding:8px 18px;font:inherit;font-weight:bold;background:#c0392b;color:#fff;
border:2px solid #ffd200;cursor:pointer}
.note{background:#1c1c6b;border-left:6px solid #ffd200;padding:10px 14px}
.error{background:#6b1c1c;border-left:6px solid #ff6b5b;padding:10px 14px}
footer{text-align:center;color:#8888c8;font-size:13px;margin:30px 0}
select,textarea{width:100%;box-sizing:border-box;padding:7px;font:inherit;background:#f2f2f2;color:#0b0b3b;
border:2px solid #000}
label.check{display:flex;gap:8px;align-items:center}
label.check input,form.inline input{width:auto}
form.inline label{display:inline;margin:0 6px 0 0}
.rules{background:#14145a;border:3px solid #ffd200;padding:10px 14px}
@media (max-width:600px){table.fold,table.fold tbody,table.fold tr,table.fold td{display:block}
table.fold tr:first-child{display:none}table.fold tr{border-top:3px solid #ffd200}table.fold td{border:0}
table.fold td.n{text-align:left}table.fold td{overflow-wrap:anywhere}
table.fold td[data-label]::before{content:attr(data-label) ": ";color:#ffd200}}
)";
}

// Shortens an address for public lists: all up to the first @ and one character after it, so
// user@mail becomes user@m and an ellipsis. Without an @ the first three bytes are kept, "robert"
// giving "rob" and the ellipsis. Nothing after the @ is no error; the ellipsis then follows it
// directly.
std::string publicName(std::string_view email) {
    std::size_t at = email.find('@');
    if (at == std::string_view::npos) return std::string(email.substr(0, 3)) + "\xE2\x80\xA6";
    std::string name(email.substr(0, at + 1));
    if (at + 1 < email.size()) name.push_back(email[at + 1]);
    return name + "\xE2\x80\xA6";
}

std::string dateText(Millis at) {
    // Milliseconds are dropped by the division and seconds by the format: 90,500 becomes 90 s,
    // shown as 00:01.
    std::time_t t = static_cast<std::time_t>(at / 1000);
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would use a buffer shared between threads.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

namespace {

// Why a score of a list with every score is not verified, as the player's own page says it.
std::string notVerified(Language language, const std::string& verdict, bool toReview) {
    // An empty verdict means there is no recording to judge. Otherwise toReview chooses the
    // lead-in, and the stored verdict follows in the page's language.
    const std::string why = verdict.empty()
                                ? siteText(language, "mine.noRecording")
                                : siteText(language, toReview ? "review.mark" : "mine.notVerified") + " " +
                                      storedText(language, verdict);
    // The parts above are raw texts, so escaping once here covers the whole sentence.
    return "<span class=\"unverified\">" + escapeHtml(why) + "</span>";
}

}  // namespace

// unverifiedWhy runs parallel to entries, one reason at the same index. If it is shorter or empty,
// the unverified rows beyond its end get a blank cell, which is how lists without reasons look.
// highlightPlace is compared with each entry's place, so tied rows are all marked; callers pass 0
// for no highlight.
std::string scoreTable(const std::vector<ListEntry>& entries, std::int64_t highlightPlace, Language language,
                       const std::vector<std::string>& unverifiedWhy) {
    const std::string watch = say(language, "table.watch");
    FoldTable table({say(language, "table.place"), say(language, "table.player"),
                     say(language, "table.score"), say(language, "table.when"),
                     say(language, "table.verified"), say(language, "table.game")});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ListEntry& e = entries[i];
        table.row(
            {{std::to_string(e.place), true},
             {escapeHtml(publicName(e.email))},
             {std::to_string(e.score), true},
             {dateText(e.at)},
             {e.verified                 ? std::string("&#10003;")
              : i < unverifiedWhy.size() ? notVerified(language, unverifiedWhy[i], e.toReview)
                                         : std::string()},
             {e.hasRecording ? "<a href=\"/watch/" + std::to_string(e.registrationId) + "\">" + watch + "</a>"
                             : ""}},
            e.place == highlightPlace);
    }
    return table.html();
}

// The loop must read headers_, because the parameter has been moved from by then. The headers are
// kept after the first row is written since row repeats them as labels; they land in an attribute
// there, so they have to be escaped already.
FoldTable::FoldTable(std::vector<std::string> headers) : headers_(std::move(headers)) {
    html_ = "<table class=\"fold\"><tr>";
    for (const std::string& h : headers_) html_ += "<th>" + h + "</th>";
    html_ += "</tr>\n";
}

void FoldTable::row(const std::vector<Cell>& cells, bool highlighted) {
    html_ += highlighted ? "<tr class=\"me\">" : "<tr>";
    // Cells are matched to headers by position. A cell beyond the last header is still written,
    // with an empty label. Its html is pasted unchanged, so the caller escapes it.
    for (std::size_t i = 0; i < cells.size(); ++i)
        html_ += std::string("<td") + (cells[i].number ? " class=\"n\"" : "") + " data-label=\"" +
                 (i < headers_.size() ? headers_[i] : std::string()) + "\">" + cells[i].html + "</td>";
    html_ += "</tr>\n";
}

// The prefix must end where "page=" can follow, after a question mark or an ampersand. On page 1
// of 3 there is just the link to page 2, on page 3 just the one to page 2, and in between both.
std::string pager(const std::string& prefix, std::int64_t page, std::int64_t pages, Language language) {
    if (pages <= 1) return {};
    std::string html = "<p>";
    if (page > 1)
        html += "<a href=\"" + prefix + "page=" + std::to_string(page - 1) + "\">&larr; " +
                say(language, "pager.higher") + "</a> ";
    html += sayWith(language, "pager.page", {std::to_string(page), std::to_string(pages)});
    if (page < pages)
        html += " <a href=\"" + prefix + "page=" + std::to_string(page + 1) + "\">" +
                say(language, "pager.lower") + " &rarr;</a>";
    return html + "</p>";
}

std::string say(Language language, std::string_view key) { return escapeHtml(siteText(language, key)); }

// Pieces replace the pairs of braces in order: "Page {} of {}" with 2 and 5 gives "Page 2 of 5".
// The text is escaped before the pieces go in, so they stay markup and callers escape any data in
// them. Every translation must keep the pieces in the same order.
std::string sayWith(Language language, std::string_view key, std::initializer_list<std::string> html) {
    const std::string text = say(language, key);
    std::string out;
    auto next = html.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Once the pieces run out, further braces stay in the text as written; spare pieces are
        // dropped. The extra step of i skips the closing brace. Pieces are added to out and not to
        // text, so braces inside a piece are not replaced.
        if (text.compare(i, 2, "{}") == 0 && next != html.end()) {
            out += *next++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value comes first and the name second. Both are strings, so swapped arguments would compile
// and send the wrong field. The value is escaped, the name is not.
std::string hidden(const std::string& value, const std::string& name) {
    return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + escapeHtml(value) + "\">";
}

// Only the value is escaped; the other arguments become markup as they stand, which lets extra
// carry whole attributes such as required. The name is also the id that the label points to, so
// two fields on one page must not share it.
std::string field(const char* label, const char* name, const char* type, const std::string& value,
                  const char* extra) {
    return std::string("<label for=\"") + name + "\">" + label + "</label><input id=\"" + name +
           "\" name=\"" + name + "\" type=\"" + type + "\" value=\"" + escapeHtml(value) + "\" " + extra +
           ">";
}

}  // namespace server::pages
