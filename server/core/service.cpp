// The score server's endpoints and pages.
#include "server/core/service.h"

#include <algorithm>
#include <charconv>

#include "online/hex_text.h"
#include "online/score_form_reader.h"
#include "scene/counter.h"
#include "server/core/pages.h"
#include "server/core/store_policy.h"

namespace server {

namespace {

constexpr std::int32_t expectedGameId = 23;
constexpr std::int64_t pageSize = 50;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

WebResponse page(int status, std::string_view title, std::string_view body) {
    WebResponse r;
    r.status = status;
    r.body = pages::layout(title, body);
    return r;
}

WebResponse plain(int status, std::string text) {
    WebResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
}

WebResponse seeOther(std::string location, int status = 303) {
    WebResponse r;
    r.status = status;
    r.headers.emplace_back("Location", std::move(location));
    r.body = pages::layout(
        "Moved", "<p>On to <a href=\"" + escapeHtml(r.headers.back().second) + "\">the page</a>.</p>");
    return r;
}

WebResponse notFound() {
    return page(404, "Not found", "<p>There is no such page. <a href=\"/\">The high scores</a>.</p>");
}

WebResponse badRequest(std::string_view why) {
    return page(400, "Bad request", "<p class=\"error\">" + escapeHtml(why) + "</p>");
}

WebResponse tooMany() {
    WebResponse r =
        page(429, "Slow down", "<p class=\"error\">Too many attempts. Please try again later.</p>");
    r.headers.emplace_back("Retry-After", "60");
    return r;
}

std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

bool printableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The game takes passwords of at most 16 characters and sends them in its own code page, so only
// printable ASCII reaches the server the same way from the browser and from the game.
std::string passwordProblem(std::string_view password) {
    if (password.size() < 8 || password.size() > 16) return "The password must have 8 to 16 characters.";
    if (!printableAscii(password))
        return "The password may hold letters A-Z, digits, blanks and ASCII signs only.";
    return {};
}

std::string hidden(const std::string& value, const std::string& name) {
    return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + escapeHtml(value) + "\">";
}

std::string field(const char* label, const char* name, const char* type, const std::string& value = {},
                  const char* extra = "") {
    return std::string("<label for=\"") + name + "\">" + label + "</label><input id=\"" + name +
           "\" name=\"" + name + "\" type=\"" + type + "\" value=\"" + escapeHtml(value) + "\" " + extra +
           ">";
}

std::string signUpForm(const std::string& email, const std::string& problem) {
    std::string body;
    if (!problem.empty()) body += "<p class=\"error\">" + escapeHtml(problem) + "</p>";
    body +=
        "<p>One account for the high-score list. Your e-mail address is your user name in the game; "
        "only its first part is shown on the list.</p>"
        "<form method=\"post\" action=\"/signup\">" +
        field("E-mail address", "email", "email", email,
              "required maxlength=\"64\" autocomplete=\"username\"") +
        field("Password (8 to 16 characters)", "password", "password", {},
              "required minlength=\"8\" maxlength=\"16\" autocomplete=\"new-password\"") +
        "<button type=\"submit\">Create account</button></form>";
    return body;
}

std::string logInForm(const std::string& email, const std::string& problem) {
    std::string body;
    if (!problem.empty()) body += "<p class=\"error\">" + escapeHtml(problem) + "</p>";
    body +=
        "<p>Log in to see your scores and your place.</p><form method=\"post\" action=\"/user/login\">" +
        field("E-mail address", "email", "email", email,
              "required maxlength=\"64\" autocomplete=\"username\"") +
        field("Password", "password", "password", {},
              "required maxlength=\"16\" autocomplete=\"current-password\"") +
        "<button type=\"submit\">Log in</button></form><p>No account yet? <a href=\"/signup\">Sign up</a>. "
        "Forgot the password? <a href=\"/password\">Set a new one</a>.</p>";
    return body;
}

}  // namespace

bool plausibleEmail(std::string_view a) {
    if (a.size() < 3 || a.size() > 64) return false;
    std::size_t at = a.find('@');
    if (at == std::string_view::npos || at == 0 || at != a.rfind('@') || at + 1 >= a.size()) return false;
    std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
    for (char c : local) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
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

ScoreService::ScoreService(const ServerConfig& config, Store& store, Crypto& crypto, Mailer& mailer,
                           Clock clock, ReplayWorker* replays)
    : config_(config),
      store_(store),
      crypto_(crypto),
      mailer_(mailer),
      clock_(std::move(clock)),
      replays_(replays) {}

WebResponse ScoreService::handle(const WebRequest& request) {
    try {
        return route(request);
    } catch (const StoreError&) {
        // Never "0": the game reads the status as a failure and the player may try again.
        return plain(503, "database unavailable\n");
    }
}

std::size_t ScoreService::bodyLimit(std::string_view method, std::string_view path) const {
    if (method == "POST" && path == "/replay.asp") return maxRecordingBytes;
    return online::formlimit::body;
}

WebResponse ScoreService::route(const WebRequest& q) {
    const std::string& p = q.path;
    const bool get = q.method == "GET" || q.method == "HEAD";
    const bool post = q.method == "POST";
    auto only = [&](bool ok, auto&& handler) -> WebResponse {
        if (!ok) {
            WebResponse r = plain(405, "method not allowed\n");
            r.headers.emplace_back("Allow", get ? "POST" : "GET");
            return r;
        }
        return handler();
    };
    if (p == "/r0005.asp") return only(post, [&] { return registerScore(q); });
    if (p == "/replay.asp") return only(post, [&] { return takeReplay(q); });
    if (p == "/" || p == "/scores") return only(get, [&] { return scoreList(q); });
    if (p == "/style.css")
        return only(get, [&] {
            WebResponse r;
            r.contentType = "text/css; charset=utf-8";
            r.body = pages::stylesheet();
            return r;
        });
    if (p == "/redirect.asp") return only(get, [&] { return redirect(q); });
    if (p == "/signup") return only(get || post, [&] { return signUp(q); });
    if (p == "/password") return only(get || post, [&] { return password(q); });
    if (p == "/user/default.asp" || p == "/user/") return only(get, [&] { return userPage(q); });
    if (p == "/user/login") return only(post, [&] { return logIn(q); });
    if (p == "/user/logout") return only(post, [&] { return logOut(q); });
    if (p == "/version.asp") return only(get, [&] { return versionPage(q); });
    if (p == "/dll/" || p == "/dll")
        return only(get, [&] {
            return page(200, "Going online on Linux",
                        "<p>The game registers scores through the system's libcurl library "
                        "(<code>libcurl.so.4</code>). On Debian and Ubuntu it comes with the package "
                        "<code>libcurl4</code>:</p><pre>sudo apt install libcurl4</pre>"
                        "<p>Start the game again afterwards and register your score.</p>");
        });
    if (p == "/sendgamefromgame.asp") return only(get, [&] { return sendGame(q); });
    return notFound();
}

bool ScoreService::allow(const std::string& key, const RateLimit& limit) {
    if (limit.count == 0) return true;
    return allowAttempt(store_, key, clock_(), limit.windowSeconds * 1000, limit.count);
}

WebResponse ScoreService::registerScore(const WebRequest& q) {
    online::ScoreFormReading read = online::readScoreForm(q.body, config_.scrambleKey);
    if (!read.form) return plain(400, "malformed score form: " + read.error + "\n");
    const online::ScoreForm& f = *read.form;
    const std::string version = std::to_string(config_.gameVersion);

    // The address first: it is what stops a guesser who tries many accounts.
    if (!allow("register-address:" + q.clientAddress, config_.registerPerAddress) ||
        !allow("register-account:" + lower(f.userName), config_.registerPerAccount))
        return plain(429, "too many attempts\n");

    std::optional<User> user = store_.findUser(f.userName);
    if (!user) return plain(200, "2\n" + version + "\n");
    if (!crypto_.verifyPassword(user->passwordHash, f.password)) return plain(200, "3\n" + version + "\n");

    // Whatever fails here is still answered as recorded, so a cheater learns nothing; only the
    // operator sees why the score stays off the list.
    std::string reason;
    if (f.score < 0)
        reason = "the game found its counters tampered with";
    else if (f.gameId != expectedGameId)
        reason = "game id " + std::to_string(f.gameId);
    else if (f.scoreAndUser != std::to_string(f.score) + f.userName)
        reason = "fa does not match score and user name";
    else if (f.lengthPlusScore != static_cast<std::int32_t>(f.length + static_cast<std::uint32_t>(f.score)))
        reason = "fb does not match length and score";
    else if (!scene::Counter::consistent(f.checks) || scene::Counter::decode(f.checks) != f.score)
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
    static_cast<online::Fingerprint&>(r) = f;
    r.clientAddress = q.clientAddress;
    r.hiddenReason = reason;
    r.at = clock_();
    const std::string code = crypto_.randomCode();
    r.grantedCode = crypto_.digest(code);
    r.grantedPurpose = "login";
    r.grantedExpires = r.at + lifetime::loginCode;
    const std::int64_t id = store_.addRegistration(r);  // durable, with its code, before the answer leaves
    // The same code keys the recording the game posts next, under a digest of its own so that
    // taking one never uses up the other. Without it the score is still recorded, just never verified.
    try {
        store_.putCode("replay", replayDigest(code), id, r.at + lifetime::replayCode);
    } catch (const StoreError&) {
    }
    return plain(200, "0\n" + version + "\n" + code + "\n");
}

std::string ScoreService::replayDigest(const std::string& code) { return crypto_.digest("replay:" + code); }

// Synchronous: the game waits for this answer on its registration thread anyway, and the worker's
// limits bound the wait; a verdict is in the store before the game opens the player's page.
WebResponse ScoreService::takeReplay(const WebRequest& q) {
    if (q.body.size() > maxRecordingBytes)
        return plain(413, "recording longer than " + std::to_string(maxRecordingBytes) + " bytes\n");
    const std::string code = param(q.query, "logincode");
    if (code.empty() || code.size() > 64) return plain(400, "no login code\n");
    if (!replays_) return plain(503, "recordings are not checked here\n");
    const std::string digest = replayDigest(code);
    std::optional<KeptCode> kept = store_.takeCode("replay", digest);
    if (kept && kept->expires <= clock_()) kept.reset();
    std::optional<Registration> registration;
    if (kept) registration = store_.registrationById(kept->userId);
    if (!registration) return plain(403, "that code has expired or was used already\n");
    const std::int64_t id = kept->userId;

    const ReplayOutcome outcome = replays_->replay(q.body);
    if (outcome.kind == ReplayOutcome::Kind::busy) {
        // Not the recording's fault: its code stays good for the time it had left, and no verdict
        // is kept, so the game's next try is checked as the first would have been.
        store_.putCode("replay", digest, id, kept->expires);
        WebResponse r = plain(503, "too busy, try later\n");
        r.headers.emplace_back("Retry-After", "5");
        return r;
    }
    const std::string reason = verdictReason(outcome, *registration);
    store_.setVerdict(id, reason.empty(), reason);
    if (outcome.kind == ReplayOutcome::Kind::unreadable)
        return plain(400, "not a recording: " + outcome.error + "\n");
    return plain(200, reason.empty() ? "verified\n" : "not verified: " + reason + "\n");
}

WebResponse ScoreService::scoreList(const WebRequest& q) {
    std::int64_t pageNumber = number(param(q.query, "page")).value_or(1);
    const bool verifiedOnly = param(q.query, "verified") == "1";
    const std::string filter = verifiedOnly ? "verified=1&" : "";
    std::int64_t players = store_.playerCount(verifiedOnly);
    std::int64_t pagesTotal = std::max<std::int64_t>(1, (players + pageSize - 1) / pageSize);
    pageNumber = std::clamp<std::int64_t>(pageNumber, 1, pagesTotal);
    auto entries = store_.bestScores((pageNumber - 1) * pageSize, pageSize, verifiedOnly);
    std::string body =
        std::string("<p>") +
        (verifiedOnly ? "Every player's best verified score: its recording was replayed to the "
                        "same end. "
                      : "Every player's best registered score. ") +
        "Equal scores: the earlier one first. " + std::to_string(players) +
        (players == 1 ? " player." : " players.") + "</p><p class=\"note\">" +
        (verifiedOnly ? "<a href=\"/scores\">All scores</a> | <b>Verified scores only</b>"
                      : "<b>All scores</b> | <a href=\"/scores?verified=1\">Verified scores only</a>") +
        " &#10003; marks a verified score.</p>";
    if (entries.empty())
        body += "<p class=\"note\">No scores yet. Play, then register your score from the game.</p>";
    else
        body += pages::scoreTable(entries);
    if (pagesTotal > 1) {
        body += "<p>";
        if (pageNumber > 1)
            body += "<a href=\"/scores?" + filter + "page=" + std::to_string(pageNumber - 1) +
                    "\">&larr; Higher</a> ";
        body += "Page " + std::to_string(pageNumber) + " of " + std::to_string(pagesTotal);
        if (pageNumber < pagesTotal)
            body += " <a href=\"/scores?" + filter + "page=" + std::to_string(pageNumber + 1) +
                    "\">Lower &rarr;</a>";
        body += "</p>";
    }
    return page(200, "High scores", body);
}

WebResponse ScoreService::redirect(const WebRequest& q) {
    const std::string button = param(q.query, "button");
    // Only these targets: the addresses come from the configuration, never from the request.
    if (button == "ovista") return seeOther(config_.ovistaUrl, 302);
    if (button == "kelvara") return seeOther(config_.kelvaraUrl, 302);
    if (button == "new_user") return seeOther("/signup", 302);
    if (button.starts_with("getpass")) {
        std::string user = button.substr(7);
        return seeOther(user.empty() ? "/password" : "/password?user=" + online::encodeQueryValue(user), 302);
    }
    return notFound();
}

WebResponse ScoreService::signUp(const WebRequest& q) {
    if (q.method != "POST") return page(200, "Sign up", signUpForm({}, {}));
    Params form = parseUrlEncoded(q.body);
    std::string email = param(form, "email"), pw = param(form, "password");
    if (!allow("signup-address:" + q.clientAddress, config_.signupPerAddress)) return tooMany();
    if (!plausibleEmail(email))
        return page(400, "Sign up", signUpForm(email, "That does not look like an e-mail address."));
    if (std::string problem = passwordProblem(pw); !problem.empty())
        return page(400, "Sign up", signUpForm(email, problem));
    std::string hash = crypto_.hashPassword(pw);
    if (hash.empty()) return page(503, "Sign up", signUpForm(email, "The server is busy. Please try again."));
    if (!store_.createUser(email, hash, clock_()))
        return page(409, "Sign up",
                    signUpForm(email,
                               "That address has an account already. Forgot its password? Use the "
                               "password page."));
    return page(200, "Welcome",
                "<p class=\"note\">Your account <b>" + escapeHtml(email) +
                    "</b> is ready.</p><p>Go back to the game, register your score with this address and "
                    "password, and find yourself on <a href=\"/scores\">the high-score list</a>.</p>");
}

WebResponse ScoreService::password(const WebRequest& q) {
    auto requestForm = [](const std::string& email, const std::string& note) {
        std::string body = note;
        body += "<form method=\"post\" action=\"/password\">" + hidden("send", "action") +
                field("E-mail address", "email", "email", email, "required maxlength=\"64\"") +
                "<button type=\"submit\">Mail me a code</button></form>";
        return body;
    };
    auto setForm = [](const std::string& email, const std::string& note) {
        return note + "<form method=\"post\" action=\"/password\">" + hidden("set", "action") +
               field("E-mail address", "email", "email", email, "required maxlength=\"64\"") +
               field("Code from the mail", "code", "text", {}, "required autocomplete=\"one-time-code\"") +
               field("New password (8 to 16 characters)", "password", "password", {},
                     "required minlength=\"8\" maxlength=\"16\" autocomplete=\"new-password\"") +
               "<button type=\"submit\">Set password</button></form>";
    };
    if (q.method != "POST") {
        std::string user = param(q.query, "user");
        return page(200, "New password",
                    requestForm(user,
                                "<p>We mail a one-time code to the address; with it you set a new "
                                "password here.</p>"));
    }
    Params form = parseUrlEncoded(q.body);
    std::string email = param(form, "email");
    if (param(form, "action") == "set") {
        if (!allow("reset-address:" + q.clientAddress, config_.loginPerAddress)) return tooMany();
        std::string pw = param(form, "password");
        if (std::string problem = passwordProblem(pw); !problem.empty())
            return page(400, "New password",
                        setForm(email, "<p class=\"error\">" + escapeHtml(problem) + "</p>"));
        std::optional<User> user = store_.findUser(email);
        std::optional<std::int64_t> owner;
        if (user) owner = takeLiveCode(store_, "reset", crypto_.digest(param(form, "code")), clock_());
        if (!user || !owner || *owner != user->id)
            return page(400, "New password",
                        setForm(email, "<p class=\"error\">That code is wrong or has expired.</p>"));
        std::string hash = crypto_.hashPassword(pw);
        if (hash.empty()) return page(503, "New password", "<p class=\"error\">The server is busy.</p>");
        store_.setPasswordHash(user->id, hash);
        return page(
            200, "New password",
            "<p class=\"note\">Your new password is set. Register your score from the game with it.</p>");
    }
    if (!plausibleEmail(email))
        return page(400, "New password",
                    requestForm(email, "<p class=\"error\">That does not look like an e-mail address.</p>"));
    if (!mailer_.configured())
        return page(503, "New password",
                    "<p class=\"error\">This server cannot send mail. Please ask its operator for help.</p>");
    if (!allow("reset-address:" + q.clientAddress, config_.loginPerAddress) ||
        !allow("reset-account:" + lower(email), config_.resetPerAccount))
        return tooMany();
    // The same answer whether or not the account exists.
    if (std::optional<User> user = store_.findUser(email)) {
        std::string code = crypto_.randomCode();
        store_.putCode("reset", crypto_.digest(code), user->id, clock_() + lifetime::resetCode);
        mailer_.send({user->email, "Your Kelvara Energy Saver password code",
                      "Someone asked to set a new password for your Kelvara Energy Saver account.\n\n"
                      "Your code: " +
                          code + "\n\nEnter it at " + config_.publicUrl +
                          "/password within 30 minutes. If it was not you, ignore this mail.\n"});
    }
    return page(
        200, "New password",
        setForm(email, "<p class=\"note\">If that address has an account, a code is on its way.</p>"));
}

std::optional<User> ScoreService::sessionOf(const WebRequest& q) {
    std::string cookie = cookieValue(q.cookieHeader, sessionCookie);
    if (cookie.empty() || cookie.size() > 64) return std::nullopt;
    std::optional<std::int64_t> id = store_.sessionUser(crypto_.digest(cookie), clock_());
    if (!id) return std::nullopt;
    return store_.userById(*id);
}

WebResponse ScoreService::startSession(std::int64_t userId) {
    std::string cookie = crypto_.randomCode();
    store_.putSession(crypto_.digest(cookie), userId, clock_() + lifetime::session);
    // The address it leads to holds nothing secret; the cookie is for this site's pages alone.
    WebResponse r = seeOther("/user/default.asp?gameid=23");
    r.headers.emplace_back("Set-Cookie", std::string(sessionCookie) + "=" + cookie +
                                             "; Path=/; Max-Age=" + std::to_string(lifetime::session / 1000) +
                                             "; HttpOnly; SameSite=Strict" +
                                             (config_.secureCookies ? "; Secure" : ""));
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

WebResponse ScoreService::userPage(const WebRequest& q) {
    std::string code = param(q.query, "logincode");
    if (!code.empty()) {
        std::optional<std::int64_t> id;
        if (code.size() <= 64) id = takeLiveCode(store_, "login", crypto_.digest(code), clock_());
        std::optional<User> user;
        if (id) user = store_.userById(*id);
        // The code belongs to one account: a code with another name goes nowhere.
        if (user && lower(user->email) == lower(param(q.query, "loginname"))) return startSession(user->id);
        return page(400, "Log in",
                    "<p class=\"error\">That link has expired or was used already.</p>" +
                        logInForm(param(q.query, "loginname"), {}));
    }
    std::optional<User> user = sessionOf(q);
    if (!user) return page(200, "Log in", logInForm(param(q.query, "loginname"), {}));
    std::optional<std::int64_t> place = store_.placeOf(user->id);
    std::string body = "<p>Logged in as <b>" + escapeHtml(user->email) + "</b>.</p>";
    if (place) {
        std::int64_t first = std::max<std::int64_t>(1, *place - 2);
        body += "<p class=\"note\">Your place on the list: <b>" + std::to_string(*place) + "</b> of " +
                std::to_string(store_.playerCount()) + ".</p>" +
                pages::scoreTable(store_.bestScores(first - 1, 5), *place);
    } else {
        body += "<p class=\"note\">You have no score on the list yet. Register one from the game.</p>";
    }
    auto own = store_.scoresOf(user->id, 20);
    if (!own.empty()) {
        body += "<h2>Your registered scores</h2><table><tr><th>Score</th><th>When</th><th>Replay</th></tr>";
        for (const auto& s : own)
            body += "<tr><td class=\"n\">" + std::to_string(s.score) + "</td><td>" + pages::dateText(s.at) +
                    "</td><td>" +
                    (s.verified          ? std::string("&#10003; verified")
                     : s.verdict.empty() ? std::string("not verified: no recording received")
                                         : "not verified: " + escapeHtml(s.verdict)) +
                    "</td></tr>";
        body += "</table>";
    }
    body +=
        "<form class=\"inline\" method=\"post\" action=\"/user/logout\"><button type=\"submit\">Log "
        "out</button></form>";
    WebResponse r = page(200, "My scores", body);
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

WebResponse ScoreService::logIn(const WebRequest& q) {
    Params form = parseUrlEncoded(q.body);
    std::string email = param(form, "email");
    if (!allow("login-address:" + q.clientAddress, config_.loginPerAddress)) return tooMany();
    std::optional<User> user = store_.findUser(email);
    if (!user || !crypto_.verifyPassword(user->passwordHash, param(form, "password")))
        return page(400, "Log in", logInForm(email, "Wrong e-mail address or password."));
    return startSession(user->id);
}

WebResponse ScoreService::logOut(const WebRequest& q) {
    std::string cookie = cookieValue(q.cookieHeader, sessionCookie);
    if (!cookie.empty() && cookie.size() <= 64) store_.dropSession(crypto_.digest(cookie));
    WebResponse r = seeOther("/scores");
    r.headers.emplace_back("Set-Cookie",
                           std::string(sessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
    return r;
}

WebResponse ScoreService::versionPage(const WebRequest& q) {
    std::optional<std::int64_t> asked = number(param(q.query, "gameid"));
    std::string body = "<p>The current version of Kelvara Energy Saver is <b>" +
                       std::to_string(config_.gameVersion) + "</b>.";
    if (asked && *asked == config_.gameVersion && config_.gameVersion > 1)
        body +=
            " A newer game than yours is out: get it where you got this one, then register your scores with "
            "it.";
    body += "</p>";
    return page(200, "Game version", body);
}

WebResponse ScoreService::sendGame(const WebRequest& q) {
    const std::string computer = param(q.query, "computerid"), from = param(q.query, "from"),
                      to = param(q.query, "to");
    const bool computerOk =
        computer.size() == 36 && std::all_of(computer.begin(), computer.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '-';
        });
    if (!computerOk || number(param(q.query, "gameid")) != expectedGameId)
        return badRequest("This link does not come from the game.");
    if (!plausibleEmail(from) || !plausibleEmail(to))
        return page(
            400, "Send the game",
            "<p class=\"error\">Please give two e-mail addresses, yours and your friend's, in the game.</p>");
    if (!allow("send-computer:" + lower(computer), config_.sendPerComputer) ||
        !allow("send-address:" + q.clientAddress, config_.sendPerAddress) ||
        !allow("send-to:" + lower(to), config_.sendPerAddress))
        return tooMany();
    SendRequest request{computer, from, to, q.clientAddress, false, clock_()};
    if (mailer_.configured())
        request.mailed =
            mailer_.send({to, from + " sends you Kelvara Energy Saver",
                          "Hello,\n\n" + from +
                              " plays Kelvara Energy Saver and thinks you would like it too: switch off\n"
                              "the lights the tenants leave on, and stop Fiddler before he gets hurt.\n\n"
                              "The game and the high-score list: " +
                              config_.publicUrl + "/\n"});
    store_.addSendRequest(request);
    std::string told = request.mailed ? "We mailed <b>" + escapeHtml(to) + "</b> about the game."
                       : mailer_.configured()
                           ? "We could not mail <b>" + escapeHtml(to) + "</b> just now; your request is kept."
                           : "Your request for <b>" + escapeHtml(to) + "</b> is kept.";
    return page(200, "Send the game", "<p class=\"note\">Thank you! " + told + "</p>");
}

}  // namespace server
