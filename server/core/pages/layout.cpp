// The page layout and the pieces every page shares.
#include "server/core/pages/layout.h"

#include <ctime>

#include "protocol/game_id.h"
#include "server/core/web.h"

namespace server::pages {

std::string layout(std::string_view title, std::string_view body) {
    std::string html;
    html.reserve(body.size() + 600);
    html +=
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>";
    html += title;
    html +=
        " - Kelvara Energy Saver</title><link rel=\"stylesheet\" href=\"/style.css\"></head>\n<body>"
        "<header><a class=\"brand\" href=\"/\"><span class=\"bulb\"></span>Kelvara Energy Saver</a>"
        "<nav><a href=\"/\">High scores</a> <a href=\"/user/default.asp?gameid=";
    html += std::to_string(protocol::gameId);
    html += "\">My page</a> <a href=\"/signup\">Sign up</a></nav></header>\n<main><h1>";
    html += title;
    html += "</h1>\n";
    html += body;
    html += "</main>\n<footer>O-VISTA &middot; Kelvara</footer></body></html>\n";
    return html;
}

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
)";
}

std::string publicName(std::string_view email) {
    std::size_t at = email.find('@');
    if (at == std::string_view::npos) return std::string(email.substr(0, 3)) + "\xE2\x80\xA6";
    std::string name(email.substr(0, at + 1));
    if (at + 1 < email.size()) name.push_back(email[at + 1]);
    return name + "\xE2\x80\xA6";
}

std::string dateText(Millis at) {
    std::time_t t = static_cast<std::time_t>(at / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

std::string scoreTable(const std::vector<ListEntry>& entries, std::int64_t highlightPlace,
                       const std::vector<std::string>& unverifiedWhy) {
    std::string html =
        "<table><tr><th>Place</th><th>Player</th><th>Score</th><th>When</th><th>Verified</th></tr>\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ListEntry& e = entries[i];
        const std::string why = i < unverifiedWhy.size() ? unverifiedWhy[i] : std::string();
        html += e.place == highlightPlace ? "<tr class=\"me\">" : "<tr>";
        html += "<td class=\"n\">" + std::to_string(e.place) + "</td><td>" + escapeHtml(publicName(e.email)) +
                "</td><td class=\"n\">" + std::to_string(e.score) + "</td><td>" + dateText(e.at) +
                "</td><td>" +
                (e.verified    ? std::string("&#10003;")
                 : why.empty() ? std::string()
                               : "<span class=\"unverified\">" + escapeHtml(why) + "</span>") +
                "</td></tr>\n";
    }
    html += "</table>\n";
    return html;
}

std::string hidden(const std::string& value, const std::string& name) {
    return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + escapeHtml(value) + "\">";
}

std::string field(const char* label, const char* name, const char* type, const std::string& value,
                  const char* extra) {
    return std::string("<label for=\"") + name + "\">" + label + "</label><input id=\"" + name +
           "\" name=\"" + name + "\" type=\"" + type + "\" value=\"" + escapeHtml(value) + "\" " + extra +
           ">";
}

}  // namespace server::pages
