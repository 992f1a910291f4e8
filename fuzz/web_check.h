// What every answer of the score service must look like, whatever it was asked: its pages
// well-formed HTML of a few known tags and attributes, with every text from a request or the
// store escaped, and every link and redirect to a page of ours or a configured site.
#pragma once

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/config.h"

namespace kesfuzz {

// The paths the service answers; a link or redirect leads to one of these or to a configured site.
inline bool pathOfOurs(std::string_view target) {
    static const std::set<std::string_view> paths = {
        "/",
        "/scores",
        "/style.css",
        "/signup",
        "/password",
        "/user/default.asp",
        "/user/",
        "/user/login",
        "/user/logout",
        "/version.asp",
        "/dll/",
        "/redirect.asp",
        // Competitions, school classes and the publisher's desk.
        "/competitions",
        "/classes",
        "/class",
        "/classes/mine",
        "/user/class",
        "/desk",
        "/desk/competition",
        "/desk/close",
        "/desk/hide",
        "/desk/informer",
        "/desk/standings",
        "/desk/export.csv",
        "/desk/review",
        // The game in the browser.
        "/play",
    };
    const std::string_view path = target.substr(0, target.find('?'));
    // A kept recording's watch page: /watch/ and the registration's number.
    constexpr std::string_view watch = "/watch/";
    if (path.starts_with(watch) && path.size() > watch.size() && path.size() == target.size())
        return path.substr(watch.size()).find_first_not_of("0123456789") == std::string_view::npos;
    if (!paths.contains(path)) return false;
    if (path.size() == target.size()) return true;
    // RFC 3986 query: pchar / "/" / "?", with every "%" starting a pct-encoded octet.
    const std::string_view query = target.substr(path.size() + 1);
    for (std::size_t i = 0; i < query.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(query[i]);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                std::string_view("-._~").find(static_cast<char>(c)) != std::string_view::npos;
        const bool other =
            std::string_view("!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos;
        if (c == '%') {
            auto hex = [&](std::size_t j) {
                return j < query.size() && std::isxdigit(static_cast<unsigned char>(query[j]));
            };
            if (!hex(i + 1) || !hex(i + 2)) return false;
            i += 2;
        } else if (!unreserved && !other) {
            return false;
        }
    }
    return true;
}

inline bool linkAllowed(std::string_view target, const server::ServerConfig& config) {
    // The language switch stays on its page: a query alone.
    return target == config.ovistaUrl || target == config.kelvaraUrl || target == "?lang=sv" ||
           target == "?lang=en" ||
           (target.starts_with('/') && !target.starts_with("//") && pathOfOurs(target));
}

// The text of an attribute value or text run with its character references replaced, or "\x01" when
// one of them is not among the few the pages use. Every "&" of ours starts one of those, but for
// the "&" between a link's query pairs (`bareAmpersands`), which HTML takes as text unless it
// starts a reference ("&", letters or digits, ";"): an "&" of a stored or typed text shows as
// a bare one when it went out unescaped.
inline std::string decodeReferences(std::string_view text, bool bareAmpersands = false) {
    static const std::vector<std::pair<std::string_view, std::string_view>> known = {
        {"&amp;", "&"},    {"&lt;", "<"},    {"&gt;", ">"},    {"&quot;", "\""},  {"&#39;", "'"},
        {"&#10003;", "v"}, {"&larr;", "<-"}, {"&rarr;", "->"}, {"&middot;", "."}, {"&ndash;", "-"},
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out.push_back(text[i++]);
            continue;
        }
        auto it = std::find_if(known.begin(), known.end(),
                               [&](const auto& k) { return text.substr(i).starts_with(k.first); });
        if (it != known.end()) {
            out += it->second;
            i += it->first.size();
            continue;
        }
        if (!bareAmpersands) return "\x01";
        std::size_t j = i + 1;
        while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j]))) ++j;
        if ((j > i + 1 && j < text.size() && text[j] == ';') || (i + 1 < text.size() && text[i + 1] == '#'))
            return "\x01";
        out.push_back(text[i++]);
    }
    return out;
}

// Empty when `html` is a page as the service writes them; otherwise what is wrong, and where.
inline std::string htmlProblem(std::string_view html, const server::ServerConfig& config) {
    struct Tag {
        std::string_view name;
        std::vector<std::string_view> attributes;
        bool isVoid = false;
    };
    static const std::vector<Tag> tags = {
        {"html", {"lang"}},
        {"head", {}},
        {"meta", {"charset", "name", "content"}, true},
        {"title", {}},
        {"link", {"rel", "href"}, true},
        {"body", {}},
        {"header", {}},
        {"nav", {}},
        {"main", {}},
        {"footer", {}},
        {"h1", {}},
        {"h2", {}},
        {"p", {"class", "role"}},
        {"a", {"class", "href", "lang"}},
        {"span", {"class"}},
        {"b", {"class"}},
        {"div", {"class"}},
        {"ul", {}},
        {"ol", {}},
        {"li", {}},
        {"br", {}, true},
        {"select", {"id", "name"}},
        {"option", {"value", "selected"}},
        {"textarea", {"id", "name", "rows"}},
        {"code", {}},
        {"pre", {}},
        {"form", {"class", "method", "action"}},
        {"label", {"for", "class"}},
        {"input",
         {"id", "name", "type", "value", "required", "maxlength", "minlength", "autocomplete", "min", "max"},
         true},
        {"button", {"type"}},
        {"table", {"class"}},
        {"tr", {"class"}},
        {"th", {}},
        {"td", {"class", "data-label"}},
    };
    constexpr std::string_view doctype = "<!DOCTYPE html>\n";
    if (!html.starts_with(doctype)) return "no doctype";
    std::vector<std::string_view> open;
    std::size_t i = doctype.size();
    auto at = [&](const std::string& what) { return what + " at " + std::to_string(i); };
    while (i < html.size()) {
        if (html[i] == '>') return at("a bare '>'");
        if (html[i] != '<') {
            const std::size_t end = std::min(html.find('<', i), html.size());
            const std::string_view text = html.substr(i, end - i);
            if (text.find('>') != std::string_view::npos || decodeReferences(text) == "\x01")
                return at("unescaped text");
            i = end;
            continue;
        }
        const bool closing = html.substr(i).starts_with("</");
        std::size_t j = i + (closing ? 2 : 1);
        std::size_t nameEnd = j;
        while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) ++nameEnd;
        const std::string_view name = html.substr(j, nameEnd - j);
        auto tag = std::find_if(tags.begin(), tags.end(), [&](const Tag& t) { return t.name == name; });
        if (tag == tags.end()) return at("a tag not on the list");
        j = nameEnd;
        if (closing) {
            if (j >= html.size() || html[j] != '>') return at("a broken end tag");
            if (open.empty() || open.back() != name) return at("an end tag out of order");
            open.pop_back();
            i = j + 1;
            continue;
        }
        // Attributes: NAME or NAME="VALUE", separated by one blank.
        std::set<std::string_view> seen;
        while (true) {
            if (j >= html.size()) return at("an unfinished tag");
            if (html[j] == '>') break;
            if (html[j] != ' ') return at("an attribute not set off by a blank");
            ++j;
            if (j < html.size() && html[j] == '>') break;  // the fields' "extra" may end in a blank
            std::size_t k = j;
            while (k < html.size() && (std::isalnum(static_cast<unsigned char>(html[k])) || html[k] == '-'))
                ++k;
            const std::string_view attribute = html.substr(j, k - j);
            if (std::find(tag->attributes.begin(), tag->attributes.end(), attribute) == tag->attributes.end())
                return at("an attribute not on the list");
            if (!seen.insert(attribute).second) return at("a repeated attribute");
            j = k;
            if (j < html.size() && html[j] == '=') {
                if (j + 1 >= html.size() || html[j + 1] != '"') return at("an unquoted value");
                const std::size_t close = html.find('"', j + 2);
                if (close == std::string_view::npos) return at("an unfinished value");
                const std::string_view value = html.substr(j + 2, close - j - 2);
                if (value.find_first_of("<>") != std::string_view::npos)
                    return at("unescaped '<' or '>' in a value");
                const std::string decoded = decodeReferences(value, attribute == "href");
                if (decoded == "\x01") return at("an unknown reference in a value");
                if ((attribute == "href" || attribute == "action") && !linkAllowed(decoded, config))
                    return at("a link elsewhere: " + decoded);
                j = close + 1;
            }
        }
        if (!tag->isVoid) open.push_back(name);
        i = j + 1;
    }
    if (!open.empty()) return "unclosed <" + std::string(open.back()) + ">";
    return {};
}

}  // namespace kesfuzz
