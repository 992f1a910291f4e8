// Every page and answer of the score server, the web site and the redirect service, chosen by
// path, over the store, the crypto and the mailer it is given.
#pragma once

#include <functional>

#include "server/core/config.h"
#include "server/core/crypto.h"
#include "server/core/mailer.h"
#include "server/core/replay_check.h"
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

class ScoreService {
public:
    using Clock = std::function<Millis()>;

    // All must outlive the service. `clock` gives the wall time. Without `replays`, recordings
    // are refused and no score becomes verified.
    ScoreService(const ServerConfig& config, Store& store, Crypto& crypto, Mailer& mailer, Clock clock,
                 ReplayWorker* replays = nullptr);

    // One request, from any request thread. A StoreError becomes a 503 that no game reads as a
    // recorded score; nothing else escapes.
    WebResponse handle(const WebRequest& request);

    // The most body bytes a request to `path` may carry; the front end refuses a longer one
    // while reading it, before holding it.
    std::size_t bodyLimit(std::string_view method, std::string_view path) const;

private:
    WebResponse route(const WebRequest& request);
    WebResponse registerScore(const WebRequest& request);
    WebResponse takeReplay(const WebRequest& request);
    WebResponse scoreList(const WebRequest& request);
    WebResponse redirect(const WebRequest& request);
    WebResponse signUp(const WebRequest& request);
    WebResponse password(const WebRequest& request);
    WebResponse userPage(const WebRequest& request);
    WebResponse logIn(const WebRequest& request);
    WebResponse logOut(const WebRequest& request);
    WebResponse versionPage(const WebRequest& request);
    WebResponse sendGame(const WebRequest& request);

    // False when `key` is over `limit`; a limit of 0 lets everything through.
    bool allow(const std::string& key, const RateLimit& limit);
    // The signed-in user of the request's session cookie.
    std::optional<User> sessionOf(const WebRequest& request);
    WebResponse startSession(std::int64_t userId);
    std::string replayDigest(const std::string& code);

    const ServerConfig& config_;
    Store& store_;
    Crypto& crypto_;
    Mailer& mailer_;
    Clock clock_;
    ReplayWorker* replays_;
};

// A plausible e-mail address: ASCII, one "@", a dotted domain, nothing that could end a header.
bool plausibleEmail(std::string_view address);

}  // namespace server
