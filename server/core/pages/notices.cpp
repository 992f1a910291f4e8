// The short pages: errors, redirects, the version, the library and the send-game answers.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

std::string en(const char* key) { return escapeHtml(siteText(Language::english, key)); }

}  // namespace

std::string render(const SendGamePage& v) {
    using Outcome = SendGamePage::Outcome;
    if (v.outcome == Outcome::badAddresses)
        return layout(
            "Send the game",
            "<p class=\"error\">Please give two e-mail addresses, yours and your friend's, in the game.</p>");
    const std::string to = escapeHtml(v.to);
    if (v.outcome == Outcome::sentToday)
        return layout(en("send.title"),
                      "<p class=\"error\"><b>" + to + "</b> " + en("send.sentToday") + "</p>");
    if (v.outcome == Outcome::optedOut)
        return layout(en("send.title"),
                      "<p class=\"error\"><b>" + to + "</b> " + en("send.optedOut") + "</p>");
    const std::string told = v.outcome == Outcome::mailed ? "We mailed <b>" + to + "</b> about the game."
                             : v.outcome == Outcome::notMailed
                                 ? "We could not mail <b>" + to + "</b> just now; your request is kept."
                                 : "Your request for <b>" + to + "</b> is kept.";
    return layout("Send the game", "<p class=\"note\">Thank you! " + told + "</p>");
}

std::string render(const OptOutPage& v) {
    // Whoever follows the link may read either language, and no choice of theirs is known: both.
    auto both = [](const char* key, const char* cls) {
        const std::string open = std::string("<p") + (*cls ? " class=\"" + std::string(cls) + "\"" : "");
        return open + ">" + escapeHtml(siteText(Language::english, key)) + "</p>" + open + " lang=\"sv\">" +
               escapeHtml(siteText(Language::swedish, key)) + "</p>";
    };
    const std::string title = en("optout.title");
    using Shows = OptOutPage::Shows;
    switch (v.shows) {
    case Shows::ask:
        return layout(
            title, both("optout.ask", "") + "<form method=\"post\" action=\"/optout\">" +
                       hidden(v.csrf, "csrf") + hidden(v.code, "code") + "<button type=\"submit\">" + title +
                       " / " + escapeHtml(siteText(Language::swedish, "optout.title")) + "</button></form>");
    case Shows::unknownLink: return layout(title, both("optout.unknown", "error"));
    case Shows::done: return layout(title, both("optout.done", "note"));
    }
    return {};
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
