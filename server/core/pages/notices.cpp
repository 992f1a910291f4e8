// The short pages: errors, redirects, the version, the library and the send-game answers.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

std::string render(const SendGamePage& v) {
    using Outcome = SendGamePage::Outcome;
    if (v.outcome == Outcome::badAddresses)
        return layout(
            "Send the game",
            "<p class=\"error\">Please give two e-mail addresses, yours and your friend's, in the game.</p>");
    const std::string to = escapeHtml(v.to);
    const std::string told = v.outcome == Outcome::mailed ? "We mailed <b>" + to + "</b> about the game."
                             : v.outcome == Outcome::notMailed
                                 ? "We could not mail <b>" + to + "</b> just now; your request is kept."
                                 : "Your request for <b>" + to + "</b> is kept.";
    return layout("Send the game", "<p class=\"note\">Thank you! " + told + "</p>");
}

std::string render(const VersionPage& v) {
    std::string body =
        "<p>The current version of Kelvara Energy Saver is <b>" + std::to_string(v.current) + "</b>.";
    if (v.newerOut)
        body +=
            " A newer game than yours is out: get it where you got this one, then register your scores with "
            "it.";
    body += "</p>";
    return layout("Game version", body);
}

std::string render(const LibraryPage&) {
    return layout("Going online on Linux",
                  "<p>The game registers scores through the system's libcurl library "
                  "(<code>libcurl.so.4</code>). On Debian and Ubuntu it comes with the package "
                  "<code>libcurl4</code>:</p><pre>sudo apt install libcurl4</pre>"
                  "<p>Start the game again afterwards and register your score.</p>");
}

std::string render(const NotFound& v) {
    auto say = [&v](const char* key) { return escapeHtml(siteText(v.language, key)); };
    return layout(say("notFound.title"),
                  "<p>" + say("notFound.text") + " <a href=\"/\">" + say("notFound.link") + "</a>.</p>",
                  v.language);
}

std::string render(const TooMany& v) {
    auto say = [&v](const char* key) { return escapeHtml(siteText(v.language, key)); };
    return layout(say("tooMany.title"), "<p class=\"error\">" + say("tooMany.text") + "</p>", v.language);
}

std::string render(const BadRequest& v) {
    return layout("Bad request", "<p class=\"error\">" + escapeHtml(v.why) + "</p>");
}

std::string render(const Moved& v) {
    return layout("Moved", "<p>On to <a href=\"" + escapeHtml(v.location) + "\">the page</a>.</p>");
}

std::string render(const Stylesheet&) { return stylesheet(); }

}  // namespace server::pages
