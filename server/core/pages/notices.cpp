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
    if (v.outcome == Outcome::sentToday)
        return layout("Send the game", "<p class=\"error\"><b>" + to +
                                           "</b> has had a mail about the game today already. Please try "
                                           "again tomorrow.</p>");
    if (v.outcome == Outcome::optedOut)
        return layout("Send the game",
                      "<p class=\"error\"><b>" + to + "</b> has asked for no mails about the game.</p>");
    const std::string told = v.outcome == Outcome::mailed ? "We mailed <b>" + to + "</b> about the game."
                             : v.outcome == Outcome::notMailed
                                 ? "We could not mail <b>" + to + "</b> just now; your request is kept."
                                 : "Your request for <b>" + to + "</b> is kept.";
    return layout("Send the game", "<p class=\"note\">Thank you! " + told + "</p>");
}

std::string render(const OptOutPage& v) {
    using Shows = OptOutPage::Shows;
    switch (v.shows) {
    case Shows::ask:
        return layout("No more mails",
                      "<p>Someone who plays Kelvara Energy Saver sent you a mail about the game. Press the "
                      "button and this address gets no such mail again.</p><p lang=\"sv\">N&aring;gon som "
                      "spelar Kelvara Energy Saver skickade dig ett brev om spelet. Tryck p&aring; knappen, "
                      "s&aring; f&aring;r adressen aldrig mer ett s&aring;dant brev.</p>"
                      "<form method=\"post\" action=\"/optout\">" +
                          hidden(v.csrf, "csrf") + hidden(v.code, "code") +
                          "<button type=\"submit\">No more mails / Inga fler brev</button></form>");
    case Shows::unknownLink:
        return layout("No more mails", "<p class=\"error\">That link is not one of ours.</p>");
    case Shows::done:
        return layout("No more mails",
                      "<p class=\"note\">Done: this address gets no more mails about the game.</p><p "
                      "class=\"note\" lang=\"sv\">Klart: adressen f&aring;r inga fler brev om spelet.</p>");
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

std::string render(const NotFound&) {
    return layout("Not found", "<p>There is no such page. <a href=\"/\">The high scores</a>.</p>");
}

std::string render(const TooMany&) {
    return layout("Slow down", "<p class=\"error\">Too many attempts. Please try again later.</p>");
}

std::string render(const BadRequest& v) {
    return layout("Bad request", "<p class=\"error\">" + escapeHtml(v.why) + "</p>");
}

std::string render(const Moved& v) {
    return layout("Moved", "<p>On to <a href=\"" + escapeHtml(v.location) + "\">the page</a>.</p>");
}

std::string render(const Stylesheet&) { return stylesheet(); }

}  // namespace server::pages
