// The game's page: the canvas, the buttons beside it and the menu bar, which the engine's play.js
// fills with the game's own texts, or a note where the engine is missing.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"

namespace server::pages {

std::string render(const PlayPage& v) {
    const Language l = v.language;
    if (!v.engineInstalled)
        return layout(say(l, "play.title"), "<p class=\"error\">" + say(l, "play.notInstalled") + "</p>\n",
                      l);
    // What play.js says of its own, in the page's language: the game's texts come from the engine.
    std::string texts;
    for (const auto& [name, key] :
         {std::pair{"engine-stopped", "play.engineStopped"}, std::pair{"no-engine", "play.noEngine"},
          std::pair{"cannot-start", "play.cannotStart"}})
        texts += std::string(" data-say-") + name + "=\"" + say(l, key) + "\"";
    return layout(
        say(l, "play.title"),
        "<link rel=\"stylesheet\" href=\"/engine/play.css\">\n"
        "<div id=\"play\" data-engine=\"/engine/\"" +
            texts +
            ">\n"
            "<nav id=\"menubar\" class=\"menubar\" aria-label=\"" +
            say(l, "play.menu") +
            "\"></nav>\n"
            "<div class=\"board\">\n<div class=\"stage\"><canvas id=\"screen\" width=\"332\" "
            "height=\"440\" tabindex=\"0\" aria-label=\"" +
            say(l, "play.canvas") +
            "\"></canvas>"
            "<p id=\"paused\" class=\"paused\" hidden></p>"
            "<p id=\"message\" class=\"message\" role=\"status\" hidden></p>"
            "<noscript><p class=\"message\">" +
            say(l, "play.needsScript") +
            "</p></noscript>"
            "</div>\n<div id=\"buttons\" class=\"buttons\"></div>\n</div>\n</div>\n"
            "<script src=\"/engine/engine.js\"></script>\n<script src=\"/engine/play.js\"></script>\n",
        l);
}

}  // namespace server::pages
