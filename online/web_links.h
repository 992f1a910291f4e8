// The publisher's pages opened in the user's browser: the fixed links, the pages the login dialog
// offers, the user's page and the sending of the game to a friend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "online/endpoints.h"
#include "online/http_transport.h"
#include "online/link_addresses.h"
#include "online/machine_identity.h"
#include "platform/browser.h"
#include "platform/dialog_host.h"
#include "protocol/game_id.h"

namespace text {
class TextTable;
}

namespace online {

// Builds the addresses from the configured hosts and opens them. Nothing is owned; everything
// outlives the links. Main thread.
class WebLinks {
public:
    static constexpr std::int32_t gameId = protocol::gameId;

    WebLinks(const Endpoints& endpoints, HttpTransport& transport, MachineIdentity& identity,
             platform::Browser& browser, platform::DialogHost& dialogs, const text::TextTable& text);

    // The addresses of LinkAddresses (link_addresses.h), with the current machine identity (all
    // zero when the store was never usable), before canonicalisation. Never logged or stored.
    std::string redirectAddress(std::string_view button) const;
    std::string passwordAddress(std::string_view userName) const;
    std::string versionAddress(std::int32_t version) const;
    std::string libraryAddress() const;
    std::string scoresAddress() const;
    std::string sendGameAddress(std::int32_t game, std::string_view sender, std::string_view recipient) const;
    std::string userPageAddress(std::int32_t game, std::string_view userName,
                                std::string_view loginCode) const;

    // Starts the browser on the address; when none can be started, the box "Unable to open web
    // browser window" with the caption "error" and an OK button. The caller goes on either way.
    void openInBrowser(const std::string& address);

    // Ensure the machine identity, build the address, canonicalise it (as built when the internet
    // library is missing) and open it. Nothing is reported back.
    void sendGame(std::int32_t game, std::string_view sender, std::string_view recipient);
    void openUserPage(std::int32_t game, std::string_view userName, std::string_view loginCode);

private:
    LinkAddresses addresses() const;
    void openCanonical(const std::string& address);

    Endpoints endpoints_;
    HttpTransport& transport_;
    MachineIdentity& identity_;
    platform::Browser& browser_;
    platform::DialogHost& dialogs_;
    const text::TextTable& text_;
};

}  // namespace online
