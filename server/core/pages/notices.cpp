// The short pages: errors, redirects, the version, the library and the send-game answers.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

// Turns small view structs into finished HTML strings, mostly one paragraph per page, with the
// wording looked up by key in the view's language. layout() takes title and body as HTML, so texts
// come through say(), which escapes them, while the friend's address and the redirect's target go
// through escapeHtml() before they are joined in. The opt-out page differs by showing both
// languages, and the stylesheet by returning without layout(). The send-game answer below tests
// its outcomes in turn, bad addresses first, so that page never repeats what was typed.
std::string render(const SendGamePage& v) {
    using Outcome = SendGamePage::Outcome;
    const Language l = v.language;
    if (v.outcome == Outcome::badAddresses)
        return layout(say(l, "send.title"), "<p class=\"error\">" + say(l, "send.badAddresses") + "</p>", l);
    const std::string to = escapeHtml(v.to);
    if (v.outcome == Outcome::sentToday)
        return layout(say(l, "send.title"),
                      "<p class=\"error\"><b>" + to + "</b> " + say(l, "send.sentToday") + "</p>", l);
    if (v.outcome == Outcome::optedOut)
        return layout(say(l, "send.title"),
                      "<p class=\"error\"><b>" + to + "</b> " + say(l, "send.optedOut") + "</p>", l);
    // Three outcomes are left here and the last branch takes whatever is neither mailed nor
    // notMailed, so a new Outcome without its own test would be reported as kept.
    const char* told = v.outcome == Outcome::mailed      ? "send.mailed"
                       : v.outcome == Outcome::notMailed ? "send.notMailed"
                                                         : "send.kept";
    // sayWith() puts its replacements in as HTML, so the address must be escaped already, and the
    // bold tags around it survive.
    return layout(
        say(l, "send.title"),
        "<p class=\"note\">" + say(l, "send.thanks") + " " + sayWith(l, told, {"<b>" + to + "</b>"}) + "</p>",
        l);
}

std::string render(const OptOutPage& v) {
    // Whoever follows the link may read either language, and no choice of theirs is known: both.
    auto both = [](const char* key, const char* cls) {
        // The tag is left without its ">" so that the second paragraph can add lang="sv": with
        // "error" the two open as <p class="error"> and <p class="error" lang="sv">. An empty cls
        // leaves the attribute out.
        const std::string open = std::string("<p") + (*cls ? " class=\"" + std::string(cls) + "\"" : "");
        return open + ">" + say(Language::english, key) + "</p>" + open + " lang=\"sv\">" +
               say(Language::swedish, key) + "</p>";
    };
    const std::string title = say(Language::english, "optout.title");
    using Shows = OptOutPage::Shows;
    switch (v.shows) {
    case Shows::ask:
        return layout(title, both("optout.ask", "") + "<form method=\"post\" action=\"/optout\">" +
                                 hidden(v.csrf, "csrf") + hidden(v.code, "code") +
                                 "<button type=\"submit\">" + title + " / " +
                                 say(Language::swedish, "optout.title") + "</button></form>");
    case Shows::unknownLink: return layout(title, both("optout.unknown", "error"));
    case Shows::done: return layout(title, both("optout.done", "note"));
    }
    // Reached only if shows holds none of the three enumerators; the result is then an empty
    // string, not a page.
    return {};
}

std::string render(const VersionPage& v) {
    // The paragraph stays open so that the sentence about a newer version can join it; the closing
    // tag follows in either case.
    std::string body =
        "<p>" + sayWith(v.language, "version.current", {"<b>" + std::to_string(v.current) + "</b>"});
    if (v.newerOut) body += " " + say(v.language, "version.newer");
    body += "</p>";
    return layout(say(v.language, "version.title"), body, v.language);
}

std::string render(const LibraryPage& v) {
    // The replacements fill the text's "{}" in order, the library file first and the package
    // second, so the text in each language must keep that order.
    return layout(
        say(v.language, "library.title"),
        "<p>" + sayWith(v.language, "library.how", {"<code>libcurl.so.4</code>", "<code>libcurl4</code>"}) +
            "</p><pre>sudo apt install libcurl4</pre><p>" + say(v.language, "library.again") + "</p>",
        v.language);
}

std::string render(const NotFound& v) {
    return layout(say(v.language, "notFound.title"),
                  "<p>" + say(v.language, "notFound.text") + " <a href=\"/\">" +
                      say(v.language, "notFound.link") + "</a>.</p>",
                  v.language);
}

std::string render(const TooMany& v) {
    return layout(say(v.language, "tooMany.title"),
                  "<p class=\"error\">" + say(v.language, "tooMany.text") + "</p>", v.language);
}

std::string render(const BadRequest& v) {
    // `why` is looked up as a key, so a handler must pass the name of a site text here, not a
    // finished message.
    return layout(say(v.language, "badRequest.title"),
                  "<p class=\"error\">" + say(v.language, v.why) + "</p>", v.language);
}

std::string render(const Moved& v) {
    return layout(say(v.language, "moved.title"),
                  "<p>" +
                      sayWith(v.language, "moved.on",
                              {"<a href=\"" + escapeHtml(v.location) + "\">" + say(v.language, "moved.page") +
                               "</a>"}) +
                      "</p>",
                  v.language);
}

std::string render(const Stylesheet&) { return stylesheet(); }

}  // namespace server::pages
