// Tokens are digests of a cookie the browser sends only to this site (SameSite=Strict, HttpOnly):
// a page of another site can neither read the cookie nor compute the token, and a cross-site
// POST does not even carry the cookie.
#include "server/core/csrf.h"

#include "server/core/service.h"

namespace server::csrf {

namespace {

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "scheme://host[:port]" of an address, in lower case; empty when it has no scheme.
std::string originOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return {};
    const std::size_t end = url.find_first_of("/?#", scheme + 3);
    return lowerAscii(url.substr(0, end));
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// A cookie value the service itself made: 32 hexadecimal digits.
bool codeShaped(std::string_view v) {
    if (v.size() != 32) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

Guard::Guard(Crypto& crypto, std::string_view publicUrl, bool secureCookies)
    : crypto_(crypto),
      ownOrigin_(originOf(publicUrl)),
      formCookie_(secureCookies ? "__Host-kes_form" : "kes_form"),
      secure_(secureCookies) {}

std::string Guard::tokenFor(std::string_view cookieValue) const {
    return crypto_.digest("csrf:" + std::string(cookieValue));
}

// The session's cookie while there is one, so a token dies with its session; the form cookie before.
std::string Guard::bindingOf(const WebRequest& q) const {
    std::string session = cookieValue(q.cookieHeader, sessionCookie);
    if (codeShaped(session)) return session;
    std::string form = cookieValue(q.cookieHeader, formCookie_);
    return codeShaped(form) ? form : std::string();
}

Issued Guard::issue(const WebRequest& q) const {
    if (std::string bound = bindingOf(q); !bound.empty()) return {tokenFor(bound), {}};
    const std::string fresh = crypto_.randomCode();
    // For the browser's session only: a form left open for days is reloaded anyway.
    return {tokenFor(fresh),
            formCookie_ + "=" + fresh + "; Path=/; HttpOnly; SameSite=Strict" + (secure_ ? "; Secure" : "")};
}

bool Guard::originAllowed(const WebRequest& q) const {
    if (q.origin.empty()) return true;
    const std::string origin = lowerAscii(q.origin);
    if (origin == "null") return false;  // a sandboxed frame, a redirect across sites, a file
    if (!ownOrigin_.empty() && origin == ownOrigin_) return true;
    // The host the browser addressed: behind a proxy the scheme may differ, the host does not.
    const std::size_t scheme = origin.find("://");
    return scheme != std::string::npos && !q.host.empty() && origin.substr(scheme + 3) == lowerAscii(q.host);
}

Verdict Guard::check(const WebRequest& q) const {
    if (!originAllowed(q)) return Verdict::foreignOrigin;
    const std::string bound = bindingOf(q);
    const std::string token = param(parseUrlEncoded(q.body), field);
    if (bound.empty() || token.empty() || !sameText(token, tokenFor(bound))) return Verdict::badToken;
    return Verdict::pass;
}

}  // namespace server::csrf
