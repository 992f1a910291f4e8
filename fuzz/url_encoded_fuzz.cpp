// Queries and form bodies as the server reads them, against a decoder written from RFC 3986
// (percent-encoding, section 2.1) and the form encoding's "+" for a blank; and every decoded pair
// written back with encodeQueryValue reads as the same pair, in RFC 3986's query characters only.
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "protocol/hex_text.h"
#include "server/core/web.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

KES_FUZZ_UNCOVERED int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// pct-encoded = "%" HEXDIG HEXDIG; a "%" that starts none stands for itself, as browsers read it.
KES_FUZZ_UNCOVERED std::string percentDecoded(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '%' && s.size() - i >= 3 && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) << 4 | hexValue(s[i + 2]));
            i += 3;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
            ++i;
        }
    }
    return out;
}

// Pairs split at "&", name and value at the first "="; empty pieces are skipped.
KES_FUZZ_UNCOVERED Pairs referencePairs(std::string_view text) {
    Pairs out;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        const std::size_t eq = piece.find('=');
        if (eq == std::string::npos)
            out.emplace_back(percentDecoded(piece), "");
        else
            out.emplace_back(percentDecoded(std::string_view(piece).substr(0, eq)),
                             percentDecoded(std::string_view(piece).substr(eq + 1)));
        piece.clear();
    };
    for (char c : text) {
        if (c == '&')
            flush();
        else
            piece += c;
    }
    flush();
    return out;
}

// Only unreserved characters, "@" and upper-case pct-encoded octets: nothing that ends a pair, a
// query or an address.
KES_FUZZ_UNCOVERED bool plainQueryValue(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '@')
            continue;
        if (c != '%' || s.size() - i < 3) return false;
        for (char d : s.substr(i + 1, 2))
            if (!((d >= '0' && d <= '9') || (d >= 'A' && d <= 'F'))) return false;
        i += 2;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const server::Params read = server::parseUrlEncoded(text);
    KES_FUZZ_CHECK(read == referencePairs(text));

    std::string written;
    for (const auto& [name, value] : read) {
        const std::string n = protocol::encodeQueryValue(name), v = protocol::encodeQueryValue(value);
        KES_FUZZ_CHECK(plainQueryValue(n) && plainQueryValue(v));
        KES_FUZZ_CHECK(percentDecoded(v) == value);
        written += (written.empty() ? "" : "&") + n + "=" + v;
    }
    KES_FUZZ_CHECK(server::parseUrlEncoded(written) == read);
    const std::string whole = protocol::encodeQueryValue(text);
    KES_FUZZ_CHECK(plainQueryValue(whole));
    const server::Params one = {{"x", std::string(text)}};
    KES_FUZZ_CHECK(server::parseUrlEncoded("x=" + whole) == one);
    return 0;
}
