// The three hosts the online services reach, from the build configuration or the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace online {

// A host with its scheme and port, parsed from "[https://|http://]name[:port]".
struct HostPort {
    bool tls = true;  // https; false only for a loopback host
    std::string name;
    std::uint16_t port = 443;

    // "https://name" or "http://name", with ":port" when it is not the scheme's own.
    std::string origin() const;
};

// True for "localhost" and the dotted addresses 127.0.0.0 to 127.255.255.255.
bool isLoopbackName(std::string_view name);

// Without a scheme a host is https (port 443), except a loopback host, which is http (port 80)
// for development. Plain http to any other host is refused: the password travels in the form,
// whose scrambling hides nothing. Nullopt too for an empty name, a port that is not 1 to 65535,
// another scheme, or a character that does not belong in a host name (so a configured value
// cannot carry a user, a path or a query).
std::optional<HostPort> parseHost(std::string_view text);

struct Endpoints {
    std::string scoreHost;     // the score server: "[scheme://]name[:port]"
    std::string webHost;       // the publisher's web site
    std::string redirectHost;  // the publisher's redirect service

    // The build's values, each replaced by the environment variable KES_SCORE_HOST,
    // KES_WEB_HOST or KES_REDIRECT_HOST when that is set, not empty and taken by parseHost.
    // Read once, by app/ and kes-tool; tests build Endpoints directly.
    static Endpoints configured();
};

// The authorities the score server's certificate must chain to, as a PEM file: KES_CA_FILE when
// set and not empty, else the build's value; empty for the system's own store (a test or a
// private server hands its own here). Read by app/ and kes-tool for the internet library.
std::string configuredCaFile();

}  // namespace online
