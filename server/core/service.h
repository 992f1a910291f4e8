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

// Bytes as they are kept: a recording, the web edition's files.
struct Bytes {
    std::string contentType;
    std::string bytes;
};

// The watch routes take the rest of the path after these.
inline constexpr std::string_view watchPath = "/watch/";
inline constexpr std::string_view enginePath = "/engine/";

using View =
    std::variant<PlainText, Bytes, pages::Stylesheet, pages::ScoreList, pages::PlayerPage, pages::SignUpForm,
                 pages::Welcome, pages::LogInForm, pages::PasswordPage, pages::SendGamePage, pages::OptOutPage,
                 pages::VersionPage, pages::LibraryPage, pages::NotFound, pages::TooMany, pages::BadRequest,
                 pages::Moved, pages::WatchPage, pages::NoRecording, pages::PlayPage, pages::StandingsPage,
                 pages::CompetitionsPage, pages::ClassList, pages::ClassPage, pages::InformerPage,
                 pages::Forbidden, pages::DeskPage, pages::DeskStandings, pages::DeskReview, pages::CsvFile>;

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
        std::string_view path;  // ending in '*': every path that begins with what comes before it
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
    // In service_watch.cpp.
    Reply watch(const WebRequest& request);
    Reply play(const WebRequest& request);
    Reply engineFile(const WebRequest& request);

    // Competitions, classes and the desk, in compete_routes.cpp.
    Reply competitionList(const WebRequest& request, std::int64_t competitionId);
    Reply competitionsPage(const WebRequest& request);
    Reply classList(const WebRequest& request);
    Reply classPage(const WebRequest& request);
    Reply informerPage(const WebRequest& request);
    Reply makeClass(const WebRequest& request);
    Reply joinClass(const WebRequest& request);
    Reply desk(const WebRequest& request);
    Reply deskCompetition(const WebRequest& request);
    Reply deskClose(const WebRequest& request);
    Reply deskHide(const WebRequest& request);
    Reply deskInformer(const WebRequest& request);
    Reply deskStandings(const WebRequest& request);
    Reply deskExport(const WebRequest& request);
    Reply deskReview(const WebRequest& request);
    Reply deskDecide(const WebRequest& request);
    // The signed-in account when it has `role` (an operator has every role); otherwise `refusal`
    // is the answer. A POST's CSRF token has been checked before (route).
    std::optional<User> withRole(const WebRequest& request, const char* role, Reply& refusal);
    // The competition standings with their finished ones frozen first.
    std::vector<Standing> standingsOf(const Competition& competition, bool verifiedOnly);
    std::vector<pages::ClassRow> classRows(const Competition& competition);
    // The class a code names, joined by the player; otherwise the problem, a key of the site's texts.
    std::string joinWithCode(std::int64_t userId, const std::string& code);
    void audit(const User& by, std::string action, std::string detail);
    Reply optOutForm(const WebRequest& request);
    Reply optOut(const WebRequest& request);
    // Why an entry of a list is not verified, as kept; empty for a verified one or one whose
    // recording never came. Marks the entry when it waits for review.
    std::string verdictOf(ListEntry& entry);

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

// Why `password` cannot be an account's password, as a key of the site's texts; empty when it can. The
// game takes passwords of at most 16 characters and sends them in its own code page, so only
// printable ASCII reaches the server the same way from the browser and from the game.
std::string passwordProblem(std::string_view password);

}  // namespace server
