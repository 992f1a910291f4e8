// Building the publisher's addresses.
#include "online/link_addresses.h"

#include "protocol/game_id.h"
#include "protocol/hex_text.h"

namespace online {

namespace {

// The scheme and host of an address. The build's values are checked when it is configured and
// an override only taken when it parses, so the fallback is for a build made around those checks.
std::string origin(const std::string& host) {
    std::optional<HostPort> parsed = parseHost(host);
    return parsed ? parsed->origin() : "https://" + host;
}

}  // namespace

// `button` goes in as it stands, without escaping, so it must already be fit for a query. It is
// the last parameter, which password() relies on.
std::string LinkAddresses::redirect(std::string_view button) const {
    return origin(endpoints.redirectHost) + "/redirect.asp?gameid=" + std::to_string(protocol::gameId) +
           "&button=" + std::string(button);
}

std::string LinkAddresses::password(std::string_view userName) const {
    // The encoded user name lands directly behind "getpass" and so becomes part of the button
    // value, not a parameter of its own.
    return redirect("getpass") + protocol::encodeQueryValue(userName);
}

std::string LinkAddresses::version(std::int32_t version) const {
    // The number passed in travels as gameid; protocol::gameId, which redirect() sends, is not
    // used here.
    return origin(endpoints.webHost) + "/version.asp?gameid=" + std::to_string(version);
}

std::string LinkAddresses::library() const { return origin(endpoints.webHost) + "/dll/"; }

std::string LinkAddresses::scores() const { return origin(endpoints.webHost) + "/scores"; }

std::string LinkAddresses::sendGame(std::int32_t game, std::string_view sender,
                                    std::string_view recipient) const {
    // Both addresses are typed by the player, so they are encoded to keep a character such as "&"
    // from starting another parameter.
    return origin(endpoints.webHost) + "/sendgamefromgame.asp?computerid=" + machineId +
           "&gameid=" + std::to_string(game) + "&from=" + protocol::encodeQueryValue(sender) +
           "&to=" + protocol::encodeQueryValue(recipient);
}

std::string LinkAddresses::userPage(std::int32_t game, std::string_view userName,
                                    std::string_view loginCode) const {
    std::string address = origin(endpoints.webHost) + "/user/default.asp?computerid=" + machineId +
                          "&gameid=" + std::to_string(game);
    // Without a login code the user name is left out as well, so `userName` has no effect then.
    // The showable parameter closes the address in both cases.
    if (!loginCode.empty())
        address += "&loginname=" + protocol::encodeQueryValue(userName) +
                   "&logincode=" + protocol::encodeQueryValue(loginCode);
    return address + "&showable=1";
}

// Checks the shape only: something must stand before and after the first "@". "a@b" passes, while
// "@b", "a@" and text without an "@" do not.
bool looksLikeMailAddress(std::string_view text) {
    std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size()) return false;
    // Refuses spaces, control characters and DEL anywhere in the text. The cast matters where char
    // is signed: a byte such as 0xE4 would otherwise be negative and be refused as a control
    // character.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    return true;
}

}  // namespace online
