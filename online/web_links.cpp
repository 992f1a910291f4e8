// Building and opening the publisher's addresses.
#include "online/web_links.h"

#include "online/message_texts.h"
#include "protocol/hex_text.h"

namespace online {

WebLinks::WebLinks(const Endpoints& endpoints, HttpTransport& transport, MachineIdentity& identity,
                   platform::Browser& browser, platform::DialogHost& dialogs, const text::TextTable& text)
    : endpoints_(endpoints),
      transport_(transport),
      identity_(identity),
      browser_(browser),
      dialogs_(dialogs),
      text_(text) {}

namespace {

// The scheme and host of an address. The build's values are checked when it is configured and
// an override only taken when it parses, so the fallback is for a build made around those checks.
std::string origin(const std::string& host) {
    std::optional<HostPort> parsed = parseHost(host);
    return parsed ? parsed->origin() : "https://" + host;
}

}  // namespace

std::string WebLinks::redirectAddress(std::string_view button) const {
    return origin(endpoints_.redirectHost) + "/redirect.asp?gameid=" + std::to_string(gameId) +
           "&button=" + std::string(button);
}

std::string WebLinks::passwordAddress(std::string_view userName) const {
    return redirectAddress("getpass") + protocol::encodeQueryValue(userName);
}

std::string WebLinks::versionAddress(std::int32_t version) const {
    return origin(endpoints_.webHost) + "/version.asp?gameid=" + std::to_string(version);
}

std::string WebLinks::libraryAddress() const { return origin(endpoints_.webHost) + "/dll/"; }

std::string WebLinks::scoresAddress() const { return origin(endpoints_.webHost) + "/scores"; }

std::string WebLinks::sendGameAddress(std::int32_t game, std::string_view sender,
                                      std::string_view recipient) const {
    return origin(endpoints_.webHost) + "/sendgamefromgame.asp?computerid=" + identity_.text() +
           "&gameid=" + std::to_string(game) + "&from=" + protocol::encodeQueryValue(sender) +
           "&to=" + protocol::encodeQueryValue(recipient);
}

std::string WebLinks::userPageAddress(std::int32_t game, std::string_view userName,
                                      std::string_view loginCode) const {
    std::string address = origin(endpoints_.webHost) + "/user/default.asp?computerid=" + identity_.text() +
                          "&gameid=" + std::to_string(game);
    if (!loginCode.empty())
        address += "&loginname=" + protocol::encodeQueryValue(userName) +
                   "&logincode=" + protocol::encodeQueryValue(loginCode);
    return address + "&showable=1";
}

void WebLinks::openInBrowser(const std::string& address) {
    if (browser_.open(address)) return;
    dialogs_.messageBox("Unable to open web browser window", "error", platform::MessageButtons::Ok,
                        messageTexts(text_));
}

void WebLinks::openCanonical(const std::string& address) {
    std::optional<std::string> canonical = transport_.canonicalizeUrl(address);
    openInBrowser(canonical ? *canonical : address);
}

void WebLinks::sendGame(std::int32_t game, std::string_view sender, std::string_view recipient) {
    identity_.ensure();
    openCanonical(sendGameAddress(game, sender, recipient));
}

void WebLinks::openUserPage(std::int32_t game, std::string_view userName, std::string_view loginCode) {
    identity_.ensure();
    openCanonical(userPageAddress(game, userName, loginCode));
}

}  // namespace online
