// Every page and answer of the score server, the web site and the redirect service: routes as a
// table, handlers that decide and return a view with a named status, over the store, the crypto
// and the mailer it is given. The pages are rendered in pages/, the mails in mails.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <variant>

#include "server/core/config.h"
#include "server/core/crypto.h"
#include "server/core/csrf.h"
#include "server/core/mailer.h"
#include "server/core/pages/pages.h"
#include "server/core/replay_check.h"
#include "server/core/status.h"
#include "server/core/store.h"
#include "server/core/web.h"

namespace server {

// How long the secrets the service hands out stay valid.
namespace lifetime {
inline constexpr Millis loginCode = 2 * 60 * 1000;
// The game posts its recording right after the answer; a slow line gets a few minutes.
inline constexpr Millis replayCode = 5 * 60 * 1000;
inline constexpr Millis resetCode = 30 * 60 * 1000;
inline constexpr Millis session = 24 * 60 * 60 * 1000;
}  // namespace lifetime

inline constexpr const char* sessionCookie = "kes_session";

// A plain-text answer: what the game reads, and the short answers to what no browser sends.
struct PlainText {
    std::string text;
};

using View = std::variant<PlainText, pages::Stylesheet, pages::ScoreList, pages::PlayerPage,
                          pages::SignUpForm, pages::Welcome, pages::LogInForm, pages::PasswordPage,
                          pages::SendGamePage, pages::OptOutPage, pages::VersionPage, pages::LibraryPage,
                          pages::NotFound, pages::TooMany, pages::BadRequest, pages::Moved>;

// What a handler decided: the status, what to show, and the headers it sets itself (a Moved view
// brings its Location).
struct Reply {
    Status status = Status::ok;
    View view;
    Params headers;
};

// A route's method; get also answers HEAD.
enum class Method { get, post };

class ScoreService {
public:
    using Clock = std::function<Millis()>;

    // All must outlive the service. `clock` gives the wall time. Without `replays`, recordings
    // are refused and no score becomes verified. Without `credentials`, every registration takes
    // the slow password check.
    ScoreService(const ServerConfig& config, Store& store, Crypto& crypto, Mailer& mailer, Clock clock,
                 ReplayWorker* replays = nullptr, CredentialCache* credentials = nullptr);

    // One request, from any request thread. A StoreError becomes a 503 that no game reads as a
    // recorded score; nothing else escapes.
    WebResponse handle(const WebRequest& request);

    // The longest body the route of `method` and `path` takes, for the HTTP adapter to refuse a
    // longer one (413) before it is read. A method the path does not take gets the path's largest
    // limit, so the answer is still this service's 405; a path of no route gets a form's limit.
    std::size_t bodyLimit(std::string_view method, std::string_view path) const;

private:
    struct Route {
        std::string_view path;
        Method method;
        std::size_t bodyLimit;
        Reply (ScoreService::*handler)(const WebRequest&);
    };
    static std::span<const Route> routes();

    Reply route(const WebRequest& request);
    Reply registerScore(const WebRequest& request);
    Reply takeReplay(const WebRequest& request);
    Reply scoreList(const WebRequest& request);
    Reply stylesheet(const WebRequest& request);
    Reply redirect(const WebRequest& request);
    Reply signUpForm(const WebRequest& request);
    Reply signUp(const WebRequest& request);
    Reply passwordForm(const WebRequest& request);
    Reply password(const WebRequest& request);
    Reply userPage(const WebRequest& request);
    Reply logIn(const WebRequest& request);
    Reply logOut(const WebRequest& request);
    Reply versionPage(const WebRequest& request);
    Reply libraryPage(const WebRequest& request);
    Reply sendGame(const WebRequest& request);
    Reply optOutForm(const WebRequest& request);
    Reply optOut(const WebRequest& request);

    // False when `key` is over `limit`; a limit of 0 lets everything through.
    bool allow(const std::string& key, const RateLimit& limit);
    // A password check that holds back guessers and never the owner: failures are counted per
    // account and client network, whose waits double; past `perAddress` failures a network, and
    // past the account's limit a network that failed for it, waits out the window. A network with
    // no failures for an account always has its password checked.
    struct PasswordCheck {
        enum class Result { right, wrong, held } result = Result::wrong;
        Millis wait = 0;  // for held: how long until the next try is taken
    };
    PasswordCheck checkPassword(const std::optional<User>& user, std::string_view account,
                                std::string_view password, const std::string& clientAddress,
                                const RateLimit& perAddress);
    // The signed-in user of the request's session cookie.
    std::optional<User> sessionOf(const WebRequest& request);
    Reply startSession(std::int64_t userId);
    std::string replayDigest(const std::string& code);

    const ServerConfig& config_;
    Store& store_;
    Crypto& crypto_;
    Mailer& mailer_;
    Clock clock_;
    ReplayWorker* replays_;
    CredentialCache* credentials_;
    csrf::Guard csrf_;
};

// A plausible e-mail address: ASCII, one "@", a dotted domain, nothing that could end a header.
bool plausibleEmail(std::string_view address);

// Why `password` cannot be an account's password, in words for the page; empty when it can. The
// game takes passwords of at most 16 characters and sends them in its own code page, so only
// printable ASCII reaches the server the same way from the browser and from the game.
std::string passwordProblem(std::string_view password);

}  // namespace server
