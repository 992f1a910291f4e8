// Forged-request protection for the site's own forms: a token in every form, tied to the
// visitor's session cookie (or, before there is a session, to a random form cookie), and a check
// of the Origin header on every state-changing POST.
//
// A page with a form asks `issue` for the token to put in the form's hidden field `csrf` (and
// sends the Set-Cookie it may hand back); a handler of a site form's POST asks `check` first.
// The game's own posts carry no browser's Origin and no token: they take `originAllowed` alone.
#pragma once

#include <string>
#include <string_view>

#include "server/core/crypto.h"
#include "server/core/web.h"

namespace server::csrf {

// The form field that carries the token.
inline constexpr const char* field = "csrf";

struct Issued {
    std::string token;
    std::string setCookie;  // a Set-Cookie value to send with the page; empty when none is needed
};

enum class Verdict {
    pass,
    foreignOrigin,  // sent by a page of another site
    badToken,       // no token, or not the one of the request's cookie
};

class Guard {
public:
    // `publicUrl` is the site's own address (its scheme, host and port make its origin);
    // `secureCookies` names the form cookie `__Host-` and marks it Secure, so neither plain HTTP
    // nor a sibling host can set it. `crypto` must outlive the guard.
    Guard(Crypto& crypto, std::string_view publicUrl, bool secureCookies);

    // The token for the forms of the page that answers `request`.
    Issued issue(const WebRequest& request) const;
    // Whether a POST of a site form may go on: its Origin and its token (read from its
    // url-encoded body).
    Verdict check(const WebRequest& request) const;
    // True when the request carries no Origin (not sent by a browser's page) or this site's.
    bool originAllowed(const WebRequest& request) const;

    // The form cookie's name, as the Cookie header carries it.
    const std::string& formCookie() const { return formCookie_; }
    // The token of a form bound to `cookieValue` (a session's or the form cookie's).
    std::string tokenFor(std::string_view cookieValue) const;

private:
    std::string bindingOf(const WebRequest& request) const;

    Crypto& crypto_;
    std::string ownOrigin_;
    std::string formCookie_;
    bool secure_;
};

}  // namespace server::csrf
