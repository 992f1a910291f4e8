// The game's page: the canvas, the buttons beside it and the menu bar, which the engine's play.js
// fills with the game's own texts, or a note where the engine is missing.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"

namespace server::pages {

std::string render(const PlayPage& v) {
    if (!v.engineInstalled)
        return layout("Play",
                      "<p class=\"error\">The game is not installed on this server, so it cannot be "
                      "played here.</p>\n");
    return layout(
        "Play",
        "<link rel=\"stylesheet\" href=\"/engine/play.css\">\n"
        "<div id=\"play\" data-engine=\"/engine/\">\n"
        "<nav id=\"menubar\" class=\"menubar\" aria-label=\"Game\"></nav>\n"
        "<div class=\"board\">\n<div class=\"stage\"><canvas id=\"screen\" width=\"332\" "
        "height=\"440\" tabindex=\"0\" aria-label=\"The game\"></canvas>"
        "<p id=\"paused\" class=\"paused\" hidden></p>"
        "<p id=\"message\" class=\"message\" role=\"status\" hidden></p>"
        "<noscript><p class=\"message\">The game plays in the page: it needs JavaScript.</p></noscript>"
        "</div>\n<div id=\"buttons\" class=\"buttons\"></div>\n</div>\n</div>\n"
        "<script src=\"/engine/engine.js\"></script>\n<script src=\"/engine/play.js\"></script>\n");
}

}  // namespace server::pages
