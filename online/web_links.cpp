// Building and opening the publisher's addresses.
#include "online/web_links.h"

#include "online/message_texts.h"

namespace online {

// Builds the publisher's addresses and opens them in the browser. The address methods only return
// text, made by a LinkAddresses created for that one call, while sendGame and openUserPage go the
// whole way: identity, address, canonical form, browser. The endpoints are copied here; the other
// collaborators are held by reference and must outlive this object.
WebLinks::WebLinks(const Endpoints& endpoints, HttpTransport& transport, MachineIdentity& identity,
                   platform::Browser& browser, platform::DialogHost& dialogs, const text::TextTable& text)
    : endpoints_(endpoints),
      transport_(transport),
      identity_(identity),
      browser_(browser),
      dialogs_(dialogs),
      text_(text) {}

// Reads the identity's text at each call, so an identity made after construction is picked up.
LinkAddresses WebLinks::addresses() const { return {endpoints_, identity_.text()}; }

// Like the other address methods, does not ensure the identity; a caller that needs one must do so
// first.
std::string WebLinks::redirectAddress(std::string_view button) const { return addresses().redirect(button); }

std::string WebLinks::passwordAddress(std::string_view userName) const {
    return addresses().password(userName);
}

std::string WebLinks::versionAddress(std::int32_t version) const { return addresses().version(version); }

std::string WebLinks::libraryAddress() const { return addresses().library(); }

std::string WebLinks::scoresAddress() const { return addresses().scores(); }

std::string WebLinks::sendGameAddress(std::int32_t game, std::string_view sender,
                                      std::string_view recipient) const {
    return addresses().sendGame(game, sender, recipient);
}

std::string WebLinks::userPageAddress(std::int32_t game, std::string_view userName,
                                      std::string_view loginCode) const {
    return addresses().userPage(game, userName, loginCode);
}

void WebLinks::openInBrowser(const std::string& address) {
    // True means the browser was started, not that the page loaded.
    if (browser_.open(address)) return;
    dialogs_.messageBox("Unable to open web browser window", "error", platform::MessageButtons::Ok,
                        messageTexts(text_));
}

void WebLinks::openCanonical(const std::string& address) {
    std::optional<std::string> canonical = transport_.canonicalizeUrl(address);
    openInBrowser(canonical ? *canonical : address);
}

void WebLinks::sendGame(std::int32_t game, std::string_view sender, std::string_view recipient) {
    // Must precede sendGameAddress, which reads the identity while building; the other way round,
    // the address could carry an all-zero one.
    identity_.ensure();
    openCanonical(sendGameAddress(game, sender, recipient));
}

void WebLinks::openUserPage(std::int32_t game, std::string_view userName, std::string_view loginCode) {
    // The same order as in sendGame, for the same reason.
    identity_.ensure();
    openCanonical(userPageAddress(game, userName, loginCode));
}

}  // namespace online
