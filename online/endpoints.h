// The three hosts the online services reach, from the build configuration or the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace online {

// A host name with its port, parsed from "name" or "name:port".
struct HostPort {
    std::string name;
    std::uint16_t port = 80;
};

// Nullopt for an empty name, a port that is not 1 to 65535, or a character that does not belong
// in a host name (so a configured value cannot carry a path, a user or a query).
std::optional<HostPort> parseHost(std::string_view text);

struct Endpoints {
    std::string scoreHost;     // the score server: "name" or "name:port"
    std::string webHost;       // the publisher's web site
    std::string redirectHost;  // the publisher's redirect service

    // The build's values, each replaced by the environment variable KES_SCORE_HOST,
    // KES_WEB_HOST or KES_REDIRECT_HOST when that is set and not empty. Read once, by app/ and
    // kes-tool; tests build Endpoints directly.
    static Endpoints configured();
};

}  // namespace online
