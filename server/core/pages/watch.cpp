// The watch page: the canvas and its controls, which the engine's watch.js brings to life, or a
// note where the viewer or the recording is missing. Every shown value is escaped or a number.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

// What watch.js shows as it plays, in the page's language: data-say-NAME on its root.
std::string scriptTexts(Language l) {
    // Each pair is an attribute's ending and the key of its text. The table holds keys, not texts,
    // so one static copy serves both languages. The endings must match what watch.js looks for:
    // "engine-stopped" becomes data-say-engine-stopped.
    static const std::pair<const char*, const char*> texts[] = {
        {"play", "watch.play"},
        {"pause", "watch.pause"},
        {"level", "watch.level"},
        {"stopped", "watch.stopped"},
        {"same", "watch.same"},
        {"differs", "watch.differs"},
        {"engine-stopped", "watch.engineStopped"},
        {"no-replay", "watch.noReplay"},
        {"unreachable", "watch.unreachable"},
        {"gone", "watch.gone"},
        {"http-error", "watch.httpError"},
        {"no-engine", "watch.noEngine"},
        {"cannot-play", "watch.cannotPlay"},
        {"not-started", "watch.notStarted"},
    };
    std::string html;
    // Every attribute starts with a space, so the result can follow the closing quote of the
    // attribute before it.
    for (const auto& [name, key] : texts)
        html += std::string(" data-say-") + name + "=\"" + say(l, key) + "\"";
    return html;
}

}  // namespace

// Writes the line about the game first, which stands with or without the engine, and then the
// player's markup. The controls start disabled and the figures at their opening values, for the
// script to take over.
std::string render(const WatchPage& v) {
    const Language l = v.language;
    // Shortened first and escaped after, so the cut cannot fall inside an entity. sayWith() does
    // not escape it again, here or in the title.
    const std::string name = escapeHtml(publicName(v.email));
    const std::string score = std::to_string(v.score);
    // The order is score, name, time, and the text's "{}" must follow it in each language; the
    // title below takes the name first.
    std::string body = "<p>" + sayWith(l, "watch.by", {score, name, dateText(v.at)}) +
                       (v.verified ? say(l, "watch.verified") + " &#10003;" : say(l, "watch.notVerified")) +
                       ". <a href=\"/\">" + say(l, "watch.back") + "</a></p>\n";
    // Leaves before any /engine/ address is written, so the page asks for no files that are not
    // there.
    if (!v.engineInstalled)
        return layout(say(l, "watch.title"),
                      body + "<p class=\"error\">" + say(l, "watch.noViewer") + "</p>\n", l);
    // Registration 57 gives data-recording="/watch/57/recording". The registered score appears
    // both in data-score and as the listed figure, beside the running score that starts at 0.
    body +=
        "<link rel=\"stylesheet\" href=\"/engine/watch.css\">\n<div id=\"watch\" data-recording=\"/watch/" +
        std::to_string(v.registrationId) + "/recording\" data-score=\"" + score +
        "\" data-engine=\"/engine/\"" + scriptTexts(l) +
        ">\n"
        "<div class=\"stage\"><canvas id=\"screen\" width=\"332\" height=\"440\"></canvas>"
        "<p id=\"message\" class=\"message\" role=\"status\" hidden></p>"
        "<noscript><p class=\"message error\">" +
        say(l, "watch.needsScript") +
        "</p></noscript></div>\n<aside class=\"panel\">\n<dl class=\"figures\"><dt>" + say(l, "table.score") +
        "</dt><dd id=\"score\">0</dd><dt>" + say(l, "watch.level") + "</dt><dd id=\"level\">1</dd><dt>" +
        say(l, "watch.tick") + "</dt><dd id=\"tick\">0</dd><dt>" + say(l, "watch.listed") + "</dt><dd>" +
        score + "</dd></dl>\n<div class=\"controls\">\n<button id=\"play\" type=\"button\" disabled>" +
        say(l, "watch.play") + "</button>\n<fieldset class=\"speed\"><legend>" + say(l, "watch.speed") +
        "</legend>";
    // Only the first character decides which speed is preselected, so a further value starting
    // with 1, such as "16", would be marked checked too.
    for (const char* speed : {"1", "2", "4", "8"})
        body += std::string("<label><input type=\"radio\" name=\"speed\" value=\"") + speed + "\"" +
                (speed[0] == '1' ? " checked" : "") + " disabled> " + speed + "x</label>";
    // The list of levels starts with level 1 alone, like the figure above. The scripts come last
    // and in this order: plain script tags run as they are met, so the elements exist by then and
    // engine.js has run before watch.js.
    body += "</fieldset>\n<label>" + say(l, "watch.jump") + " <select id=\"jump\" disabled><option>" +
            say(l, "watch.level") +
            " 1</option></select></label>\n"
            "<label class=\"check\"><input type=\"checkbox\" id=\"sound\" disabled> " +
            say(l, "watch.sound") +
            "</label>\n"
            "</div>\n</aside>\n</div>\n"
            "<script src=\"/engine/engine.js\"></script>\n<script src=\"/engine/watch.js\"></script>\n";
    return layout(sayWith(l, "watch.of", {name, score}), body, l);
}

std::string render(const NoRecording& v) {
    return layout(say(v.language, "watch.title"),
                  "<p class=\"error\">" + say(v.language, "watch.noRecording") + "</p><p><a href=\"/\">" +
                      say(v.language, "watch.back") + "</a></p>\n",
                  v.language);
}

}  // namespace server::pages
