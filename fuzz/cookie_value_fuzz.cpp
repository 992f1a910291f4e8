// The Cookie header as the server reads it, against RFC 6265's grammar (section 4.2.1):
//     cookie-string = cookie-pair *( ";" SP cookie-pair )
//     cookie-pair   = cookie-name "=" cookie-value
//     cookie-name   = token
//     cookie-value  = *cookie-octet / ( DQUOTE *cookie-octet DQUOTE )
// For a header of that grammar the server finds every cookie's value, the first of a name when
// a name comes twice; for any other header it gives a piece of the header that holds no ";".
// Half the inputs are read as a header; the other half are turned into one of the grammar.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "server/core/service.h"
#include "server/core/web.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// token (RFC 2616, section 2.2): any CHAR but CTLs and separators.
KES_FUZZ_UNCOVERED bool tokenChar(unsigned char c) {
    return c > 0x20 && c < 0x7F &&
           std::string_view("()<>@,;:\\\"/[]?={} \t").find(static_cast<char>(c)) == std::string_view::npos;
}

// cookie-octet: %x21 / %x23-2B / %x2D-3A / %x3C-5B / %x5D-7E.
KES_FUZZ_UNCOVERED bool cookieOctet(unsigned char c) {
    return c == 0x21 || (c >= 0x23 && c <= 0x2B) || (c >= 0x2D && c <= 0x3A) || (c >= 0x3C && c <= 0x5B) ||
           (c >= 0x5D && c <= 0x7E);
}

// The pairs of a cookie-string, or nothing when the header is not one.
KES_FUZZ_UNCOVERED std::optional<Pairs> referencePairs(std::string_view h) {
    Pairs out;
    std::size_t i = 0;
    while (true) {
        std::size_t start = i;
        while (i < h.size() && tokenChar(static_cast<unsigned char>(h[i]))) ++i;
        if (i == start || i >= h.size() || h[i] != '=') return std::nullopt;
        std::string name(h.substr(start, i - start));
        start = ++i;
        const bool quoted = i < h.size() && h[i] == '"';
        if (quoted) ++i;
        while (i < h.size() && cookieOctet(static_cast<unsigned char>(h[i]))) ++i;
        if (quoted) {
            if (i >= h.size() || h[i] != '"') return std::nullopt;
            ++i;
        }
        out.emplace_back(std::move(name), std::string(h.substr(start, i - start)));
        if (i == h.size()) return out;
        if (h.substr(i, 2) != "; ") return std::nullopt;
        i += 2;
    }
}

// A cookie-string made of the input's bytes, each pair's name and value from its alphabet.
KES_FUZZ_UNCOVERED std::string grammarHeader(kesfuzz::Taker& in) {
    static const std::string names[] = {"kes_session", "kes_sessio", "kes_session2", "a", "KES_SESSION"};
    std::string h;
    do {
        if (!h.empty()) h += "; ";
        const std::uint8_t pick = in.byte();
        if (pick % 2 == 0) {
            h += names[pick / 2 % std::size(names)];
        } else {
            for (std::size_t n = 1 + pick / 2 % 12; n > 0; --n) {
                const unsigned char c = static_cast<unsigned char>(0x21 + in.byte() % 0x5E);
                h += tokenChar(c) ? static_cast<char>(c) : 'x';
            }
        }
        h += '=';
        const std::uint8_t shape = in.byte();
        const bool quoted = shape & 0x80;
        if (quoted) h += '"';
        for (std::size_t n = shape % 40; n > 0 && in.size() > 0; --n) {
            const unsigned char c = static_cast<unsigned char>(0x21 + in.byte() % 0x5E);
            h += cookieOctet(c) ? static_cast<char>(c) : '0';
        }
        if (quoted) h += '"';
    } while (in.size() > 0);
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kesfuzz::Taker in(data, size);
    const bool fromGrammar = in.byte() & 1;
    const std::string header =
        fromGrammar ? grammarHeader(in) : std::string(reinterpret_cast<const char*>(in.data()), in.size());
    const std::optional<Pairs> pairs = referencePairs(header);
    if (fromGrammar) KES_FUZZ_CHECK(pairs);

    const std::string session = server::cookieValue(header, server::sessionCookie);
    KES_FUZZ_CHECK(session.find(';') == std::string::npos && header.find(session) != std::string::npos);
    if (!pairs) return 0;
    auto first = [&](const std::string& name) {
        for (const auto& [n, v] : *pairs)
            if (n == name) return v;
        return std::string();
    };
    KES_FUZZ_CHECK(session == first(server::sessionCookie));
    for (const auto& [name, value] : *pairs) KES_FUZZ_CHECK(server::cookieValue(header, name) == first(name));
    return 0;
}
