// The watch page's markup, every shown value escaped, and the engine's files by a fixed list of names.
#include "server/core/watch_page.h"

#include <array>
#include <fstream>
#include <iterator>

#include "server/core/pages.h"

namespace server::watch {

namespace {

struct EngineFile {
    std::string_view name, type;
};

// Everything the page may load; the song comes only when the visitor turns the sound on.
constexpr std::array<EngineFile, 6> engineFiles{{{"engine.js", "text/javascript; charset=utf-8"},
                                                 {"engine.wasm", "application/wasm"},
                                                 {"watch.js", "text/javascript; charset=utf-8"},
                                                 {"watch.css", "text/css; charset=utf-8"},
                                                 {"song.ogg", "audio/ogg"},
                                                 {"song.json", "application/json"}}};

// Binary mode keeps the wasm and ogg bytes as they are on platforms that translate line ends. A
// file that cannot be opened gives nullopt, while an empty one gives an empty string.
std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

// The name is escaped here, so the result is already HTML; escaping it a second time would show
// the entities as text.
std::string title(const ListedGame& game) {
    return "Watch " + escapeHtml(pages::publicName(game.email)) + "'s " + std::to_string(game.score);
}

std::string body(const ListedGame& game, bool engineInstalled) {
    const std::string id = std::to_string(game.registrationId);
    const std::string score = std::to_string(game.score);
    std::string html = "<p>" + score + " points by " + escapeHtml(pages::publicName(game.email)) + ", " +
                       pages::dateText(game.at) + (game.verified ? ", verified &#10003;" : ", not verified") +
                       ". <a href=\"/scores\">Back to the list</a></p>\n";
    // Returning before the stage and the script tags keeps the page from asking for files that are
    // not there.
    if (!engineInstalled)
        return html +
               "<p class=\"error\">The game viewer is not installed on this server, so this game cannot be "
               "shown here.</p>\n";
    // The page hands its data to the script through attributes: registration 42 gives
    // /watch/42/recording. The controls start disabled, and the running score starts at 0 beside
    // the listed one, which is fixed text.
    html +=
        "<link rel=\"stylesheet\" href=\"/engine/watch.css\">\n<div id=\"watch\" data-recording=\"/watch/" +
        id + "/recording\" data-score=\"" + score +
        "\" data-engine=\"/engine/\">\n"
        "<div class=\"stage\"><canvas id=\"screen\" width=\"332\" height=\"440\"></canvas>"
        "<p id=\"message\" class=\"message\" role=\"status\" hidden></p>"
        "<noscript><p class=\"message error\">The game plays in the page: it needs JavaScript.</p></noscript>"
        "</div>\n<aside class=\"panel\">\n<dl class=\"figures\"><dt>Score</dt><dd id=\"score\">0</dd>"
        "<dt>Level</dt><dd id=\"level\">1</dd><dt>Tick</dt><dd id=\"tick\">0</dd>"
        "<dt>Listed score</dt><dd>" +
        score +
        "</dd></dl>\n<div class=\"controls\">\n<button id=\"play\" type=\"button\" disabled>Play</button>\n"
        "<fieldset class=\"speed\"><legend>Speed</legend>";
    // The default speed is picked by its first character alone, so a new speed such as 16 would be
    // marked as checked too.
    for (const char* speed : {"1", "2", "4", "8"})
        html += std::string("<label><input type=\"radio\" name=\"speed\" value=\"") + speed + "\"" +
                (speed[0] == '1' ? " checked" : "") + " disabled> " + speed + "x</label>";
    // Plain script tags run in document order, so engine.js has run before watch.js starts, and
    // the elements above already exist by then.
    html +=
        "</fieldset>\n<label>Jump to <select id=\"jump\" disabled><option>Level 1</option></select></label>\n"
        "<label class=\"check\"><input type=\"checkbox\" id=\"sound\" disabled> Sound</label>\n"
        "</div>\n</aside>\n</div>\n"
        "<script src=\"/engine/engine.js\"></script>\n<script src=\"/engine/watch.js\"></script>\n";
    return html;
}

// The files are opened anew on each call, so an engine added or removed while the server runs is
// noticed. The two song files are not required: without them the page still counts as installed.
bool EngineFiles::installed() const {
    for (std::string_view name : {"engine.js", "engine.wasm", "watch.js", "watch.css"})
        if (!std::ifstream(directory_ + "/" + std::string(name))) return false;
    return true;
}

// The name must equal a list entry before a path is built from it, so a name like ../x ends in
// nullopt without touching the disk. A listed file that cannot be read gives nullopt as well.
std::optional<WebResponse> EngineFiles::file(std::string_view name) const {
    for (const EngineFile& f : engineFiles) {
        if (f.name != name) continue;
        auto bytes = readWhole(directory_ + "/" + std::string(name));
        if (!bytes) return std::nullopt;
        WebResponse r;
        r.contentType = std::string(f.type);
        r.body = std::move(*bytes);
        // Browsers and shared caches may keep the file for an hour, so a replaced engine can reach
        // visitors that much later.
        r.headers.emplace_back("Cache-Control", "public, max-age=3600");
        return r;
    }
    return std::nullopt;
}

}  // namespace server::watch
