// The score server's endpoints: the route table and the handlers, which decide and hand a view
// to the pages.
#include "server/core/service.h"

#include <algorithm>
#include <charconv>

#include "protocol/game_id.h"
#include "protocol/hex_text.h"
#include "protocol/registration_answer.h"
#include "protocol/score_form.h"
#include "protocol/score_form_reader.h"
#include "server/core/competition.h"
#include "server/core/limits.h"
#include "server/core/mails.h"
#include "server/core/site_text.h"
#include "server/core/store_policy.h"

namespace server {

namespace {

// Rows on one page of the score list. scoreList uses it for the page count, the offset and the
// number of rows asked for, so the three stay in step.
constexpr std::int64_t pageSize = 50;
// Every body but a recording is a form, far smaller than this.
constexpr std::size_t formBodyLimit = protocol::formlimit::body;

// Lowers ASCII letters only and leaves other bytes as they are, so the result does not depend on
// the locale and UTF-8 text is not damaged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Reply plain(Status status, std::string text) { return {status, PlainText{std::move(text)}, {}}; }

// The default status suits the answer to a post: the browser fetches the new address with a GET,
// so reloading that page does not send the form again. The plain links in redirect pass found
// instead.
Reply seeOther(std::string location, Status status = Status::seeOther) {
    return {status, pages::Moved{std::move(location)}, {}};
}

Reply notFound() { return {Status::notFound, pages::NotFound{}, {}}; }

// The wait is in milliseconds but Retry-After counts whole seconds, so it is rounded up: 60000
// gives 60, 1500 gives 2 and 1 gives 1. Rounding down would invite the client back while it is
// still held.
Reply tooMany(Millis wait = 60'000) {
    return {
        Status::tooManyRequests, pages::TooMany{}, {{"Retry-After", std::to_string((wait + 999) / 1000)}}};
}

// Takes the text only when all of it is one decimal number that fits 64 bits. Empty text, "12a", "
// 5", "+5" and an overflowing value all give nullopt, while "-3" is accepted, so callers must
// bound the range themselves, as scoreList does with its page.
std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Accepts space (0x20) to tilde (0x7E). Bytes from 0x80 up fail whether char is signed or not: as
// negative values they miss the lower bound, as positive ones the upper.
bool printableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// HEAD is served by the GET rows, so the table needs none of its own for it. The comparison is
// case-sensitive, as HTTP method names are.
bool takes(Method method, std::string_view asked) {
    return method == Method::get ? asked == "GET" || asked == "HEAD" : asked == "POST";
}

const char* methodName(Method method) { return method == Method::get ? "GET" : "POST"; }

bool matches(std::string_view route, std::string_view path) {
    return route.ends_with('*') ? path.starts_with(route.substr(0, route.size() - 1)) : route == path;
}

// The game's own posts: no browser makes them, so they carry no form token.
bool fromTheGame(std::string_view path) {
    // route passes the table's path here to choose its check: these two posts are judged by their
    // origin, the remaining posts by their form token.
    return path == protocol::registrationPath || path == protocol::recordingPath;
}

// A view with forms of the site in it, which carry the request's token.
template <class V>
concept WithForms = requires(V view) {
    // Decided at compile time in handle: a view qualifies when a string can be assigned to its
    // csrf member. A new page with forms gets its token by having that field, with no list to
    // extend.
    view.csrf = std::string();
};

// A view in the request's language.
template <class V>
concept WithLanguage = requires(V view) {
    // Works like WithForms: a language member that can be assigned is enough for handle to fill it
    // in, and a view without one is passed over.
    view.language = Language::english;
};

// The answer's body and type from the view, its status by number.
WebResponse respond(Reply reply) {
    // The last step of every request, called by handle once language, token and cookies are in
    // place. Nothing may be added to the view after this, since the body is rendered here.
    WebResponse r;
    r.status = httpStatus(reply.status);
    std::visit(
        [&r](const auto& view) {
            using V = std::decay_t<decltype(view)>;
            // The branches are chosen at compile time for each view type. PlainText and Bytes
            // carry their body ready-made and need no pages::render; a type reaching the last
            // branch must have one.
            if constexpr (std::is_same_v<V, PlainText>) {
                r.contentType = "text/plain; charset=utf-8";
                r.body = view.text;
            } else if constexpr (std::is_same_v<V, Bytes>) {
                r.contentType = view.contentType;
                r.body = view.bytes;
            } else {
                // The three special cases below adjust type or headers and then still fall through
                // to render. A view that is none of them keeps the content type WebResponse starts
                // with.
                if constexpr (std::is_same_v<V, pages::Stylesheet>) r.contentType = "text/css; charset=utf-8";
                if constexpr (std::is_same_v<V, pages::CsvFile>) {
                    r.contentType = "text/csv; charset=utf-8; header=present";
                    r.headers.emplace_back("Content-Disposition",
                                           "attachment; filename=\"" + view.fileName + "\"");
                }
                if constexpr (std::is_same_v<V, pages::Moved>)
                    r.headers.emplace_back("Location", view.location);
                r.body = pages::render(view);
            }
        },
        reply.view);
    // Appended, not replaced by name: one answer can carry several Set-Cookie headers, for example
    // a session, a form token and the language choice.
    for (auto& header : reply.headers) r.headers.push_back(std::move(header));
    return r;
}

}  // namespace

// Returns the key of a problem text, or an empty string for an acceptable password. The length is
// counted in bytes, but since only printable ASCII gets past the second test, an accepted password
// has 8 to 16 characters as well.
std::string passwordProblem(std::string_view password) {
    if (password.size() < 8 || password.size() > 16) return "problem.passwordLength";
    if (!printableAscii(password)) return "problem.passwordSigns";
    return {};
}

bool plausibleEmail(std::string_view a) {
    if (a.size() < 3 || a.size() > 64) return false;
    std::size_t at = a.find('@');
    // Refuses a missing '@', an empty local part, a second '@' and an empty domain, in that order.
    // The last test matters below: front() and back() are undefined on an empty domain.
    if (at == std::string_view::npos || at == 0 || at != a.rfind('@') || at + 1 >= a.size()) return false;
    std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
    // Spaces, commas, double quotes, angle brackets and control characters are not in the set, so
    // an accepted address is a single address without a line break in it.
    for (char c : local) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    // Asks for at least one dot, and none at either end or next to another, so that no label of
    // the domain is empty.
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos ||
        domain.find('.') == std::string_view::npos)
        return false;
    for (char c : domain) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

// replays and credentials may be null. Without replays, takeReplay answers that recordings are not
// checked here; without credentials, checkPassword verifies the stored hash each time. The clock
// is passed in, so the times of sessions, codes and limits all come from one source.
ScoreService::ScoreService(const ServerConfig& config, Store& store, Crypto& crypto, Mailer& mailer,
                           Clock clock, ReplayWorker* replays, CredentialCache* credentials)
    : config_(config),
      store_(store),
      crypto_(crypto),
      mailer_(mailer),
      clock_(std::move(clock)),
      replays_(replays),
      credentials_(credentials),
      csrf_(crypto, config.publicUrl, config.secureCookies) {}

// The one table that route and bodyLimit both read, so a path cannot be served under one body
// limit and measured by another. In both, the first row that fits path and method wins. A path
// with a form has two rows, one to show it and one to take it.
std::span<const ScoreService::Route> ScoreService::routes() {
    using S = ScoreService;
    // Static, because the returned span only points at the rows: a local array would be gone when
    // the function returns.
    static const Route table[] = {
        {protocol::registrationPath, Method::post, formBodyLimit, &S::registerScore},
        {protocol::recordingPath, Method::post, maxRecordingBytes, &S::takeReplay},
        {"/", Method::get, formBodyLimit, &S::scoreList},
        {"/scores", Method::get, formBodyLimit, &S::scoreList},
        {"/style.css", Method::get, formBodyLimit, &S::stylesheet},
        {"/redirect.asp", Method::get, formBodyLimit, &S::redirect},
        {"/signup", Method::get, formBodyLimit, &S::signUpForm},
        {"/signup", Method::post, formBodyLimit, &S::signUp},
        {"/password", Method::get, formBodyLimit, &S::passwordForm},
        {"/password", Method::post, formBodyLimit, &S::password},
        {"/user/default.asp", Method::get, formBodyLimit, &S::userPage},
        {"/user/", Method::get, formBodyLimit, &S::userPage},
        {"/user/login", Method::post, formBodyLimit, &S::logIn},
        {"/user/logout", Method::post, formBodyLimit, &S::logOut},
        {"/version.asp", Method::get, formBodyLimit, &S::versionPage},
        {"/dll/", Method::get, formBodyLimit, &S::libraryPage},
        {"/dll", Method::get, formBodyLimit, &S::libraryPage},
        {"/sendgamefromgame.asp", Method::get, formBodyLimit, &S::sendGame},
        {"/watch/*", Method::get, formBodyLimit, &S::watch},
        {"/engine/*", Method::get, formBodyLimit, &S::engineFile},
        {"/play", Method::get, formBodyLimit, &S::play},
        {"/competitions", Method::get, formBodyLimit, &S::competitionsPage},
        {"/classes", Method::get, formBodyLimit, &S::classList},
        {"/class", Method::get, formBodyLimit, &S::classPage},
        {"/classes/mine", Method::get, formBodyLimit, &S::informerPage},
        {"/classes/mine", Method::post, formBodyLimit, &S::makeClass},
        {"/user/class", Method::post, formBodyLimit, &S::joinClass},
        {"/desk", Method::get, formBodyLimit, &S::desk},
        {"/desk/competition", Method::post, formBodyLimit, &S::deskCompetition},
        {"/desk/close", Method::post, formBodyLimit, &S::deskClose},
        {"/desk/hide", Method::post, formBodyLimit, &S::deskHide},
        {"/desk/informer", Method::post, formBodyLimit, &S::deskInformer},
        {"/desk/standings", Method::get, formBodyLimit, &S::deskStandings},
        {"/desk/export.csv", Method::get, formBodyLimit, &S::deskExport},
        {"/desk/review", Method::get, formBodyLimit, &S::deskReview},
        {"/desk/review", Method::post, formBodyLimit, &S::deskDecide},
        {"/optout", Method::get, formBodyLimit, &S::optOutForm},
        {"/optout", Method::post, formBodyLimit, &S::optOut},
    };
    return table;
}

// Runs the handler, then completes its view with what belongs to the request and not to the page:
// language, form token and cookies. Handlers can therefore leave those fields empty. The answer to
// a store failure goes through the same steps.
WebResponse ScoreService::handle(const WebRequest& request) {
    Reply reply;
    try {
        reply = route(request);
    } catch (const StoreError&) {
        // Never "0": the game reads the status as a failure and the player may try again.
        reply = plain(Status::unavailable, "database unavailable\n");
    }
    // The visitor takes the view by reference and changes it in place, before respond renders it.
    // A Set-Cookie for the token goes out only when issue hands one back.
    std::visit(
        [&](auto& view) {
            if constexpr (WithLanguage<std::decay_t<decltype(view)>>) view.language = chooseLanguage(request);
            if constexpr (WithForms<std::decay_t<decltype(view)>>) {
                csrf::Issued issued = csrf_.issue(request);
                view.csrf = std::move(issued.token);
                if (!issued.setCookie.empty())
                    reply.headers.emplace_back("Set-Cookie", std::move(issued.setCookie));
            }
        },
        reply.view);
    // The language switch's choice is remembered for the site's later pages.
    if (const std::string asked = param(request.query, "lang"); asked == "sv" || asked == "en")
        reply.headers.emplace_back("Set-Cookie", std::string(languageCookie) + "=" + asked +
                                                     "; Path=/; Max-Age=31536000; SameSite=Lax" +
                                                     (config_.secureCookies ? "; Secure" : ""));
    return respond(std::move(reply));
}

// Needs only the method and path, so it can be asked before a body is read. An unknown path gets
// the form limit. A known path with a method it does not take gets the largest limit among its
// rows, so a PUT to the recording path is measured by 4 MiB and can still be answered by route as
// a wrong method.
std::size_t ScoreService::bodyLimit(std::string_view method, std::string_view path) const {
    std::optional<std::size_t> largest;
    for (const Route& r : routes()) {
        if (!matches(r.path, path)) continue;
        if (takes(r.method, method)) return r.bodyLimit;
        largest = std::max(largest.value_or(0), r.bodyLimit);
    }
    return largest.value_or(formBodyLimit);
}

// Finds the row and runs its handler. The forgery check for posts sits here, ahead of the handler,
// so a new post route is covered by being in the table. A path that matches with no fitting method
// is answered with the methods it does take.
Reply ScoreService::route(const WebRequest& q) {
    std::string allowed;
    for (const Route& r : routes()) {
        if (!matches(r.path, q.path)) continue;
        if (takes(r.method, q.method)) {
            if (r.method == Method::post) {
                const bool forged =
                    fromTheGame(r.path) ? !csrf_.originAllowed(q) : csrf_.check(q) != csrf::Verdict::pass;
                // Nothing is done: the player reloads the form and sends it again.
                if (forged) return {Status::forbidden, pages::BadRequest{"problem.forged"}, {}};
            }
            return (this->*r.handler)(q);
        }
        // Collects the methods of the rows that fit the path only: a DELETE to "/signup" ends with
        // "GET, POST" for the Allow header.
        allowed += (allowed.empty() ? "" : ", ") + std::string(methodName(r.method));
    }
    // Each row that matched the path has added its method, so an empty text means that no row did,
    // and the answer is "not found" rather than "method not allowed".
    if (allowed.empty()) return notFound();
    Reply r = plain(Status::methodNotAllowed, "method not allowed\n");
    r.headers.emplace_back("Allow", allowed);
    return r;
}

// A count of 0 switches the limit off, and the store is then not touched. Callers put a prefix
// such as "signup-address:" before the key, so that the limits of different actions do not share a
// counter.
bool ScoreService::allow(const std::string& key, const RateLimit& limit) {
    if (limit.count == 0) return true;
    return allowAttempt(store_, key, clock_(), limit.windowSeconds * 1000, limit.count);
}

// Shared by registerScore and logIn. The holds are looked at before the password, so while one
// lasts even the right password is turned away and no slow hash is computed. An unknown account
// takes the same path and ends as wrong, with its failures counted; a result of right therefore
// means that user is set.
ScoreService::PasswordCheck ScoreService::checkPassword(const std::optional<User>& user,
                                                        std::string_view account, std::string_view password,
                                                        const std::string& clientAddress,
                                                        const RateLimit& perAddress) {
    using Result = PasswordCheck::Result;
    // Read once, so that the three counters and their waits are judged at the same instant.
    const Millis now = clock_();
    const std::string network = networkOf(clientAddress);
    // Three counters for three patterns: one network trying one account, many networks trying one
    // account, and one network trying many accounts.
    const std::string pairKey = "failed:" + emailKey(account) + "|" + network,
                      accountKey = "failed-account:" + emailKey(account),
                      networkKey = "failed-network:" + network;
    const Failures pair = store_.failuresOf(pairKey, now);
    // The account-wide count is consulted only when this network has itself failed on this
    // account. Failures from elsewhere thus cannot lock out an owner who signs in from a network
    // with none.
    if (pair.count > 0) {
        if (const Millis until = pair.last + failureWait(pair.count); now < until)
            return {Result::held, until - now};
        const Failures all = store_.failuresOf(accountKey, now);
        if (config_.loginPerAccount.count > 0 && all.count >= config_.loginPerAccount.count)
            return {Result::held, all.last + config_.loginPerAccount.windowSeconds * 1000 - now};
    }
    // The key is the same for both callers but the limit is theirs: failures while registering
    // scores and while logging in add up in one counter, which each caller measures against its
    // own perAddress.
    if (const Failures mine = store_.failuresOf(networkKey, now);
        perAddress.count > 0 && mine.count >= perAddress.count)
        return {Result::held, mine.last + perAddress.windowSeconds * 1000 - now};
    // A player registering again soon skips the slow check; a wrong password never does.
    const bool known = user && credentials_ && credentials_->holds(user->id, user->passwordHash, password);
    // The stored hash is part of what the cache is asked, along with id and password. The slow
    // verifyPassword runs only when the cache does not know the password.
    if (user && (known || crypto_.verifyPassword(user->passwordHash, password))) {
        if (!known && credentials_) credentials_->remember(user->id, user->passwordHash, password);
        // Only the pair's failures are forgotten. The account and network counts run on, so a
        // network cannot reset its count by logging in to one account it owns between guesses at
        // others.
        if (pair.count > 0) store_.clearFailures(pairKey);
        return {Result::right, 0};
    }
    // A pair is remembered for a day, so its waits keep doubling across the windows.
    store_.addFailure(pairKey, now, now + 24 * 60 * 60 * 1000);
    // These two counts are given the length of their configured windows, unlike the pair's fixed
    // day.
    store_.addFailure(accountKey, now, now + config_.loginPerAccount.windowSeconds * 1000);
    store_.addFailure(networkKey, now, now + perAddress.windowSeconds * 1000);
    return {Result::wrong, 0};
}

// The order decides what the sender learns: a malformed form, then a hold, then an unknown user,
// then a wrong password, and only after that the account's own limit. Beyond that point the answer
// is "recorded", whatever the later checks find.
Reply ScoreService::registerScore(const WebRequest& q) {
    protocol::ScoreFormReading read = protocol::readScoreForm(q.body, config_.scrambleKey);
    if (!read.form) return plain(Status::badRequest, "malformed score form: " + read.error + "\n");
    const protocol::ScoreForm& f = *read.form;

    std::optional<User> user = store_.findUser(f.userName);
    const PasswordCheck checked =
        checkPassword(user, f.userName, f.password, q.clientAddress, config_.registerPerAddress);
    // Comes before the test for an unknown user, because checkPassword counts failures for names
    // without an account too and can hold them.
    if (checked.result == PasswordCheck::Result::held) {
        Reply r = plain(Status::tooManyRequests, "too many attempts\n");
        r.headers.emplace_back("Retry-After", std::to_string((checked.wait + 999) / 1000));
        return r;
    }
    // Must come before the test for a wrong password: checkPassword reports a missing user as
    // wrong, so in the other order the player would be told the wrong thing.
    if (!user)
        return plain(Status::ok, protocol::writeRegistrationAnswer(protocol::answercode::unknownUser,
                                                                   config_.gameVersion));
    if (checked.result == PasswordCheck::Result::wrong)
        return plain(Status::ok, protocol::writeRegistrationAnswer(protocol::answercode::wrongPassword,
                                                                   config_.gameVersion));
    // Counted only once the password is right: the account's own registrations, which no one
    // else can use up.
    if (!allow("register-account:" + emailKey(f.userName), config_.registerPerAccount))
        return plain(Status::tooManyRequests, "too many attempts\n");

    // Whatever fails here is still answered as recorded, so a cheater learns nothing; only the
    // operator sees why the score stays off the list.
    std::string reason;
    // The first rule that fails gives the reason; an empty reason leaves the score unhidden. An
    // empty releasedBuilds skips the last rule, otherwise checksum and length must match one
    // listed build as a pair.
    if (f.score < 0)
        reason = "the game found its counters tampered with";
    else if (f.gameId != protocol::gameId)
        reason = "game id " + std::to_string(f.gameId);
    else if (f.scoreAndUser != protocol::scoreAndUser(f.score, f.userName))
        reason = "fa does not match score and user name";
    else if (f.lengthPlusScore != protocol::lengthPlusScore(f.length, f.score))
        reason = "fb does not match length and score";
    else if (!f.checks.consistent() || f.checks.decode() != f.score)
        reason = "the best score's stored form does not match the score";
    else if (!config_.releasedBuilds.empty() &&
             std::find(config_.releasedBuilds.begin(), config_.releasedBuilds.end(),
                       std::pair{f.checksum, f.length}) == config_.releasedBuilds.end())
        reason = "not a released build";

    Registration r;
    r.userId = user->id;
    r.score = f.score;
    r.gameTime = f.gameTime;
    r.totalTime = f.totalTime;
    // Assigns only the Fingerprint part of the registration; the fields set above and below are
    // outside it and keep their values.
    static_cast<protocol::Fingerprint&>(r) = f;
    r.clientAddress = q.clientAddress;
    r.hiddenReason = reason;
    r.at = clock_();
    // The code itself leaves only in the answer to the game, and the store gets its digest.
    // userPage digests the code it is given in the same way to find it again.
    const std::string code = crypto_.randomCode();
    r.grantedCode = crypto_.digest(code);
    r.grantedPurpose = "login";
    r.grantedExpires = r.at + lifetime::loginCode;
    const std::int64_t id = store_.addRegistration(r);  // durable, with its code, before the answer leaves
    // The same code keys the recording the game posts next, under a digest of its own so that
    // taking one never uses up the other. Without it the score is still recorded, just never verified.
    try {
        // The owner stored with a "replay" code is the registration's id, not a user's. takeReplay
        // reads it back from kept->userId and looks up a registration with it.
        store_.putCode("replay", replayDigest(code), id, r.at + lifetime::replayCode);
    } catch (const StoreError&) {
    }
    return plain(Status::ok, protocol::writeRegistrationAnswer(protocol::answercode::recorded,
                                                               config_.gameVersion, code));
}

// registerScore and takeReplay must derive the same digest from a code, or the recording would not
// find its registration. Both go through this function.
std::string ScoreService::replayDigest(const std::string& code) { return crypto_.digest("replay:" + code); }

// Synchronous: the game waits for this answer on its registration thread anyway, and the worker's
// limits bound the wait; a verdict is in the store before the game opens the player's page.
Reply ScoreService::takeReplay(const WebRequest& q) {
    if (q.body.size() > maxRecordingBytes)
        return plain(Status::payloadTooLarge,
                     "recording longer than " + std::to_string(maxRecordingBytes) + " bytes\n");
    const std::string code = param(q.query, "logincode");
    // Overlong codes are turned away before anything is hashed or looked up; the same bound of 64
    // guards cookies and the codes in links.
    if (code.empty() || code.size() > 64) return plain(Status::badRequest, "no login code\n");
    if (!replays_) return plain(Status::unavailable, "recordings are not checked here\n");
    const std::string digest = replayDigest(code);
    // The code is taken before its expiry is compared, so an expired one does not stay behind.
    // Unknown, used and expired codes all end in the same refusal below.
    std::optional<KeptCode> kept = store_.takeCode("replay", digest);
    if (kept && kept->expires <= clock_()) kept.reset();
    std::optional<Registration> registration;
    if (kept) registration = store_.registrationById(kept->userId);
    if (!registration) return plain(Status::forbidden, "that code has expired or was used already\n");
    // From here on the id is a registration's, despite the name of the field it comes from.
    const std::int64_t id = kept->userId;

    // A recording proves one game: one seen before, for any registration, proves nothing more.
    const std::string recordingDigest = crypto_.digest(q.body);
    const char* const seenBefore = "this recording was sent before, for another registration";
    // A match with this same registration is let through and replayed; only a recording held by
    // another one is refused without starting a worker.
    if (const std::optional<std::int64_t> first = store_.registrationWithRecording(recordingDigest);
        first && *first != id) {
        store_.keepRecording(id, recordingDigest, q.body);
        store_.setVerdict(id, false, seenBefore);
        return plain(Status::ok, std::string("not verified: ") + seenBefore + "\n");
    }

    const ReplayOutcome outcome = replays_->replay(q.body);
    if (outcome.kind == ReplayOutcome::Kind::busy) {
        // Not the recording's fault: its code stays good for the time it had left, and no verdict
        // is kept, so the game's next try is checked as the first would have been.
        store_.putCode("replay", digest, id, kept->expires);
        Reply r = plain(Status::unavailable, "too busy, try later\n");
        r.headers.emplace_back("Retry-After", "5");
        return r;
    }
    // An empty reason means that the recording proves the score. The text is both stored as the
    // verdict and sent back, so verdictReason words it for the player.
    std::string reason = verdictReason(outcome, *registration);
    // Every recording that could be read is kept with its digest, verified or not: reviewing a
    // score is watching it, and a recording seen again proves nothing more.
    if (outcome.kind != ReplayOutcome::Kind::unreadable) {
        store_.keepRecording(id, recordingDigest, q.body);
        // Two sends of one recording at once both pass the look above; the registration that
        // holds it first keeps it.
        if (store_.registrationWithRecording(recordingDigest) != id) reason = seenBefore;
    }
    // Proven but not like real play: off the verified lists until the desk has looked. The game
    // is answered as for any proven score; the desk's decision is the player's to see.
    const std::string doubt = reason.empty() ? reviewReason(outcome) : std::string();
    // doubt can be set only when reason is empty, so the two calls exclude each other: a proven
    // but odd score waits for the desk, and anything else gets its verdict now, true or false.
    if (!doubt.empty())
        store_.setToReview(id, outcome.level, doubt);
    else
        store_.setVerdict(id, reason.empty(), reason);
    // The verdict is already stored at this point, so the player's page can show why; the status
    // only tells the game that its upload was not a recording.
    if (outcome.kind == ReplayOutcome::Kind::unreadable)
        return plain(Status::badRequest, "not a recording: " + outcome.error + "\n");
    return plain(Status::ok, reason.empty() ? "verified\n" : "not verified: " + reason + "\n");
}

// Does two things for a list row: returns why its score is unverified and sets toReview on the
// entry itself. A verified row returns at once and costs no lookup.
std::string ScoreService::verdictOf(ListEntry& e) {
    if (e.verified) return {};
    const std::optional<Registration> r = store_.registrationById(e.registrationId);
    e.toReview = r && r->toReview;
    return r ? r->verdict : std::string();
}

// The choice runs from the most specific: a competition named in the query, then the running one
// unless all=1 is given, then the all-time list. A competition value that is not a number counts
// as not given.
Reply ScoreService::scoreList(const WebRequest& q) {
    // A competition when one is asked for or running; the all-time list a click away.
    if (std::optional<std::int64_t> asked = number(param(q.query, "competition")))
        return competitionList(q, *asked);
    if (param(q.query, "all") != "1")
        if (std::optional<Competition> current = currentCompetition(store_.competitions(), clock_()))
            return competitionList(q, current->id);
    pages::ScoreList view;
    // The list players trust is the default; /scores lists every registered score.
    view.verifiedOnly = q.path == "/" || param(q.query, "verified") == "1";
    // Counted with the same filter that bestScores gets below. With different filters the page
    // count would not fit the rows.
    view.players = store_.playerCount(view.verifiedOnly);
    // Rounds up, with at least one page: 0 players give 1, 50 give 1 and 51 give 2. The minimum
    // also keeps the clamp below valid, as its upper bound must not lie under its lower one.
    view.pages = std::max<std::int64_t>(1, (view.players + pageSize - 1) / pageSize);
    // A missing or unreadable page becomes 1, and one outside the range goes to the nearest end.
    // Page 3 then reads from offset 100.
    view.page = std::clamp<std::int64_t>(number(param(q.query, "page")).value_or(1), 1, view.pages);
    view.entries = store_.bestScores((view.page - 1) * pageSize, pageSize, view.verifiedOnly);
    // unverifiedWhy runs parallel to entries: one text is pushed for each row, an empty one for a
    // verified score, so the same index fits both.
    if (!view.verifiedOnly)
        for (ListEntry& e : view.entries) {
            view.unverifiedWhy.push_back(verdictOf(e));
        }
    return {Status::ok, std::move(view), {}};
}

Reply ScoreService::stylesheet(const WebRequest&) { return {Status::ok, pages::Stylesheet{}, {}}; }

Reply ScoreService::redirect(const WebRequest& q) {
    const std::string button = param(q.query, "button");
    // Only these targets: the addresses come from the configuration, never from the request.
    if (button == "ovista") return seeOther(config_.ovistaUrl, Status::found);
    if (button == "kelvara") return seeOther(config_.kelvaraUrl, Status::found);
    if (button == "new_user") return seeOther("/signup", Status::found);
    // The player's name follows the word directly: "getpassanna" leads to "/password?user=anna", 7
    // being the length of "getpass". The name is encoded so that an '&' or '#' in it stays part of
    // the value.
    if (button.starts_with("getpass")) {
        std::string user = button.substr(7);
        return seeOther(user.empty() ? "/password" : "/password?user=" + protocol::encodeQueryValue(user),
                        Status::found);
    }
    return notFound();
}

Reply ScoreService::signUpForm(const WebRequest& q) {
    return {Status::ok, pages::SignUpForm{{}, {}, {}, param(q.query, "class")}, {}};
}

// The checks that cost little come first, and the password is hashed only for a form that passed
// them. Each refusal hands back the address and class code but not the password, so the player
// need not type the rest again.
Reply ScoreService::signUp(const WebRequest& q) {
    Params form = parseUrlEncoded(q.body);
    std::string email = param(form, "email"), pw = param(form, "password"), code = param(form, "class");
    if (!allow("signup-address:" + networkOf(q.clientAddress), config_.signupPerAddress)) return tooMany();
    if (!plausibleEmail(email))
        return {Status::badRequest, pages::SignUpForm{email, "problem.email", {}, code}, {}};
    if (std::string problem = passwordProblem(pw); !problem.empty())
        return {Status::badRequest, pages::SignUpForm{email, problem, {}, code}, {}};
    // The code before the account, so that a mistyped one loses nothing.
    if (!code.empty() && !store_.classByCode(code))
        return {Status::badRequest, pages::SignUpForm{email, "problem.noClass", {}, code}, {}};
    std::string hash = crypto_.hashPassword(pw);
    // An empty hash means that none could be made just now. It must not reach createUser, which
    // would store an account with no usable password.
    if (hash.empty()) return {Status::unavailable, pages::SignUpForm{email, "problem.busy", {}, code}, {}};
    // The store decides whether the address was free. No separate lookup comes first, as another
    // sign-up could slip in between the two.
    std::optional<std::int64_t> id = store_.createUser(email, hash, clock_());
    if (!id) return {Status::conflict, pages::SignUpForm{email, "problem.accountExists", {}, code}, {}};
    if (!code.empty()) joinWithCode(*id, code);
    return {Status::ok, pages::Welcome{email}, {}};
}

Reply ScoreService::passwordForm(const WebRequest& q) {
    return {
        Status::ok, pages::PasswordPage{pages::PasswordPage::Shows::ask, param(q.query, "user"), {}, {}}, {}};
}

// One address takes both steps of a reset: with action "set" it trades a mailed code for a new
// password, otherwise it mails a code. The set branch returns on every path, so the mailing part
// below never runs for it.
Reply ScoreService::password(const WebRequest& q) {
    using Shows = pages::PasswordPage::Shows;
    auto shown = [](Status status, Shows shows, const std::string& email, std::string problem = {}) {
        return Reply{status, pages::PasswordPage{shows, email, std::move(problem), {}}, {}};
    };
    Params form = parseUrlEncoded(q.body);
    std::string email = param(form, "email");
    const std::string network = networkOf(q.clientAddress);
    if (param(form, "action") == "set") {
        if (!allow("reset-address:" + network, config_.loginPerAddress)) return tooMany();
        std::string pw = param(form, "password");
        // Tested before the code is taken, so a password that breaks the rules does not cost the
        // player the mailed code.
        if (std::string problem = passwordProblem(pw); !problem.empty())
            return shown(Status::badRequest, Shows::badPassword, email, problem);
        std::optional<User> user = store_.findUser(email);
        std::optional<std::int64_t> owner;
        if (user) owner = takeLiveCode(store_, "reset", crypto_.digest(param(form, "code")), clock_());
        // The code must belong to the account named in the form, not merely be alive. An unknown
        // account, a dead code and another account's code get the same answer.
        if (!user || !owner || *owner != user->id) return shown(Status::badRequest, Shows::wrongCode, email);
        std::string hash = crypto_.hashPassword(pw);
        if (hash.empty()) return shown(Status::unavailable, Shows::busy, email);
        store_.setPasswordHash(user->id, hash);
        if (credentials_) credentials_->forget(user->id);
        // Whoever knew the old password or held another code is out from now on.
        store_.dropCodesOf("reset", user->id);
        store_.dropSessionsOf(user->id);
        return shown(Status::ok, Shows::done, email);
    }
    if (!plausibleEmail(email)) return shown(Status::badRequest, Shows::badAddress, email);
    if (!mailer_.configured()) return shown(Status::unavailable, Shows::noMail, email);
    // Per account from each network: mails asked from elsewhere never use up the owner's.
    if (!allow("reset-address:" + network, config_.loginPerAddress) ||
        !allow("reset-account:" + emailKey(email) + "|" + network, config_.resetPerAccount))
        return tooMany();
    // The same answer whether or not the account exists.
    if (std::optional<User> user = store_.findUser(email)) {
        // Only the digest is stored; the code itself goes out in the mail alone.
        std::string code = crypto_.randomCode();
        store_.dropCodesOf("reset", user->id);  // the newest code is the only one alive
        store_.putCode("reset", crypto_.digest(code), user->id, clock_() + lifetime::resetCode);
        mailer_.send(mails::passwordCode(user->email, code, config_.publicUrl, chooseLanguage(q)));
    }
    return shown(Status::ok, Shows::codeSent, email);
}

// Only the cookie's digest is looked up, as startSession stored it. The result is empty without a
// cookie, for an unknown or ended session, and when the user behind it cannot be found.
std::optional<User> ScoreService::sessionOf(const WebRequest& q) {
    std::string cookie = cookieValue(q.cookieHeader, sessionCookie);
    if (cookie.empty() || cookie.size() > 64) return std::nullopt;
    std::optional<std::int64_t> id = store_.sessionUser(crypto_.digest(cookie), clock_());
    if (!id) return std::nullopt;
    return store_.userById(*id);
}

// Called once the caller has proved who the player is, by password in logIn or by the game's code
// in userPage. Each call makes a new random cookie, never reusing a value the browser sent, and
// the store gets only its digest.
Reply ScoreService::startSession(std::int64_t userId) {
    std::string cookie = crypto_.randomCode();
    store_.putSession(crypto_.digest(cookie), userId, clock_() + lifetime::session);
    // The address it leads to holds nothing secret; the cookie is for this site's pages alone.
    Reply r = seeOther("/user/default.asp?gameid=" + std::to_string(protocol::gameId));
    // lifetime::session is in milliseconds and Max-Age in seconds, hence the division; cookie and
    // stored session then end together. HttpOnly keeps page scripts from reading the cookie.
    r.headers.emplace_back("Set-Cookie", std::string(sessionCookie) + "=" + cookie +
                                             "; Path=/; Max-Age=" + std::to_string(lifetime::session / 1000) +
                                             "; HttpOnly; SameSite=Strict" +
                                             (config_.secureCookies ? "; Secure" : ""));
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

// Two ways in. With a logincode, the link the game opens is traded for a session and redirected to
// an address without the code, so it does not linger in the address bar. Without one, the session
// cookie decides between the player's page and the login form.
Reply ScoreService::userPage(const WebRequest& q) {
    std::string code = param(q.query, "logincode");
    if (!code.empty()) {
        std::optional<std::int64_t> id;
        if (code.size() <= 64) id = takeLiveCode(store_, "login", crypto_.digest(code), clock_());
        std::optional<User> user;
        if (id) user = store_.userById(*id);
        // The code belongs to one account: a code with another name goes nowhere.
        if (user && lower(user->email) == lower(param(q.query, "loginname"))) return startSession(user->id);
        return {Status::badRequest, pages::LogInForm{param(q.query, "loginname"), {}, true, {}}, {}};
    }
    std::optional<User> user = sessionOf(q);
    if (!user) return {Status::ok, pages::LogInForm{param(q.query, "loginname"), {}, false, {}}, {}};
    pages::PlayerPage view;
    view.email = user->email;
    view.place = store_.placeOf(user->id);
    if (view.place) {
        // Shows five places starting two above the player: place 10 asks for offset 7 and gets
        // places 8 to 12. Near the top the start is held at 1, so place 1 sees 1 to 5.
        std::int64_t first = std::max<std::int64_t>(1, *view.place - 2);
        view.players = store_.playerCount();
        view.nearby = store_.bestScores(first - 1, 5);
    }
    view.own = store_.scoresOf(user->id, 20);
    view.hiddenReason = store_.playerHiddenReason(user->id);
    // A class that can no longer be found is left out of the list instead of failing the page.
    for (std::int64_t classId : store_.classesOfPlayer(user->id))
        if (std::optional<SchoolClass> k = store_.classById(classId))
            view.classes.push_back(k->name + ", " + k->school);
    return {Status::ok, std::move(view), {{"Cache-Control", "no-store"}}};
}

Reply ScoreService::logIn(const WebRequest& q) {
    Params form = parseUrlEncoded(q.body);
    std::string email = param(form, "email");
    std::optional<User> user = store_.findUser(email);
    const PasswordCheck checked =
        checkPassword(user, email, param(form, "password"), q.clientAddress, config_.loginPerAddress);
    if (checked.result == PasswordCheck::Result::held) return tooMany(checked.wait);
    if (checked.result == PasswordCheck::Result::wrong)
        return {Status::badRequest, pages::LogInForm{email, "problem.wrongPassword", false, {}}, {}};
    // Reached only with the result right, which checkPassword gives only for a user that exists,
    // so the optional is set here. An unknown address has already been answered above with the
    // same message as a wrong password.
    return startSession(user->id);
}

// Ends the session in the store as well as in the browser: clearing the cookie alone would leave a
// copy of it valid. Without a usable cookie the answer is the same, so logging out twice does no
// harm.
Reply ScoreService::logOut(const WebRequest& q) {
    std::string cookie = cookieValue(q.cookieHeader, sessionCookie);
    if (!cookie.empty() && cookie.size() <= 64) store_.dropSession(crypto_.digest(cookie));
    Reply r = seeOther("/scores");
    r.headers.emplace_back("Set-Cookie",
                           std::string(sessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
    return r;
}

Reply ScoreService::versionPage(const WebRequest& q) {
    std::optional<std::int64_t> asked = number(param(q.query, "gameid"));
    return {Status::ok,
            pages::VersionPage{config_.gameVersion,
                               asked && *asked == config_.gameVersion && config_.gameVersion > 1},
            {}};
}

Reply ScoreService::libraryPage(const WebRequest&) { return {Status::ok, pages::LibraryPage{}, {}}; }

// Checks run from the form of the request to the limits: computer id and game, both addresses, the
// sender's limits, the recipient's opt-out, and last the recipient's one mail a day. Only then is
// a mail made and the request stored.
Reply ScoreService::sendGame(const WebRequest& q) {
    using Outcome = pages::SendGamePage::Outcome;
    const std::string computer = param(q.query, "computerid"), from = param(q.query, "from"),
                      to = param(q.query, "to");
    // Tests the length and character set of a GUID's text, 36 hex digits and dashes; where the
    // dashes stand is not looked at. The id is lowered before it becomes a limit key, so changing
    // its case does not start a new count.
    const bool computerOk =
        computer.size() == 36 && std::all_of(computer.begin(), computer.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '-';
        });
    // number gives an empty optional for a missing or unreadable gameid, and that never equals the
    // game's id, so such requests are refused here too.
    if (!computerOk || number(param(q.query, "gameid")) != protocol::gameId)
        return {Status::badRequest, pages::BadRequest{"problem.notFromGame"}, {}};
    if (!plausibleEmail(from) || !plausibleEmail(to))
        return {Status::badRequest, pages::SendGamePage{Outcome::badAddresses, to}, {}};
    // Per network as well as per computer id: a new id each time buys nothing.
    if (!allow("send-computer:" + lower(computer), config_.sendPerComputer) ||
        !allow("send-address:" + networkOf(q.clientAddress), config_.sendPerAddress))
        return tooMany();
    if (store_.optedOut(emailKey(to))) return {Status::ok, pages::SendGamePage{Outcome::optedOut, to}, {}};
    // The key names only the recipient, so the one mail per day holds across all senders and
    // networks together.
    if (!allow("send-to:" + emailKey(to), RateLimit{1, 24 * 60 * 60}))
        return {Status::tooManyRequests, pages::SendGamePage{Outcome::sentToday, to}, {}};
    SendRequest request{computer, from, to, q.clientAddress, false, clock_()};
    if (mailer_.configured()) {
        // The opt-out link is stored before the mail leaves, so it already works when the mail
        // arrives. The mail carries the code, the store its digest.
        const std::string code = crypto_.randomCode();
        store_.addOptOutLink(crypto_.digest(code), emailKey(to));
        request.mailed = mailer_.send(mails::sendGame(to, from, config_.publicUrl, code));
    }
    // Stored whether or not a mail went out; mailed stays false unless send reported success. The
    // page then tells apart a mail sent, a mail that failed, and a request merely kept because no
    // mailer is set up.
    store_.addSendRequest(request);
    const Outcome outcome = request.mailed         ? Outcome::mailed
                            : mailer_.configured() ? Outcome::notMailed
                                                   : Outcome::kept;
    return {Status::ok, pages::SendGamePage{outcome, to}, {}};
}

// Only looks the link up and changes nothing, so opening it any number of times is harmless. The
// code goes into the view for the form to send on to optOut.
Reply ScoreService::optOutForm(const WebRequest& q) {
    using Shows = pages::OptOutPage::Shows;
    const std::string code = param(q.query, "code");
    if (code.empty() || code.size() > 64 || !store_.optOutLinkAddress(crypto_.digest(code)))
        return {Status::notFound, pages::OptOutPage{Shows::unknownLink, {}, {}}, {}};
    return {Status::ok, pages::OptOutPage{Shows::ask, code, {}}, {{"Cache-Control", "no-store"}}};
}

// A form, not the link itself: a mail scanner that follows every link opts nobody out.
Reply ScoreService::optOut(const WebRequest& q) {
    using Shows = pages::OptOutPage::Shows;
    const std::string code = param(parseUrlEncoded(q.body), "code");
    std::optional<std::string> address;
    // The address comes from the stored link, not from the form, so a code can opt out only the
    // address it was mailed to.
    if (!code.empty() && code.size() <= 64) address = store_.optOutLinkAddress(crypto_.digest(code));
    if (!address) return {Status::notFound, pages::OptOutPage{Shows::unknownLink, {}, {}}, {}};
    // From now on sendGame finds this address in optedOut and makes no mail to it. Both sides use
    // the emailKey form of the address: sendGame stored it that way with the link.
    store_.optOut(*address, clock_());
    return {Status::ok, pages::OptOutPage{Shows::done, {}, {}}, {}};
}

}  // namespace server
