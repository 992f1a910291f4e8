// The watch page: the canvas and its controls, which the engine's watch.js brings to life, or a
// note where the viewer or the recording is missing. Every shown value is escaped or a number.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

std::string render(const WatchPage& v) {
    const std::string name = escapeHtml(publicName(v.email));
    const std::string score = std::to_string(v.score);
    std::string body = "<p>" + score + " points by " + name + ", " + dateText(v.at) +
                       (v.verified ? ", verified &#10003;" : ", not verified") +
                       ". <a href=\"/\">Back to the list</a></p>\n";
    if (!v.engineInstalled)
        return layout("Watch a game",
                      body +
                          "<p class=\"error\">The game viewer is not installed on this server, so this "
                          "game cannot be shown here.</p>\n");
    body +=
        "<link rel=\"stylesheet\" href=\"/engine/watch.css\">\n<div id=\"watch\" data-recording=\"/watch/" +
        std::to_string(v.registrationId) + "/recording\" data-score=\"" + score +
        "\" data-engine=\"/engine/\">\n"
        "<div class=\"stage\"><canvas id=\"screen\" width=\"332\" height=\"440\"></canvas>"
        "<p id=\"message\" class=\"message\" role=\"status\" hidden></p>"
        "<noscript><p class=\"message error\">The game plays in the page: it needs JavaScript.</p></noscript>"
        "</div>\n<aside class=\"panel\">\n<dl class=\"figures\"><dt>Score</dt><dd id=\"score\">0</dd>"
        "<dt>Level</dt><dd id=\"level\">1</dd><dt>Tick</dt><dd id=\"tick\">0</dd><dt>Listed score</dt><dd>" +
        score +
        "</dd></dl>\n<div class=\"controls\">\n<button id=\"play\" type=\"button\" disabled>Play</button>\n"
        "<fieldset class=\"speed\"><legend>Speed</legend>";
    for (const char* speed : {"1", "2", "4", "8"})
        body += std::string("<label><input type=\"radio\" name=\"speed\" value=\"") + speed + "\"" +
                (speed[0] == '1' ? " checked" : "") + " disabled> " + speed + "x</label>";
    body +=
        "</fieldset>\n<label>Jump to <select id=\"jump\" disabled><option>Level 1</option></select></label>\n"
        "<label class=\"check\"><input type=\"checkbox\" id=\"sound\" disabled> Sound</label>\n"
        "</div>\n</aside>\n</div>\n"
        "<script src=\"/engine/engine.js\"></script>\n<script src=\"/engine/watch.js\"></script>\n";
    return layout("Watch " + name + "'s " + score, body);
}

std::string render(const NoRecording&) {
    return layout("Watch a game",
                  "<p class=\"error\">No recording is kept for this game. A game can be watched "
                  "once the game has sent its recording with the score.</p><p><a href=\"/\">Back to "
                  "the list</a></p>\n");
}

}  // namespace server::pages
