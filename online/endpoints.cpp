// Host configuration: the one place the host overrides are read.
#include "online/endpoints.h"

#include <cstdlib>

#include "build_config.h"

namespace online {

std::optional<HostPort> parseHost(std::string_view text) {
    HostPort host;
    std::string_view name = text;
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        name = text.substr(0, colon);
        std::string_view digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        unsigned port = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (port == 0 || port > 65535) return std::nullopt;
        host.port = static_cast<std::uint16_t>(port);
    }
    if (name.empty()) return std::nullopt;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-' || c == '_';
        if (!ok) return std::nullopt;
    }
    host.name = std::string(name);
    return host;
}

Endpoints Endpoints::configured() {
    // An override is taken only when it is a host name with an optional port, so that a setting
    // cannot slip a user, a path or a query into the addresses built from it.
    auto pick = [](const char* variable, const char* built) {
        const char* value = std::getenv(variable);
        return std::string(value && *value && parseHost(value) ? value : built);
    };
    return {pick("KES_SCORE_HOST", buildconfig::scoreHost), pick("KES_WEB_HOST", buildconfig::webHost),
            pick("KES_REDIRECT_HOST", buildconfig::redirectHost)};
}

}  // namespace online
