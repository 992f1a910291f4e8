// The service over each store (SQLite, PostgreSQL, in memory) and libsodium: every endpoint's
// answers, checks, secrets and limits, and bad input to each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "protocol/hex_text.h"
#include "protocol/score_form.h"
#include "server/core/limits.h"
#include "server/core/service.h"
#include "server/credential_cache.h"
#include "server/sodium_crypto.h"
#include "store_kinds.h"

using namespace server;
using servertest::gameForm;
using servertest::withField;

namespace {

// libsodium at its lowest cost, counting the full password checks.
class CountingCrypto : public SodiumCrypto {
public:
    CountingCrypto() : SodiumCrypto(1, 8) {}
    bool verifyPassword(std::string_view hash, std::string_view password) override {
        ++checks;
        return SodiumCrypto::verifyPassword(hash, password);
    }
    int checks = 0;
};

class ServiceTest : public testing::TestWithParam<const char*> {
protected:
    ServiceTest() {
        config.scrambleKey = servertest::testKey;
        config.gameVersion = 1;
    }
    void SetUp() override {
        made = servertest::makeStore(GetParam(), dir);
        if (!made) GTEST_SKIP() << "PostgreSQL is not installed";
    }

    ScoreService& service() {
        if (!service_)
            service_ = std::make_unique<ScoreService>(
                config, *made, crypto, mailer, [this] { return now; }, replays, credentials);
        return *service_;
    }

    WebResponse request(const std::string& method, const std::string& target, const std::string& body = {},
                        const std::string& cookie = {}, const std::string& client = "192.0.2.1") {
        WebRequest q;
        q.method = method;
        std::size_t mark = target.find('?');
        q.path = target.substr(0, mark);
        if (mark != std::string::npos) q.query = parseUrlEncoded(target.substr(mark + 1));
        q.body = body;
        q.cookieHeader = cookie;
        q.clientAddress = client;
        if (method == "POST" && q.path != "/r0005.asp" && q.path != "/replay.asp") withToken(q);
        return service().handle(q);
    }
    // A site form's post as its own page makes it: the form cookie (unless there is a session)
    // and the token of whichever the post carries.
    void withToken(WebRequest& q) {
        csrf::Guard guard(crypto, config.publicUrl, config.secureCookies);
        std::string bound = cookieValue(q.cookieHeader, sessionCookie);
        if (bound.empty()) {
            bound = std::string(32, 'c');
            q.cookieHeader += (q.cookieHeader.empty() ? "" : "; ") + guard.formCookie() + "=" + bound;
        }
        q.body += (q.body.empty() ? "csrf=" : "&csrf=") + guard.tokenFor(bound);
    }
    WebResponse get(const std::string& target, const std::string& cookie = {}) {
        return request("GET", target, {}, cookie);
    }
    WebResponse post(const std::string& target, const std::string& body,
                     const std::string& client = "192.0.2.1") {
        return request("POST", target, body, {}, client);
    }
    WebResponse signUp(const std::string& email, const std::string& password) {
        return post("/signup", "email=" + protocol::encodeQueryValue(email) +
                                   "&password=" + protocol::encodeQueryValue(password));
    }
    WebResponse registerScore(const std::string& body, const std::string& client = "192.0.2.1") {
        return post("/r0005.asp", body, client);
    }
    static std::string header(const WebResponse& r, const std::string& name) {
        for (const auto& [k, v] : r.headers)
            if (k == name) return v;
        return {};
    }
    // The login code of a recorded answer (its third line).
    static std::string loginCode(const WebResponse& r) {
        std::smatch m;
        static const std::regex answer("^0\n\\d+\n([0-9a-f]{32})\n$");
        return std::regex_match(r.body, m, answer) ? m[1].str() : std::string();
    }
    std::string listed() { return get("/scores").body; }

    servertest::TempDir dir;
    std::unique_ptr<Store> made;
    CountingCrypto crypto;
    servertest::RecordingMailer mailer;
    ServerConfig config;
    Millis now = 1'800'000'000'000;
    ReplayWorker* replays = nullptr;
    CredentialCache* credentials = nullptr;

private:
    std::unique_ptr<ScoreService> service_;
};

}  // namespace

// GetParam() gives the fixture one entry of storeKinds, so each TEST_P below runs once for each
// kind of store.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, testing::ValuesIn(servertest::storeKinds),
                         servertest::kindName);

TEST_P(ServiceTest, RegistrationAnswersAsTheGameReadsThem) {
    config.gameVersion = 4;
    EXPECT_EQ(registerScore(gameForm("anna@example.org", "password1", 1234)).body, "2\n4\n");
    ASSERT_EQ(signUp("Anna@Example.org", "password1").status, 200);
    EXPECT_EQ(registerScore(gameForm("anna@example.org", "wrong-one", 1234)).body, "3\n4\n");
    WebResponse recorded = registerScore(gameForm("anna@example.org", "password1", 1234));
    EXPECT_EQ(recorded.status, 200);
    EXPECT_EQ(recorded.contentType.rfind("text/plain", 0), 0u);
    EXPECT_FALSE(loginCode(recorded).empty()) << recorded.body;
    EXPECT_NE(listed().find("\">Anna@E"), std::string::npos);
    EXPECT_NE(listed().find(">1234<"), std::string::npos);
    EXPECT_EQ(made->registrationCount(), 1);
}

TEST_P(ServiceTest, ARegistrationAgainSkipsThePasswordCheckButAWrongPasswordNever) {
    KeyedCredentialCache cache;
    credentials = &cache;
    config.registerPerAccount = {4, 60};
    ASSERT_EQ(signUp("anna@example.org", "password1").status, 200);
    const std::string right = gameForm("anna@example.org", "password1", 100);
    const std::string wrong = gameForm("anna@example.org", "password2", 100);
    struct Step {
        const std::string& form;
        const char* answer;
        int checks;  // full checks so far
    };
    const Step steps[] = {
        {right, "0", 1}, {right, "0", 1}, {wrong, "3", 2},   {wrong, "3", 3},
        {right, "0", 3}, {right, "0", 3}, {right, "429", 3},  // the account's fifth recorded one in the minute
    };
    for (const Step& s : steps) {
        const WebResponse r = registerScore(s.form);
        EXPECT_EQ(r.status == 200 ? r.body.substr(0, 1) : std::to_string(r.status), s.answer);
        EXPECT_EQ(crypto.checks, s.checks) << "after answering " << s.answer;
    }
    // A password changed elsewhere (another instance) makes the old one wrong here at once.
    made->setPasswordHash(made->findUser("anna@example.org")->id, crypto.hashPassword("password3"));
    now += 61'000;
    EXPECT_EQ(registerScore(right).body.substr(0, 1), "3");
    EXPECT_EQ(registerScore(gameForm("anna@example.org", "password3", 100)).body.substr(0, 1), "0");
    EXPECT_EQ(crypto.checks, 5);
}

TEST_P(ServiceTest, DoubtfulScoresAreAnsweredAsRecordedButKeptOffTheList) {
    // This pair equals the checksum and length in gameForm's fingerprint, so an unchanged form
    // comes from a released build and only the altered ones can fail that check.
    config.releasedBuilds = {{0x1234ABCD, 250000}};
    signUp("cheat@example.org", "password1");
    const std::string good = gameForm("cheat@example.org", "password1", 500);
    struct Case {
        const char* what;
        std::string body;
        const char* reason;
    };
    // Each case spoils one thing and leaves the fields that depend on it. Raising f4 to 9999, for
    // example, keeps the old fa, so the two disagree. The negative score needs no altered field,
    // since gameForm builds it whole.
    const Case cases[] = {
        {"negative score", gameForm("cheat@example.org", "password1", -500), "tampered"},
        {"other game", withField(good, "f2", "24"), "game id"},
        {"score raised", withField(good, "f4", "9999"), "fa does not match"},
        {"fa changed", withField(good, "fa", "9999cheat@example.org"), "fa does not match"},
        {"fb changed", withField(good, "fb", "1"), "fb does not match"},
        {"length changed", withField(good, "f9", "250001"), "fb does not match"},
        {"stored form changed", withField(good, "fe", "12345"), "stored form"},
        {"unreleased build", withField(good, "f8", "1"), "released build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebResponse r = registerScore(c.body);
        EXPECT_EQ(r.status, 200);
        EXPECT_FALSE(loginCode(r).empty()) << r.body;
    }
    // The player gets the same kind of answer as for an honest score, so the doubt shows only
    // here. Pairing by index relies on the store returning hidden registrations in the order they
    // came in.
    auto hidden = made->hiddenRegistrations();
    ASSERT_EQ(hidden.size(), std::size(cases));
    for (std::size_t i = 0; i < hidden.size(); ++i)
        EXPECT_NE(hidden[i].second.find(cases[i].reason), std::string::npos)
            << cases[i].what << ": " << hidden[i].second;
    EXPECT_EQ(made->playerCount(), 0);
    EXPECT_NE(listed().find("No scores yet"), std::string::npos);

    // The same account then posts the unaltered form, which shows that eight doubtful scores do
    // not bar a player from the list.
    EXPECT_FALSE(loginCode(registerScore(good)).empty());
    EXPECT_EQ(made->playerCount(), 1) << "the released build's honest score is listed";
}

TEST_P(ServiceTest, MalformedFormsGet400AndAreStoredNowhere) {
    signUp("anna@example.org", "password1");
    const std::string good = gameForm("anna@example.org", "password1", 10);
    // Most of these start from a valid form, so the refusal comes from the one thing changed.
    // 99999999999 is all digits but does not fit 32 bits, while 12 with a space after it would fit
    // but is not purely digits.
    const std::string cases[] = {
        "",
        "hello",
        good.substr(0, good.find("&fc=")),             // fields missing
        good + "&f1=41",                               // a field twice
        withField(good, "f4", "99999999999"),          // a huge number
        withField(good, "f4", "12 "),                  // no plain decimal
        good.substr(0, 3) + "ZZ" + good.substr(5),     // broken hex
        withField(good, "f1", std::string(400, 'a')),  // a name over its limit
        good + "&fz=" + std::string(17000, '0'),       // over the body limit
        "f1=" + std::string(9, 'A') + "&f2=23",        // odd digits
    };
    for (const auto& body : cases) {
        WebResponse r = registerScore(body);
        EXPECT_EQ(r.status, 400) << body.substr(0, 80);
        EXPECT_EQ(r.body.find("\n0"), std::string::npos);
    }
    EXPECT_EQ(made->registrationCount(), 0);
    // The path exists but takes only a POST, so a GET is answered 405 and not 404.
    EXPECT_EQ(get("/r0005.asp").status, 405);
}

TEST_P(ServiceTest, TheListHasEachPlayersBestTheEarlierFirstOnTies) {
    for (const char* who : {"anna@example.org", "bert@example.org", "cora@example.org"})
        signUp(who, "password1");
    registerScore(gameForm("anna@example.org", "password1", 500));
    now += 1000;
    registerScore(gameForm("bert@example.org", "password1", 500));
    now += 1000;
    registerScore(gameForm("anna@example.org", "password1", 300));  // lower: anna keeps 500 and her time
    registerScore(gameForm("cora@example.org", "password1", 700));
    // Cora leads with 700. Anna and Bert both have 500, and Anna's is 1000 ms older, so she comes
    // second. Had her later 300 replaced her time, Bert would have moved ahead of her.
    auto top = made->bestScores(0, 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].email, "cora@example.org");
    EXPECT_EQ(top[1].email, "anna@example.org");
    EXPECT_EQ(top[1].score, 500);
    EXPECT_EQ(top[2].email, "bert@example.org");
    // Places count from 1 and follow the same tie rule, so Bert is third although his score equals
    // Anna's.
    EXPECT_EQ(made->placeOf(made->findUser("bert@example.org")->id), 3);
    // The list shows one score for each player, but the store keeps them all: Anna's 500 and her
    // 300.
    EXPECT_EQ(made->scoresOf(made->findUser("anna@example.org")->id, 10).size(), 2u);
}

TEST_P(ServiceTest, ALoginCodeBuysOneSessionWithinTwoMinutes) {
    signUp("anna@example.org", "password1");
    const std::string code = loginCode(registerScore(gameForm("anna@example.org", "password1", 42)));
    const std::string page =
        "/user/default.asp?computerid=67452301-AB89-EFCD-0123-456789ABCDEF&gameid=23"
        "&loginname=anna@example.org&showable=1&logincode=";

    // Swapping the last digit for 1 if it was 0, and for 0 otherwise, always gives a different
    // code of the same length and alphabet. The refusal therefore comes from the lookup and not
    // from the format.
    const std::string wrong = code.substr(0, 31) + (code.back() == '0' ? '1' : '0');
    EXPECT_EQ(get(page + wrong).status, 400) << "a wrong code";
    EXPECT_EQ(
        get(page.substr(0, page.find("&loginname")) + "&loginname=bert@example.org&logincode=" + code).status,
        400)
        << "another name";
    // A wrong name used the code up as well: take a fresh one.
    std::string fresh = loginCode(registerScore(gameForm("anna@example.org", "password1", 43)));
    WebResponse traded = get(page + fresh);
    EXPECT_EQ(traded.status, 303);
    // The redirect leads to an address without the code or the name, and from there on the cookie
    // carries the login.
    EXPECT_EQ(header(traded, "Location"), "/user/default.asp?gameid=23");
    const std::string cookie = header(traded, "Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP in development";
    EXPECT_EQ(get(page + fresh).status, 400) << "a code works once";

    // A browser sends back only the name and value, so the attributes from the first semicolon on
    // are cut off.
    const std::string session = cookie.substr(0, cookie.find(';'));
    WebResponse mine = get("/user/default.asp?gameid=23", session);
    EXPECT_NE(mine.body.find("Your place on the list: <b>1</b>"), std::string::npos);
    EXPECT_NE(mine.body.find(">43<"), std::string::npos);
    EXPECT_NE(get("/user/default.asp?gameid=23").body.find("action=\"/user/login\""), std::string::npos)
        << "without the cookie the page asks for a login";

    std::string late = loginCode(registerScore(gameForm("anna@example.org", "password1", 44)));
    // The clock moves by exactly the lifetime, which pins the boundary: a code is already dead at
    // that moment, not one millisecond later.
    now += lifetime::loginCode;
    EXPECT_EQ(get(page + late).status, 400) << "an expired code";

    // The session began before the clock moved for the login code, so it is now older than its own
    // lifetime by that step.
    now += lifetime::session;
    EXPECT_NE(get("/user/default.asp?gameid=23", session).body.find("action=\"/user/login\""),
              std::string::npos)
        << "an expired session";
}

TEST_P(ServiceTest, PasswordLoginOnTheWebAndLogOut) {
    // The login code test checks the default, a cookie without Secure; this setting must add the
    // attribute.
    config.secureCookies = true;
    signUp("anna@example.org", "password1");
    EXPECT_EQ(post("/user/login", "email=anna%40example.org&password=nope").status, 400);
    WebResponse in = post("/user/login", "email=anna%40example.org&password=password1");
    ASSERT_EQ(in.status, 303);
    EXPECT_NE(header(in, "Set-Cookie").find("; Secure"), std::string::npos);
    std::string session = header(in, "Set-Cookie").substr(0, header(in, "Set-Cookie").find(';'));
    EXPECT_NE(get("/user/default.asp", session).body.find("Logged in as"), std::string::npos);
    // The old cookie is sent again after the logout, so the session must have ended on the server.
    // Clearing the cookie in the browser alone would not pass.
    request("POST", "/user/logout", {}, session);
    EXPECT_EQ(get("/user/default.asp", session).body.find("Logged in as"), std::string::npos);
}

TEST_P(ServiceTest, SiteFormsTakeOnlyTheirOwnPagesTokenAndOrigin) {
    config.publicUrl = "https://scores.example";
    signUp("anna@example.org", "password1");
    // A first visit: the page sets the form cookie and puts the token bound to it in its form.
    WebResponse page = get("/user/default.asp");
    const std::string setCookie = header(page, "Set-Cookie");
    ASSERT_EQ(setCookie.rfind("kes_form=", 0), 0u) << setCookie;
    EXPECT_NE(setCookie.find("HttpOnly; SameSite=Strict"), std::string::npos);
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page.body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
    const std::string token = m[1].str(), login = "email=anna%40example.org&password=password1";
    EXPECT_TRUE(header(get("/signup", cookie), "Set-Cookie").empty()) << "a visitor keeps one form cookie";

    auto send = [&](const std::string& path, const std::string& body, const std::string& cookies,
                    const std::string& origin, const std::string& host = "scores.example") {
        WebRequest q;
        q.method = "POST";
        q.path = path;
        q.body = body;
        q.cookieHeader = cookies;
        q.origin = origin;
        q.host = host;
        q.clientAddress = "192.0.2.1";
        return service().handle(q);
    };
    const std::string otherCookie = "kes_form=" + std::string(32, 'd');
    struct Case {
        const char* what;
        std::string body, cookies, origin, host;
        int status;
    };
    const Case cases[] = {
        {"no token", login, cookie, {}, "scores.example", 403},
        {"a token of another cookie", login + "&csrf=" + token, otherCookie, {}, "scores.example", 403},
        {"a token without its cookie", login + "&csrf=" + token, {}, {}, "scores.example", 403},
        {"a broken token", login + "&csrf=" + token.substr(1), cookie, {}, "scores.example", 403},
        {"a foreign page's post", login + "&csrf=" + token, cookie, "https://evil.example", "scores.example",
         403},
        {"an opaque origin", login + "&csrf=" + token, cookie, "null", "scores.example", 403},
        {"the site's own origin", login + "&csrf=" + token, cookie, "https://scores.example",
         "scores.example", 303},
        {"the host the browser asked, behind a proxy", login + "&csrf=" + token, cookie,
         "http://LOCALHOST:8080", "localhost:8080", 303},
        {"no origin at all", login + "&csrf=" + token, cookie, {}, "scores.example", 303},
    };
    for (const Case& c : cases) {
        WebResponse r = send("/user/login", c.body, c.cookies, c.origin, c.host);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(c.status != 403 || header(r, "Set-Cookie").find("kes_session") == std::string::npos)
            << c.what;
    }
    // Sign-up and the password forms are guarded the same way; nothing is kept from a refused one.
    EXPECT_EQ(send("/signup", "email=bert%40example.org&password=password1", {}, {}).status, 403);
    EXPECT_FALSE(made->findUser("bert@example.org"));
    EXPECT_EQ(
        send("/password", "action=send&email=anna%40example.org", cookie, "https://evil.example").status,
        403);
    EXPECT_TRUE(mailer.sent.empty());

    // Once logged in, the forms' token is the session's: a log-out from another page ends nothing.
    WebResponse in = send("/user/login", login + "&csrf=" + token, cookie, {});
    const std::string session = header(in, "Set-Cookie").substr(0, header(in, "Set-Cookie").find(';'));
    WebResponse mine = get("/user/default.asp", session);
    ASSERT_TRUE(std::regex_search(mine.body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
    EXPECT_NE(m[1].str(), token);
    EXPECT_EQ(send("/user/logout", "csrf=" + token, session, {}).status, 403);
    EXPECT_NE(get("/user/default.asp", session).body.find("Logged in as"), std::string::npos);
    EXPECT_EQ(send("/user/logout", "csrf=" + m[1].str(), session, "https://scores.example").status, 303);
    EXPECT_EQ(get("/user/default.asp", session).body.find("Logged in as"), std::string::npos);

    // The game's own posts carry no token, and a browser's page of another site cannot make them.
    const std::string form = gameForm("anna@example.org", "password1", 50);
    EXPECT_EQ(send("/r0005.asp", form, {}, {}).status, 200);
    EXPECT_EQ(send("/r0005.asp", form, {}, "https://evil.example").status, 403);
}

TEST_P(ServiceTest, GuessersWaitAndTheOwnersRightPasswordIsNeverRefused) {
    config.registerPerAddress = {6, 60};
    config.loginPerAddress = {6, 600};
    config.loginPerAccount = {8, 600};
    signUp("anna@example.org", "password1");
    signUp("bert@example.org", "password1");
    const std::string anna = gameForm("anna@example.org", "password1", 5),
                      guess = gameForm("anna@example.org", "guess1234", 5);
    auto webLogIn = [&](const std::string& pw, const std::string& client) {
        return post("/user/login", "email=anna%40example.org&password=" + pw, client).status;
    };
    struct Path {
        const char* what;
        std::function<int(bool right, const std::string& client)> attempt;
        int wrong, right;
        std::string guesser;
    };
    const Path paths[] = {
        {"the game",
         [&](bool right, const std::string& client) {
             WebResponse r = registerScore(right ? anna : guess, client);
             return r.status == 200 && r.body.starts_with("3\n") ? 3 : r.status;
         },
         3, 200, "198.51.100.66"},
        {"the web",
         [&](bool right, const std::string& client) {
             return webLogIn(right ? "password1" : "guess1234", client);
         },
         400, 303, "198.51.100.67"},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        // Ten wrong passwords from one address: the first few are taken, then the pair waits.
        std::vector<int> answers;
        for (int i = 0; i < 10; ++i) answers.push_back(p.attempt(false, p.guesser));
        EXPECT_EQ(answers, (std::vector<int>{p.wrong, p.wrong, p.wrong, 429, 429, 429, 429, 429, 429, 429}));
        EXPECT_EQ(p.attempt(true, "192.0.2.1"), p.right) << "the owner elsewhere is not refused";
        EXPECT_EQ(p.attempt(false, p.guesser), 429) << "the pair still waits";
        // The wait doubles with each failure: 1 s after the third, 2 s after the fourth.
        now += 1'000;
        EXPECT_EQ(p.attempt(false, p.guesser), p.wrong);
        now += 1'500;
        EXPECT_EQ(p.attempt(true, p.guesser), 429);
        now += 500;
        EXPECT_EQ(p.attempt(true, p.guesser), p.right) << "the right password ends the pair's wait";
        EXPECT_EQ(p.attempt(false, p.guesser), p.wrong) << "and its count";
        now += 600'000;
    }

    // An IPv6 network is one party: its /64 shares the pair's count, the next /64 does not.
    for (int i = 0; i < 3; ++i) registerScore(guess, "2001:db8:1:2::" + std::to_string(i + 1));
    EXPECT_EQ(registerScore(guess, "2001:db8:1:2:ffff:ffff:ffff:ffff").status, 429);
    EXPECT_EQ(registerScore(guess, "2001:db8:1:3::1").body, "3\n1\n");
    now += 600'000;

    // Guesses spread over many addresses: past the account's limit, an address that failed for it
    // waits out the window, while an address without failures still gets the password checked.
    for (int i = 0; i < 8; ++i) registerScore(guess, "203.0.113." + std::to_string(i + 1));
    EXPECT_EQ(registerScore(guess, "203.0.113.1").status, 429);
    EXPECT_EQ(registerScore(anna, "203.0.113.1").status, 429);
    EXPECT_EQ(registerScore(guess, "203.0.113.200").body, "3\n1\n");
    EXPECT_TRUE(registerScore(anna, "203.0.113.201").body.starts_with("0\n"));
    EXPECT_EQ(webLogIn("password1", "203.0.113.202"), 303);
    now += 600'000;

    // One address trying many accounts: past its failures it is held for every account.
    for (int i = 0; i < 6; ++i)
        registerScore(gameForm("nobody" + std::to_string(i) + "@example.org", "password1", 5),
                      "198.51.100.9");
    EXPECT_EQ(registerScore(gameForm("bert@example.org", "password1", 5), "198.51.100.9").status, 429);
    EXPECT_EQ(registerScore(gameForm("bert@example.org", "password1", 5), "198.51.100.10").status, 200);
}

TEST_P(ServiceTest, AnAccountsOwnRegistrationsAreLimitedOnceItsPasswordIsRight) {
    config.registerPerAccount = {2, 60};
    signUp("anna@example.org", "password1");
    const std::string anna = gameForm("anna@example.org", "password1", 5);
    for (int i = 0; i < 5; ++i) registerScore(gameForm("anna@example.org", "guess1234", 5), "198.51.100.7");
    EXPECT_EQ(registerScore(anna).status, 200) << "wrong guesses elsewhere use up nothing";
    EXPECT_EQ(registerScore(anna).status, 200);
    EXPECT_EQ(registerScore(anna).status, 429) << "the account's third registration in the minute";
    now += 60'000;
    EXPECT_EQ(registerScore(anna).status, 200) << "a new window";
}

TEST(Networks, AnAddressIsKeyedByTheNetworkOneEndUserHolds) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"2001:db8:1:2:3:4:5:6", "2001:0db8:0001:0002::/64"},
        {"2001:DB8:1:2::9", "2001:0db8:0001:0002::/64"},
        {"2001:db8::1", "2001:0db8:0000:0000::/64"},
        {"::1", "0000:0000:0000:0000::/64"},
        {"::", "0000:0000:0000:0000::/64"},
        {"fe80::1%eth0", "fe80:0000:0000:0000::/64"},
        {"::ffff:198.51.100.7", "198.51.100.7"},
        {"1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8:9"},
        {"1::2:3:4:5:6:7:8:9", "1::2:3:4:5:6:7:8:9"},
        {"::1:2:3:4:5:6:7:8", "::1:2:3:4:5:6:7:8"},
        {"1::2::3", "1::2::3"},
        {"12345::1", "12345::1"},
    };
    for (const auto& [address, network] : cases) EXPECT_EQ(networkOf(address), network) << address;
}

TEST_P(ServiceTest, RedirectsGoOnlyWhereTheConfigurationSays) {
    config.ovistaUrl = "https://publisher.example/";
    config.kelvaraUrl = "https://client.example/";
    struct Case {
        const char* query;
        int status;
        const char* location;
    };
    // Text after getpass is decoded and then encoded again for the new address. In the fifth case
    // the decoded text holds &, = and a line break; written out raw, they could add a parameter or
    // a header. Unknown, empty and missing buttons give 404 with no Location.
    const Case cases[] = {
        {"gameid=23&button=ovista", 302, "https://publisher.example/"},
        {"gameid=23&button=kelvara", 302, "https://client.example/"},
        {"gameid=23&button=new_user", 302, "/signup"},
        {"gameid=23&button=getpassanna@example.org", 302, "/password?user=anna@example.org"},
        {"gameid=23&button=getpassa%26b%3Dc%0D%0ASet-Cookie:x", 302,
         "/password?user=a%26b%3Dc%0D%0ASet-Cookie%3Ax"},
        {"gameid=23&button=https://evil.example/", 404, ""},
        {"gameid=23&button=", 404, ""},
        {"gameid=23", 404, ""},
    };
    for (const auto& c : cases) {
        WebResponse r = get(std::string("/redirect.asp?") + c.query);
        EXPECT_EQ(r.status, c.status) << c.query;
        EXPECT_EQ(header(r, "Location"), c.location) << c.query;
    }
}

TEST_P(ServiceTest, SignUpRefusesBadAddressesPasswordsAndTakenAccounts) {
    struct Case {
        const char* email;
        const char* password;
        int status;
        const char* says;
    };
    // The order counts: the first case creates the account that the second finds taken, in other
    // capitals. The passwords of 7 and 17 characters lie just outside 8 to 16. The accented one is
    // 10 bytes long, so its length passes and only the ASCII rule can refuse it.
    const Case cases[] = {
        {"anna@example.org", "password1", 200, "is ready"},
        {"ANNA@example.org", "password2", 409, "has an account already"},
        {"no-at-sign", "password1", 400, "e-mail address"},
        {"a@b", "password1", 400, "e-mail address"},
        {"two@@example.org", "password1", 400, "e-mail address"},
        {"line@example.org\r\nBcc: x@y.org", "password1", 400, "e-mail address"},
        {"short@example.org", "seven77", 400, "8 to 16"},
        {"long@example.org", "seventeen-chars-x", 400, "8 to 16"},
        {"accent@example.org", "l\xC3\xB6senord1", 400, "ASCII"},
    };
    for (const auto& c : cases) {
        WebResponse r = signUp(c.email, c.password);
        EXPECT_EQ(r.status, c.status) << c.email;
        EXPECT_NE(r.body.find(c.says), std::string::npos) << c.email;
    }
    // The password is never stored as typed.
    std::optional<User> anna = made->findUser("anna@example.org");
    ASSERT_TRUE(anna);
    EXPECT_TRUE(anna->passwordHash.starts_with("$argon2id$"));
}

TEST_P(ServiceTest, HtmlAndSqlInEveryTextAreShownEscapedAndNeverRun) {
    const std::string quoteUser = "o'neil'--@example.org";
    const std::string sqlUser = "x'or'1'='1@example.org";
    ASSERT_EQ(signUp(quoteUser, "password1").status, 200);
    ASSERT_EQ(signUp(sqlUser, "password1").status, 200);
    EXPECT_EQ(registerScore(gameForm("x'or'1'='1@example.org", "' or '1'='1", 5)).body, "3\n1\n");
    EXPECT_EQ(registerScore(gameForm("zz'; DROP TABLE users;--", "x", 5)).body, "2\n1\n");
    registerScore(gameForm(quoteUser, "password1", 77));
    std::string list = listed();
    EXPECT_NE(list.find("o&#39;neil&#39;--@e"), std::string::npos);
    EXPECT_EQ(list.find("o'neil"), std::string::npos);
    EXPECT_TRUE(made->findUser(sqlUser));

    const std::string script = "<script>alert(1)</script>";
    for (const std::string& target :
         {"/password?user=" + protocol::encodeQueryValue(script),
          "/user/default.asp?loginname=" + protocol::encodeQueryValue(script),
          "/user/default.asp?loginname=" + protocol::encodeQueryValue(script) + "&logincode=x"}) {
        std::string body = get(target).body;
        EXPECT_EQ(body.find(script), std::string::npos) << target;
        EXPECT_NE(body.find("&lt;script&gt;"), std::string::npos) << target;
    }
    std::string echoed = signUp("\"><script>x</script>", "password1").body;
    EXPECT_EQ(echoed.find("<script>x"), std::string::npos);
    EXPECT_NE(echoed.find("&quot;&gt;&lt;script&gt;"), std::string::npos);
}

TEST_P(ServiceTest, APasswordIsResetWithAMailedOneTimeCode) {
    signUp("anna@example.org", "password1");
    WebResponse asked = post("/password", "action=send&email=anna%40example.org");
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(post("/password", "action=send&email=nobody%40example.org").body.find("a code is on its way") !=
                  std::string::npos,
              true)
        << "the same answer for an unknown address";
    // The answers for the known and the unknown address read alike; the single mail shows that
    // nothing went to the unknown one.
    ASSERT_EQ(mailer.sent.size(), 1u);
    EXPECT_EQ(mailer.sent[0].to, "anna@example.org");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(mailer.sent[0].body, m, std::regex("code: ([0-9a-f]{32})")));
    const std::string code = m[1];

    auto set = [&](const std::string& c, const std::string& pw) {
        return post("/password", "action=set&email=anna%40example.org&code=" + c + "&password=" + pw);
    };
    // A well-formed but wrong code is refused without using up the real one, which still works two
    // lines below.
    EXPECT_EQ(set("0123456789abcdef0123456789abcdef", "newpassword").status, 400);
    EXPECT_EQ(set(code, "short").status, 400) << "a bad new password keeps the code";
    EXPECT_EQ(set(code, "newpassword").status, 200);
    EXPECT_EQ(set(code, "otherpassword").status, 400) << "a code works once";
    // After the reset the game's own login follows: the old password now gives 3 and the new one
    // is recorded with 0.
    EXPECT_EQ(registerScore(gameForm("anna@example.org", "password1", 9)).body, "3\n1\n");
    EXPECT_TRUE(registerScore(gameForm("anna@example.org", "newpassword", 9)).body.starts_with("0\n"));

    mailer.on = false;
    EXPECT_EQ(post("/password", "action=send&email=anna%40example.org").status, 503);
}

TEST_P(ServiceTest, ResetsCannotBeStarvedAndTheNewestCodeAloneSetsAPasswordThatEndsEverySession) {
    config.resetPerAccount = {3, 3600};
    signUp("anna@example.org", "password1");
    WebResponse in = post("/user/login", "email=anna%40example.org&password=password1");
    const std::string session = header(in, "Set-Cookie").substr(0, header(in, "Set-Cookie").find(';'));
    ASSERT_NE(get("/user/default.asp", session).body.find("Logged in as"), std::string::npos);
    auto ask = [&](const std::string& client) {
        return post("/password", "action=send&email=anna%40example.org", client).status;
    };
    // A vandal's requests from three addresses, and more from one: the owner's own still goes out.
    for (const char* client : {"198.51.100.1", "198.51.100.2", "198.51.100.3"}) EXPECT_EQ(ask(client), 200);
    for (int i = 0; i < 3; ++i) ask("198.51.100.4");
    EXPECT_EQ(ask("198.51.100.4"), 429);
    EXPECT_EQ(ask("192.0.2.1"), 200);
    EXPECT_EQ(ask("192.0.2.1"), 200);
    std::vector<std::string> codes;
    for (const Mail& mail : mailer.sent) {
        std::smatch m;
        if (std::regex_search(mail.body, m, std::regex("code: ([0-9a-f]{32})"))) codes.push_back(m[1]);
    }
    ASSERT_EQ(codes.size(), 8u);
    auto set = [&](const std::string& c, const std::string& pw) {
        return post("/password", "action=set&email=anna%40example.org&code=" + c + "&password=" + pw).status;
    };
    EXPECT_EQ(set(codes[6], "newpassword"), 400) << "an older code died when a newer one was mailed";
    EXPECT_EQ(set(codes[7], "newpassword"), 200);
    EXPECT_EQ(set(codes[7], "otherpassword"), 400);
    EXPECT_EQ(get("/user/default.asp", session).body.find("Logged in as"), std::string::npos)
        << "the session from before the change has ended";
    EXPECT_TRUE(registerScore(gameForm("anna@example.org", "newpassword", 9)).body.starts_with("0\n"));
}

TEST_P(ServiceTest, SendGameChecksItsAddressesStoresAndMails) {
    config.sendPerComputer = {2, 3600};
    const std::string id = "67452301-AB89-EFCD-0123-456789ABCDEF";
    auto send = [&](const std::string& computer, const std::string& game, const std::string& from,
                    const std::string& to) {
        return get("/sendgamefromgame.asp?computerid=" + computer + "&gameid=" + game +
                   "&from=" + protocol::encodeQueryValue(from) + "&to=" + protocol::encodeQueryValue(to));
    };
    struct Case {
        std::string computer, game, from, to;
    };
    const Case bad[] = {
        {"", "23", "a@example.org", "b@example.org"},
        {"67452301-AB89-EFCD-0123-456789ABCDEX", "23", "a@example.org", "b@example.org"},
        {id, "24", "a@example.org", "b@example.org"},
        {id, "23", "", "b@example.org"},
        {id, "23", "a@example.org", "b@example.org\nBcc: c@example.org"},
        {id, "23", "a@example.org", "-oQ/tmp/x@example.org x"},
    };
    for (const auto& c : bad) EXPECT_EQ(send(c.computer, c.game, c.from, c.to).status, 400) << c.to;
    EXPECT_TRUE(mailer.sent.empty());

    WebResponse ok = send(id, "23", "a@example.org", "b@example.org");
    EXPECT_EQ(ok.status, 200);
    EXPECT_NE(ok.body.find("We mailed <b>b@example.org</b>"), std::string::npos);
    ASSERT_EQ(mailer.sent.size(), 1u);
    EXPECT_EQ(mailer.sent[0].to, "b@example.org");
    EXPECT_EQ(mailer.sent[0].subject, "Kelvara Energy Saver: a game for you / ett spel till dig")
        << "the same subject for every sender";
    EXPECT_NE(mailer.sent[0].body.find("who gave the address a@example.org,"), std::string::npos);
    EXPECT_NE(mailer.sent[0].body.find("som angav adressen a@example.org,"), std::string::npos);
    EXPECT_EQ(send(id, "23", "a@example.org", "c@example.org").status, 200);
    EXPECT_EQ(send(id, "23", "a@example.org", "d@example.org").status, 429)
        << "the computer's third in the hour";

    mailer.works = false;
    EXPECT_NE(send("11111111-0000-0000-0000-000000000000", "23", "a@example.org", "e@example.org")
                  .body.find("could not mail"),
              std::string::npos);
    mailer.on = false;
    EXPECT_NE(send("00000000-0000-0000-0000-000000000000", "23", "a@example.org", "f@example.org")
                  .body.find("is kept"),
              std::string::npos);
    EXPECT_EQ(mailer.sent.size(), 3u) << "without a mail program the request is only stored";
}

TEST_P(ServiceTest, InvitationsGoOnceADayToAnAddressThatDidNotOptOutAndNoNewComputerIdResetsTheLimit) {
    config.sendPerAddress = {4, 3600};
    int computer = 0;
    auto send = [&](const std::string& to, const std::string& client = "192.0.2.1") {
        WebRequest q;
        q.method = "GET";
        q.path = "/sendgamefromgame.asp";
        char id[40];
        std::snprintf(id, sizeof id, "%08d-0000-0000-0000-000000000000", ++computer);  // a new one each time
        q.query = {{"computerid", id}, {"gameid", "23"}, {"from", "a@example.org"}, {"to", to}};
        q.clientAddress = client;
        return service().handle(q);
    };
    EXPECT_EQ(send("b@example.org").status, 200);
    WebResponse again = send("B@Example.org", "198.51.100.1");
    EXPECT_EQ(again.status, 429) << "one mail a recipient a day, from anywhere";
    EXPECT_NE(again.body.find("today already"), std::string::npos);
    now += 24 * 60 * 60 * 1000;
    EXPECT_EQ(send("b@example.org").status, 200) << "the next day";
    EXPECT_EQ(mailer.sent.size(), 2u);

    // The opt-out link: its page asks, its form (never the link alone) opts out, for good.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(mailer.sent[1].body, m, std::regex("/optout\\?code=([0-9a-f]{32})")));
    const std::string code = m[1];
    EXPECT_EQ(get("/optout?code=" + code).status, 200);
    EXPECT_EQ(get("/optout?code=0123456789abcdef0123456789abcdef").status, 404);
    EXPECT_EQ(post("/optout", "code=0123456789abcdef0123456789abcdef").status, 404);
    now += 24 * 60 * 60 * 1000;
    EXPECT_EQ(send("b@example.org").status, 200) << "a visit to the page opts nobody out";
    EXPECT_EQ(mailer.sent.size(), 3u);
    EXPECT_EQ(post("/optout", "code=" + code).status, 200);
    for (int day = 0; day < 3; ++day, now += 24 * 60 * 60 * 1000)
        EXPECT_NE(send("b@example.org").body.find("asked for no mails"), std::string::npos);
    EXPECT_EQ(mailer.sent.size(), 3u);

    // Per client network: a new computer id each time buys no more mails.
    now += 2 * 60 * 60 * 1000;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(send("c" + std::to_string(i) + "@example.org", "203.0.113.5").status, 200);
    EXPECT_EQ(send("d@example.org", "203.0.113.5").status, 429);
    EXPECT_EQ(send("d@example.org", "203.0.113.6").status, 200);
}

TEST_P(ServiceTest, EveryOtherPathAndMethod) {
    struct Case {
        const char* method;
        const char* target;
        int status;
        const char* says;
    };
    // Page numbers that are negative or too large for any integer type still show the list. An
    // unknown path gives 404, while a known path with the wrong method gives 405; logging out
    // needs a POST, so following a link cannot do it.
    const Case cases[] = {
        {"GET", "/", 200, "High scores"},
        {"GET", "/scores?page=99999999999999999999", 200, "High scores"},
        {"GET", "/scores?page=-3", 200, "High scores"},
        {"GET", "/style.css", 200, "background"},
        {"GET", "/version.asp?gameid=7", 200, "current version"},
        {"GET", "/version.asp", 200, "current version"},
        {"GET", "/dll/", 200, "libcurl4"},
        {"GET", "/signup", 200, "Create account"},
        {"GET", "/password", 200, "Mail me a code"},
        {"GET", "/nothing", 404, "no such page"},
        {"GET", "/../etc/passwd", 404, "no such page"},
        {"DELETE", "/scores", 405, "not allowed"},
        {"POST", "/scores", 405, "not allowed"},
        {"GET", "/user/logout", 405, "not allowed"},
    };
    for (const auto& c : cases) {
        WebResponse r = request(c.method, c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_NE(r.body.find(c.says), std::string::npos) << c.target;
    }
}

// The route table: a method a path does not take is told which it does, and the HTTP adapter's
// body limit follows each route (a recording's is the large one).
TEST_P(ServiceTest, TheRouteTableNamesEachPathsMethodsAndBodyLimit) {
    struct Case {
        const char* method;
        const char* path;
        std::size_t limit;
        const char* allow;  // null when the method is taken
    };
    const Case cases[] = {
        {"POST", "/replay.asp", maxRecordingBytes, nullptr},
        {"GET", "/replay.asp", maxRecordingBytes, "POST"},  // still the service's 405, not a 413
        {"POST", "/r0005.asp", protocol::formlimit::body, nullptr},
        {"PUT", "/r0005.asp", protocol::formlimit::body, "POST"},
        {"PUT", "/signup", protocol::formlimit::body, "GET, POST"},
        {"POST", "/style.css", protocol::formlimit::body, "GET"},
        {"HEAD", "/scores", protocol::formlimit::body, nullptr},
        {"GET", "/nothing", protocol::formlimit::body, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        EXPECT_EQ(service().bodyLimit(c.method, c.path), c.limit);
        WebResponse r = request(c.method, c.path);
        if (c.allow) {
            EXPECT_EQ(r.status, 405);
            EXPECT_EQ(header(r, "Allow"), c.allow);
        } else {
            EXPECT_NE(r.status, 405);
        }
    }
}

namespace {

// Answers every recording with the outcome it is given, and counts the calls.
class FixedWorker : public ReplayWorker {
public:
    ReplayOutcome replay(std::string_view recording) override {
        ++calls;
        // The view may not outlive the call, so the bytes are copied for the test to compare
        // later.
        last = std::string(recording);
        return outcome;
    }
    ReplayOutcome outcome;
    int calls = 0;
    std::string last;
};

ReplayOutcome honest(std::int32_t score, std::uint32_t playTime) {
    ReplayOutcome o;
    o.kind = ReplayOutcome::Kind::replayed;
    o.ok = o.finished = true;
    o.score = score;
    o.playTime = playTime;
    o.ticks = playTime / 40 + 1;
    o.tickSpan = playTime;
    o.machineId = "67452301-AB89-EFCD-0123-456789ABCDEF";  // gameForm's
    return o;
}

}  // namespace

TEST(Verification, TheRuleAndItsTolerances) {
    Registration r;
    r.score = 1200;
    r.gameTime = 60000;
    r.machineId = "67452301-AB89-EFCD-0123-456789ABCDEF";
    auto with = [](auto change) {
        ReplayOutcome o = honest(1200, 60000);
        change(o);
        return o;
    };
    struct Case {
        const char* what;
        ReplayOutcome outcome;
        const char* reason;  // empty: verified
    } cases[] = {
        {"as played", honest(1200, 60000), ""},
        {"play time a second off", with([](auto& o) { o.playTime = 61000; }), ""},
        {"play time just over a second off", with([](auto& o) { o.playTime = 58999; }), "ms of play"},
        {"one point more", with([](auto& o) { o.score = 1201; }), "1201 points, not 1200"},
        {"ticks 38 ms apart", with([](auto& o) { o.tickSpan = 38 * (o.ticks - 1); }), ""},
        {"ticks 44 ms apart", with([](auto& o) { o.tickSpan = 44 * (o.ticks - 1); }), ""},
        {"ticks 37.9 ms apart", with([](auto& o) { o.tickSpan = 379 * (o.ticks - 1) / 10; }),
         "37.9 ms apart"},
        {"a clock at half speed", with([](auto& o) { o.tickSpan *= 2; }), "80.0 ms apart"},
        {"a single tick", with([](auto& o) { o.ticks = 1; }), "too few ticks"},
        {"read other than recorded", with([](auto& o) {
             o.ok = false;
             o.error = "tick 9";
         }),
         "(tick 9)"},
        {"cut short", with([](auto& o) { o.finished = false; }), "before game over"},
        {"the identity in another case",
         with([](auto& o) { o.machineId = "67452301-ab89-efcd-0123-456789abcdef"; }), ""},
        {"made on another machine",
         with([](auto& o) { o.machineId = "00000000-AB89-EFCD-0123-456789ABCDEF"; }), "on another machine"},
        {"an older recording that names no machine", with([](auto& o) { o.machineId.clear(); }),
         "does not name the machine"},
        {"damaged", with([](auto& o) { o.kind = ReplayOutcome::Kind::unreadable; }), "damaged"},
        {"worker killed", with([](auto& o) { o.kind = ReplayOutcome::Kind::failed; }),
         "could not be replayed"},
    };
    for (const auto& c : cases) {
        const std::string reason = verdictReason(c.outcome, r);
        if (*c.reason == 0)
            EXPECT_EQ(reason, "") << c.what;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST_P(ServiceTest, ARecordingIsTakenOnceWithTheAnswersCodeAndLeavesTheLoginCodeUsable) {
    FixedWorker worker;
    replays = &worker;
    signUp("anna@example.org", "password1");
    const std::string code = loginCode(registerScore(gameForm("anna@example.org", "password1", 500)));
    worker.outcome = honest(500, 61000);  // the form's game time

    // The outcome matches the form in score and game time, so the recording is verified. The
    // second post is refused before the worker is called, as the count of 1 shows.
    WebResponse taken = post("/replay.asp?logincode=" + code, "KESR recording");
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.body, "verified\n");
    EXPECT_EQ(worker.last, "KESR recording");
    EXPECT_EQ(post("/replay.asp?logincode=" + code, "again").status, 403) << "one recording per code";
    EXPECT_EQ(worker.calls, 1);

    // Sending a recording and logging in use up the code separately, so the game can do both with
    // one answer.
    EXPECT_EQ(get("/user/default.asp?loginname=anna@example.org&logincode=" + code).status, 303)
        << "the login code is still good";
    EXPECT_NE(listed().find("&#10003;</td>"), std::string::npos);
    EXPECT_NE(get("/scores?verified=1").body.find(">500<"), std::string::npos);

    // A well-formed code that nobody holds gives 403, but one of 65 characters is refused as
    // malformed with 400. The oversized recording uses a code that was already spent and still
    // gets 413, so the size is checked first.
    struct Case {
        const char* what;
        std::string target;
        std::string body;
        int status;
    } cases[] = {
        {"no code", "/replay.asp", "x", 400},
        {"unknown code", "/replay.asp?logincode=0123456789abcdef0123456789abcdef", "x", 403},
        {"a code too long to be one", "/replay.asp?logincode=" + std::string(65, 'a'), "x", 400},
        {"over the size limit", "/replay.asp?logincode=" + code, std::string(maxRecordingBytes + 1, 'K'),
         413},
    };
    for (const auto& c : cases) EXPECT_EQ(post(c.target, c.body).status, c.status) << c.what;
    EXPECT_EQ(get("/replay.asp").status, 405);
    EXPECT_EQ(worker.calls, 1);
}

TEST_P(ServiceTest, ARecordingProvesOneRegistrationAndIsRefusedForAnyOther) {
    FixedWorker worker;
    replays = &worker;
    worker.outcome = honest(500, 61000);
    for (const char* who : {"anna@example.org", "bert@example.org"}) signUp(who, "password1");
    auto sendFor = [&](const char* who, const std::string& recording) {
        const std::string code = loginCode(registerScore(gameForm(who, "password1", 500)));
        now += 1000;
        return post("/replay.asp?logincode=" + code, recording).body;
    };
    EXPECT_EQ(sendFor("anna@example.org", "one game"), "verified\n");
    const std::string refused = "not verified: this recording was sent before, for another registration\n";
    EXPECT_EQ(sendFor("bert@example.org", "one game"), refused) << "another account";
    EXPECT_EQ(sendFor("anna@example.org", "one game"), refused) << "the same account again";
    EXPECT_EQ(worker.calls, 1) << "a recording seen before is not replayed again";
    EXPECT_EQ(sendFor("bert@example.org", "another game"), "verified\n");

    // Each is kept with its registration, the refused ones with their reason.
    const std::vector<ListEntry> list = made->bestScores(0, 10);
    ASSERT_EQ(list.size(), 2u);
    for (const ListEntry& e : list) EXPECT_TRUE(made->recordingOf(e.registrationId)) << e.email;
    const auto bert = made->scoresOf(made->findUser("bert@example.org")->id, 10);
    ASSERT_EQ(bert.size(), 2u);
    EXPECT_TRUE(bert[0].verified);
    EXPECT_EQ(bert[1].verdict, "this recording was sent before, for another registration");
    EXPECT_NE(get("/").body.find("bert@e"), std::string::npos);
}

// A proven score the plausibility rule doubts: answered as any proven score, kept off the verified
// list, marked with why on the list of every score and on its player's page.
TEST_P(ServiceTest, AProvenScoreThatDoesNotLookLikePlayWaitsForReview) {
    FixedWorker worker;
    replays = &worker;
    signUp("anna@example.org", "password1");
    const std::int64_t bound = verification::scoreBound(1);
    const std::string code = loginCode(registerScore(gameForm("anna@example.org", "password1", 9000)));
    worker.outcome = honest(9000, 61000);
    worker.outcome.level = 1;
    ASSERT_GT(9000, bound);
    EXPECT_EQ(post("/replay.asp?logincode=" + code, "r").body, "verified\n")
        << "the game's answer is as ever";
    EXPECT_EQ(get("/").body.find(">9000<"), std::string::npos);
    const std::string why =
        "to review: 9000 points is more than the rules allow by level 1 (" + std::to_string(bound) + ")";
    EXPECT_NE(listed().find(why), std::string::npos) << listed();
    ASSERT_EQ(made->scoresToReview(10).size(), 1u);
    EXPECT_EQ(made->scoresToReview(10)[0].levels, 1);

    WebResponse in = get("/user/default.asp?loginname=anna@example.org&logincode=" + code);
    ASSERT_EQ(in.status, 303);
    const std::string cookie = header(in, "Set-Cookie");
    EXPECT_NE(get("/user/default.asp", cookie.substr(0, cookie.find(';'))).body.find(why), std::string::npos);
}

TEST_P(ServiceTest, AnUnverifiedScoreStaysListedAndItsPlayerSeesWhy) {
    FixedWorker worker;
    replays = &worker;
    for (const char* who : {"anna@example.org", "bert@example.org"}) signUp(who, "password1");
    const std::string anna = loginCode(registerScore(gameForm("anna@example.org", "password1", 900)));
    worker.outcome = honest(899, 61000);
    EXPECT_EQ(post("/replay.asp?logincode=" + anna, "r1").body,
              "not verified: the replay ends with 899 points, not 900\n");
    now += 1000;
    const std::string bert = loginCode(registerScore(gameForm("bert@example.org", "password1", 300)));
    worker.outcome = honest(300, 61000);
    EXPECT_EQ(post("/replay.asp?logincode=" + bert, "r2").body, "verified\n");
    worker.outcome.kind = ReplayOutcome::Kind::unreadable;
    worker.outcome.error = "bad magic";
    const std::string bert2 = loginCode(registerScore(gameForm("bert@example.org", "password1", 200)));
    EXPECT_EQ(post("/replay.asp?logincode=" + bert2, "r3").status, 400);

    // A form typed by hand for the largest score, every check in it computed as the game would.
    signUp("cheat@example.org", "password1");
    registerScore(gameForm("cheat@example.org", "password1", 2147483647));

    const std::string all = listed();
    EXPECT_NE(all.find(">900<"), std::string::npos) << "still on the list of every score";
    EXPECT_NE(all.find("not verified: the replay ends with 899 points, not 900"), std::string::npos) << all;
    EXPECT_NE(all.find(">2147483647<"), std::string::npos);
    EXPECT_NE(all.find("not verified: no recording received"), std::string::npos);
    for (const std::string& verified : {get("/").body, get("/scores?verified=1").body}) {
        EXPECT_EQ(verified.find(">2147483647<"), std::string::npos) << "the default list holds proven scores";
        EXPECT_EQ(verified.find(">900<"), std::string::npos);
        EXPECT_NE(verified.find(">300<"), std::string::npos);
        EXPECT_NE(verified.find(" 1 player."), std::string::npos);
        EXPECT_NE(verified.find("<a href=\"/scores?all=1\">Every registered score</a>"), std::string::npos);
    }
    EXPECT_EQ(made->bestScores(0, 10, true).size(), 1u);

    WebResponse in = get("/user/default.asp?loginname=anna@example.org&logincode=" + anna);
    ASSERT_EQ(in.status, 303);
    const std::string cookie = header(in, "Set-Cookie");
    const std::string own = get("/user/default.asp", cookie.substr(0, cookie.find(';'))).body;
    EXPECT_NE(own.find("not verified: the replay ends with 899 points, not 900"), std::string::npos) << own;

    auto bertScores = made->scoresOf(made->findUser("bert@example.org")->id, 10);
    ASSERT_EQ(bertScores.size(), 2u);
    EXPECT_NE(bertScores[0].verdict.find("damaged (bad magic)"), std::string::npos);
    EXPECT_TRUE(bertScores[1].verified);
}

TEST_P(ServiceTest, WithoutAWorkerRecordingsAreRefusedAndTheCodeKept) {
    signUp("anna@example.org", "password1");
    const std::string code = loginCode(registerScore(gameForm("anna@example.org", "password1", 5)));
    // No worker is set, so the answer is 503, and the empty verdict below shows that the score was
    // not marked as failed.
    EXPECT_EQ(post("/replay.asp?logincode=" + code, "r").status, 503);
    EXPECT_EQ(made->scoresOf(made->findUser("anna@example.org")->id, 1).at(0).verdict, "");
}

TEST_P(ServiceTest, ABusyWorkerLeavesTheCodeGoodUntilItExpiresAndNoVerdict) {
    FixedWorker worker;
    replays = &worker;
    signUp("anna@example.org", "password1");
    const std::string code = loginCode(registerScore(gameForm("anna@example.org", "password1", 300)));
    worker.outcome.kind = ReplayOutcome::Kind::busy;
    WebResponse busy = post("/replay.asp?logincode=" + code, "r");
    EXPECT_EQ(busy.status, 503);
    EXPECT_FALSE(header(busy, "Retry-After").empty());
    EXPECT_EQ(made->scoresOf(made->findUser("anna@example.org")->id, 1).at(0).verdict, "");

    now += 60 * 1000;
    worker.outcome = honest(300, 61000);
    EXPECT_EQ(post("/replay.asp?logincode=" + code, "r").body, "verified\n");
    EXPECT_EQ(post("/replay.asp?logincode=" + code, "r").status, 403) << "used once it was checked";

    const std::string late = loginCode(registerScore(gameForm("anna@example.org", "password1", 200)));
    worker.outcome.kind = ReplayOutcome::Kind::busy;
    EXPECT_EQ(post("/replay.asp?logincode=" + late, "r2").status, 503);
    now += server::lifetime::replayCode;
    worker.outcome = honest(200, 61000);
    EXPECT_EQ(post("/replay.asp?logincode=" + late, "r2").status, 403) << "its time ran out meanwhile";
}

TEST_P(ServiceTest, KeptRecordingsAreWatchedAndOnlyTheirGamesAreLinked) {
    FixedWorker worker;
    replays = &worker;
    const servertest::TempDir engine;
    for (const char* name : {"engine.js", "engine.wasm", "watch.js", "watch.css"})
        std::ofstream(engine.file(name)) << "the edition's " << name;
    config.webEngine = engine.file("");
    for (const char* who : {"anna@example.org", "bert@example.org", "carl@example.org", "cheat@example.org"})
        signUp(who, "password1");
    auto post = [&](const std::string& who, std::int32_t score, ReplayOutcome::Kind kind) {
        const std::string code = loginCode(registerScore(gameForm(who, "password1", score)));
        worker.outcome = honest(score, 61000);
        worker.outcome.kind = kind;
        return this->post("/replay.asp?logincode=" + code, "KESR of " + who).status;
    };
    EXPECT_EQ(post("anna@example.org", 500, ReplayOutcome::Kind::replayed), 200);
    EXPECT_EQ(post("carl@example.org", 400, ReplayOutcome::Kind::unreadable), 400);
    EXPECT_EQ(post("cheat@example.org", -900, ReplayOutcome::Kind::replayed), 200);
    registerScore(gameForm("bert@example.org", "password1", 300));

    // Only the row whose game has a kept recording links to it; a damaged one is not kept.
    const std::string list = listed();
    std::smatch link;
    ASSERT_TRUE(std::regex_search(list, link, std::regex("<a href=\"/watch/(\\d+)\">watch</a>"))) << list;
    const std::string anna = link[1];
    const std::regex anyWatch("/watch/");
    EXPECT_EQ(std::distance(std::sregex_iterator(list.begin(), list.end(), anyWatch), std::sregex_iterator()),
              1);
    EXPECT_NE(list.find(">500<"), std::string::npos);

    WebResponse page = get("/watch/" + anna);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("data-recording=\"/watch/" + anna + "/recording\" data-score=\"500\""),
              std::string::npos);
    EXPECT_NE(page.body.find("<script src=\"/engine/watch.js\"></script>"), std::string::npos);
    EXPECT_NE(header(page, "Content-Security-Policy").find("script-src 'self' 'wasm-unsafe-eval'"),
              std::string::npos);
    WebResponse bytes = get("/watch/" + anna + "/recording");
    EXPECT_EQ(bytes.body, "KESR of anna@example.org");
    EXPECT_EQ(bytes.contentType, "application/octet-stream");

    // The hidden game has a recording too, but is off the list and not shown.
    std::string hidden;
    for (int id = 1; id < 20; ++id)
        if (auto r = made->registrationById(id); r && !r->hiddenReason.empty()) hidden = std::to_string(id);
    ASSERT_FALSE(hidden.empty());
    ASSERT_TRUE(made->recordingOf(std::stoll(hidden)));
    for (const std::string& target : std::vector<std::string>{
             "/watch/" + hidden, "/watch/" + hidden + "/recording", "/watch/99999", "/watch/", "/watch/-1",
             "/watch/1x", "/watch/" + anna + "/other", "/watch/99999999999999999999", "/watch/%3Cb%3E"}) {
        WebResponse r = get(target);
        EXPECT_EQ(r.status, 404) << target;
        EXPECT_EQ(r.body.find("KESR"), std::string::npos) << target;
    }
    EXPECT_NE(get("/watch/99999").body.find("No recording is kept for this game"), std::string::npos);

    // The edition's files by their names only, with their types.
    struct Case {
        const char* target;
        int status;
        const char* type;
    } cases[] = {
        {"/engine/engine.wasm", 200, "application/wasm"},
        {"/engine/watch.js", 200, "text/javascript; charset=utf-8"},
        {"/engine/song.ogg", 404, ""},  // not built: the page plays the effects alone
        {"/engine/../engine/engine.js", 404, ""},
        {"/engine/", 404, ""},
        {"/engine/engine.js/", 404, ""},
    };
    for (const auto& c : cases) {
        WebResponse r = get(c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        if (c.status == 200) EXPECT_EQ(r.contentType, c.type) << c.target;
    }
    EXPECT_EQ(get("/engine/engine.wasm").body, "the edition's engine.wasm");
    EXPECT_EQ(request("POST", "/watch/" + anna).status, 405);

    // Without the edition's files the page says so, and runs nothing.
    std::filesystem::remove(engine.file("engine.wasm"));
    page = get("/watch/" + anna);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("The game viewer is not installed on this server"), std::string::npos);
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
}
