// The addresses of the publisher's pages, from the configured hosts and the machine identity:
// what WebLinks opens on the desktop and the web edition's page opens in a new tab.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "online/endpoints.h"

namespace online {

struct LinkAddresses {
    Endpoints endpoints;
    std::string machineId;  // the identity's text

    // "<redirect>/redirect.asp?gameid=23&button=<button>" ("ovista", "kelvara", "new_user"), where
    // <redirect> and <web> stand for the scheme and host, such as "https://name".
    std::string redirect(std::string_view button) const;
    // The redirect with button "getpass" directly followed by the user name.
    std::string password(std::string_view userName) const;
    // "<web>/version.asp?gameid=<version>".
    std::string version(std::int32_t version) const;
    // "<web>/dll/".
    std::string library() const;
    // The high-score list of the game, on the web host.
    std::string scores() const;
    // The send-game and user-page addresses. The user page never carries the password: with the
    // one-time login code of a recorded score it logs the player in, without one it is the page
    // that asks the player to log in.
    std::string sendGame(std::int32_t game, std::string_view sender, std::string_view recipient) const;
    std::string userPage(std::int32_t game, std::string_view userName, std::string_view loginCode) const;
};

// Whether `text` could be a mail address: something on both sides of an "@", no blank or control
// character. The send-game service cannot answer about a bad address, so the game refuses it.
bool looksLikeMailAddress(std::string_view text);

}  // namespace online
