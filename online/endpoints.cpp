// Host configuration: the one place the host overrides are read.
#include "online/endpoints.h"

#include <algorithm>
#include <cstdlib>

#include "build_config.h"

namespace online {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, 1 to `max`; nullopt otherwise.
std::optional<unsigned> number(std::string_view digits, unsigned max) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A name whose last label is a number ("7", "0x7f") is an IPv4 address to a URL parser, which
// also reads octal, hex and short forms: "127.040" is 127.0.0.32, "0x7f.1" is 127.0.0.1. Such a
// name is taken only as four plain decimal parts, so that it means what it says.
bool numericButNotPlainAddress(std::string_view name) {
    std::string_view last = name.substr(name.rfind('.') + 1);
    bool numeric = !last.empty() && std::all_of(last.begin(), last.end(), isDigit);
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
        numeric = std::all_of(last.begin() + 2, last.end(), isHexDigit);
    if (!numeric) return false;
    int parts = 0;
    for (std::size_t start = 0;; ++parts) {
        std::size_t dot = name.find('.', start);
        std::string_view part = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        bool leadingZero = part.size() > 1 && part[0] == '0';
        if (part.size() > 3 || leadingZero || !number(part, 255)) return true;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts != 3;
}

}  // namespace

std::string HostPort::origin() const {
    std::string text = (tls ? "https://" : "http://") + name;
    if (port != (tls ? 443 : 80)) text += ":" + std::to_string(port);
    return text;
}

bool isLoopbackName(std::string_view name) {
    if (name == "localhost") return true;
    // Four decimal parts of at most 255, the first 127.
    int parts = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t dot = name.find('.', start);
        std::string_view part = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        std::optional<unsigned> value = part.size() <= 3 ? number(part, 255) : std::nullopt;
        if (!value || (parts == 0 && *value != 127)) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

std::optional<HostPort> parseHost(std::string_view text) {
    HostPort host;
    std::optional<bool> tls;
    if (text.starts_with("https://")) {
        tls = true;
        text.remove_prefix(8);
    } else if (text.starts_with("http://")) {
        tls = false;
        text.remove_prefix(7);
    }
    std::string_view name = text;
    std::optional<unsigned> port;
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        name = text.substr(0, colon);
        port = number(text.substr(colon + 1), 65535);
        if (!port || *port == 0) return std::nullopt;
    }
    if (name.empty()) return std::nullopt;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '-' ||
                  c == '_';
        if (!ok) return std::nullopt;
    }
    if (numericButNotPlainAddress(name)) return std::nullopt;
    bool loopback = isLoopbackName(name);
    host.tls = tls.value_or(!loopback);
    if (!host.tls && !loopback) return std::nullopt;
    host.name = std::string(name);
    host.port = static_cast<std::uint16_t>(port.value_or(host.tls ? 443 : 80));
    return host;
}

Endpoints Endpoints::configured() {
    // An override is taken only when it is a host name with an optional scheme and port, so that
    // a setting cannot slip a user, a path or a query into the addresses built from it.
    auto pick = [](const char* variable, const char* built) {
        const char* value = std::getenv(variable);
        return std::string(value && *value && parseHost(value) ? value : built);
    };
    return {pick("KES_SCORE_HOST", buildconfig::scoreHost), pick("KES_WEB_HOST", buildconfig::webHost),
            pick("KES_REDIRECT_HOST", buildconfig::redirectHost)};
}

std::string configuredCaFile() {
    const char* ca = std::getenv("KES_CA_FILE");
    return ca && *ca ? ca : buildconfig::caFile;
}

}  // namespace online
