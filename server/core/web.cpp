// Decoding and encoding of the bits of HTTP the service reads and writes itself.
#include "server/core/web.h"

#include "protocol/hex_text.h"

namespace server {

namespace {

// Decodes in a single pass, so %2541 becomes %41 and not A. A percent sign without two hex digits
// after it is kept as it stands: a%4 comes out unchanged.
std::string decodeComponent(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() + 0 && protocol::hexDigitValue(s[i + 1]) >= 0 &&
                   protocol::hexDigitValue(s[i + 2]) >= 0) {
            // For %41 this is 4 * 16 + 1 = 65, the letter A.
            out.push_back(static_cast<char>(protocol::hexDigitValue(s[i + 1]) * 16 +
                                            protocol::hexDigitValue(s[i + 2])));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

// An absent name and one with an empty value both give an empty string; hasParam tells them apart.
std::string param(const Params& params, std::string_view name) {
    for (const auto& [k, v] : params)
        if (k == name) return v;
    return {};
}

bool hasParam(const Params& params, std::string_view name) {
    for (const auto& p : params)
        if (p.first == name) return true;
    return false;
}

// Splits before decoding, so an encoded %26 or %3D stays inside its name or value. Order and
// duplicates are kept, and empty parts, as in a=1&&b=2, are dropped.
Params parseUrlEncoded(std::string_view text) {
    Params out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        if (!part.empty()) {
            // The first equals sign divides the part: a=b=c is a with the value b=c.
            std::size_t eq = part.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(decodeComponent(part), "");
            else
                out.emplace_back(decodeComponent(part.substr(0, eq)), decodeComponent(part.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

// The value is returned raw, with no percent-decoding and any quotes kept. The first cookie of
// that name wins.
std::string cookieValue(std::string_view header, std::string_view name) {
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view part = header.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        std::size_t eq = part.find('=');
        // The whole name is compared, so asking for sid does not match xsid=1.
        if (eq != std::string_view::npos && part.substr(0, eq) == name)
            return std::string(part.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

// Each input character is looked at once, so the ampersands of the replacements are not escaped
// again.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace server
