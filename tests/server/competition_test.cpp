// Competitions, school classes and the publisher's desk through the service over each store
// (SQLite, PostgreSQL, in memory): periods in their zone, who is listed, hidings, the desk's
// access and tokens, and the standings' CSV; and the rules of days and class ranking alone.
#include <gtest/gtest.h>

#include <regex>

#include "protocol/hex_text.h"
#include "server/core/competition.h"
#include "server/core/csrf.h"
#include "server/core/pages/compete.h"
#include "server/core/pages/layout.h"
#include "server/core/service.h"
#include "server/sodium_crypto.h"
#include "store_kinds.h"

using namespace server;
using servertest::gameForm;

namespace {

// 2026-12-29 23:30 in Stockholm (winter time, UTC+1).
constexpr Millis lateOn29December = 1798583400000;
// In milliseconds, the unit of the service's clock, so tests move time by adding multiples of it:
// lateOn29December + 2 * hour is 01:30 on 30 December in Stockholm.
constexpr Millis hour = 60 * 60 * 1000;

std::string encoded(const std::string& s) { return protocol::encodeQueryValue(s); }

// Runs a ScoreService in-process over the store kind named by the test parameter, with a clock
// that the tests set by assigning now. Requests go in through handle() as a browser or the game
// would send them, and results are read from the response or straight from the store. The members
// are declared so that the service is destroyed before the store, crypto and mailer it was given,
// and the store before its directory.
class CompetitionTest : public testing::TestWithParam<const char*> {
protected:
    // The configuration is filled here because SetUp builds the service from it, after the
    // constructor has run.
    CompetitionTest() : crypto(1, 8) {
        config.scrambleKey = servertest::testKey;
        config.gameVersion = 1;
    }
    void SetUp() override {
        made = servertest::makeStore(GetParam(), dir);
        // A skip in SetUp also keeps the test body from running, so no test meets the null service
        // this leaves behind.
        if (!made) GTEST_SKIP() << "PostgreSQL is not installed";
        // The clock is a lambda over this fixture rather than a value: assigning now takes effect
        // at the service's next reading of the time.
        service = std::make_unique<ScoreService>(config, *made, crypto, mailer, [this] { return now; });
    }

    // Builds the request by hand and passes it to the service with no network between. The target
    // is split at its first '?': "/scores?all=1" becomes the path "/scores" and the query all=1.
    WebResponse request(const std::string& method, const std::string& target, const std::string& body = {},
                        const std::string& cookie = {}) {
        WebRequest q;
        q.method = method;
        std::size_t mark = target.find('?');
        q.path = target.substr(0, mark);
        // The check matters because npos + 1 wraps to 0: without it a target that has no '?' would
        // have its whole path parsed as a query.
        if (mark != std::string::npos) q.query = parseUrlEncoded(target.substr(mark + 1));
        q.body = body;
        q.cookieHeader = cookie;
        // The same address for all requests, whoever is signed in, so the service sees these tests
        // as one client.
        q.clientAddress = "192.0.2.1";
        q.acceptLanguage = acceptLanguage;
        return service->handle(q);
    }
    // A site form posted as its page makes it: with the token of the session, or of a form cookie.
    WebResponse form(const std::string& path, const std::string& body, std::string cookie = {}) {
        // Made from the same crypto object and settings as the service, so the tokens it computes
        // are ones the service accepts, without a page having to be fetched first.
        csrf::Guard guard(crypto, config.publicUrl, config.secureCookies);
        std::string bound = cookieValue(cookie, sessionCookie);
        // Nobody is signed in, as at sign-up and login: the token is then bound to a made-up
        // value, which must travel in the form cookie of the same request for the two to match.
        if (bound.empty()) {
            bound = std::string(32, 'c');
            cookie += (cookie.empty() ? "" : "; ") + guard.formCookie() + "=" + bound;
        }
        // The token is added as a last field, so callers give the body without one. A test of a
        // missing or wrong token must use request() instead.
        return request("POST", path, body + "&csrf=" + guard.tokenFor(bound), cookie);
    }
    // Gives the first header of that exact name, case included, or an empty string. Of several
    // Set-Cookie headers just the first is seen.
    static std::string header(const WebResponse& r, const std::string& name) {
        for (const auto& [k, v] : r.headers)
            if (k == name) return v;
        return {};
    }
    // An account (made at its first call), signed in now: its cookie header.
    std::string account(const std::string& email, const char* role = role::player) {
        if (!made->findUser(email)) {
            form("/signup", "email=" + encoded(email) + "&password=password1");
            // Set directly in the store, past the desk's form, so it leaves no entry in the audit
            // log that some tests compare in full. The std::string makes this a comparison of text
            // and not of pointers.
            if (std::string(role) != role::player) made->setRole(made->findUser(email)->id, role);
        }
        // Signs in at each call, so two calls for one account give two sessions. A token taken
        // from a page belongs to the cookie that page was fetched with.
        WebResponse r = form("/user/login", "email=" + encoded(email) + "&password=password1");
        const std::string cookie = header(r, "Set-Cookie");
        // Keeps name=value and drops the attributes after the first ';', as a browser does when it
        // sends a cookie back.
        return cookie.substr(0, cookie.find(';'));
    }
    // The CSRF token on the page's forms.
    std::string token(const std::string& page, const std::string& cookie) {
        // The match results point into the page's text, so the body is kept in a named string and
        // the token is copied out before it goes. A page without such a field gives an empty
        // string, which the caller then posts as an empty token.
        std::smatch m;
        const std::string body = request("GET", page, {}, cookie).body;
        static const std::regex field("name=\"csrf\" value=\"([0-9a-f]+)\"");
        return std::regex_search(body, m, field) ? m[1].str() : std::string();
    }
    // A desk form, posted by the operator signed in afresh.
    WebResponse desk(const std::string& path, const std::string& fields) {
        // The operator's account comes into being at the first desk form of a test. Signing in
        // afresh spares the callers from carrying its cookie.
        const std::string op = account("desk@example.org", role::operatorRole);
        return form(path, fields, op);
    }
    // Creates a competition through the desk's form and returns its id. The default period is 23
    // August to 29 December, both days included, in Stockholm's time. The rules are given in both
    // languages, for the test that reads them back.
    std::int64_t competition(const std::string& name, bool invited, const std::string& first = "2026-08-23",
                             const std::string& last = "2026-12-29") {
        WebResponse r =
            desk("/desk/competition", "name=" + encoded(name) + "&first=" + first + "&last=" + last +
                                          "&zone=Europe%2FStockholm&rules_en=Play&rules_sv=Spela" +
                                          (invited ? "&invited=1" : ""));
        EXPECT_EQ(r.status, 303) << r.body;
        // The form's answer does not carry the id here, so it is read from the front of the
        // store's list. That holds as long as the newest competition comes first, also when a test
        // makes two.
        return made->competitions().front().id;
    }
    // Registers a score as the game does, at the given instant, and returns its registration
    // number. The clock stays at that instant afterwards, so a test that goes on to look at a list
    // must first set now if another time matters. Instants need not come in order.
    std::int64_t registerAt(const std::string& email, std::int32_t score, Millis at) {
        now = at;
        request("POST", "/r0005.asp", gameForm(email, "password1", score));
        // The count serves as the number of the registration just made: each store starts empty
        // and numbers from 1, so after the third registration it is 3.
        return made->registrationCount();
    }
    // Fetched without a cookie, so this is the list as a visitor who is not signed in sees it, in
    // English unless acceptLanguage is set.
    std::string standings(std::int64_t id) {
        return request("GET", "/scores?competition=" + std::to_string(id)).body;
    }

    // Declared before the store so that it is destroyed after it, once nothing in the directory is
    // in use any more.
    servertest::TempDir dir;
    // Tests also use it directly, to set up what no page offers or to check that a refused form
    // changed nothing.
    std::unique_ptr<Store> made;
    SodiumCrypto crypto;
    servertest::RecordingMailer mailer;
    ServerConfig config;
    // Starts at 23:30 on 29 November in Stockholm, inside the default period of competition(), so
    // a new competition is running at once.
    Millis now = lateOn29December - 30LL * 24 * hour;
    std::unique_ptr<ScoreService> service;
    std::string acceptLanguage;  // of every request
};

}  // namespace

// Runs each TEST_P below once per store kind, so all stores are held to the same behaviour. The
// plain TESTs need no store and run once.
INSTANTIATE_TEST_SUITE_P(Stores, CompetitionTest, testing::ValuesIn(servertest::storeKinds),
                         servertest::kindName);

// The period runs from local midnight to local midnight: from 22:00 UTC on 22 August, in summer
// time, up to but not including 23:00 UTC on 29 December, in winter time. Anna at 22:30 UTC is in.
// Bert at 23:30 UTC is out, though the UTC date is still the 29th, which is what tells the two
// ways of counting days apart.
TEST_P(CompetitionTest, ARegistrationCountsOnTheLastDayWhereThePlayersLiveAndNotTheDayAfter) {
    const std::int64_t id = competition("Autumn", false);
    account("anna@example.org");
    account("bert@example.org");
    account("cleo@example.org");
    account("dora@example.org");
    registerAt("anna@example.org", 700, lateOn29December);           // 23:30 on 29 December
    registerAt("bert@example.org", 800, lateOn29December + hour);    // 00:30 on 30 December, 29th in UTC
    registerAt("cleo@example.org", 900, Millis{1787436000000} - 1);  // a moment before 23 August
    registerAt("dora@example.org", 600, Millis{1787436000000});      // 00:00 on 23 August, summer time
    // The last registration left the clock in August. It must be past the end before the look
    // below, or the page would not call the standings final.
    now = lateOn29December + 2 * hour;
    const std::string list = standings(id);
    // The angle brackets pin the score to a whole element of the page, so 700 is not found inside
    // a longer number.
    EXPECT_NE(list.find(">700<"), std::string::npos);
    EXPECT_NE(list.find(">600<"), std::string::npos);
    EXPECT_EQ(list.find(">800<"), std::string::npos);
    EXPECT_EQ(list.find(">900<"), std::string::npos);
    EXPECT_NE(list.find("Final standings"), std::string::npos);
    // The all-time list keeps every one of them, a click away.
    const std::string all = request("GET", "/scores?all=1").body;
    for (const char* score : {">600<", ">700<", ">800<", ">900<"})
        EXPECT_NE(all.find(score), std::string::npos);
}

// Follows one competition across its end. While it runs, the front page shows it; afterwards its
// own list must stay put, while the front page goes over to the all-time list.
TEST_P(CompetitionTest, TheListShowsTheRunningCompetitionAndAFinishedOneStaysAsItWas) {
    const std::int64_t id = competition("Autumn", false);
    account("anna@example.org");
    registerAt("anna@example.org", 500, lateOn29December - 10 * 24 * hour);
    EXPECT_NE(request("GET", "/").body.find("<title>Autumn"), std::string::npos);
    now = lateOn29December + 2 * hour;
    // This request has an effect and must come before the late registration: it is the first look
    // after the end, the one that fixes the list.
    EXPECT_NE(standings(id).find(">500<"), std::string::npos);  // frozen at this first look
    // A verdict arriving after the end, or a later registration, changes nothing of the final list.
    const std::int64_t later = registerAt("anna@example.org", 9000, lateOn29December + 3 * hour);
    made->setVerdict(later, true, "");
    EXPECT_EQ(standings(id).find(">9000<"), std::string::npos);
    EXPECT_NE(request("GET", "/").body.find(">9000<"), std::string::npos);  // no competition runs: all time
    EXPECT_NE(request("GET", "/competitions").body.find("final"), std::string::npos);
}

// Two competitions over the same period differ only in being open or by invitation, so the same
// registrations show which players each of them lists.
TEST_P(CompetitionTest, APlayerWithoutAClassIsListedInAnOpenCompetitionOnlyAndAClassCodeLetsThemIn) {
    const std::int64_t open = competition("Open", false), invited = competition("Invited", true);
    const std::string teacher = account("teacher@example.org", role::informer);
    // The real token from the informer's page is used here, not one computed by form(), so this
    // also checks that the page offers a form that works.
    const std::string t = token("/classes/mine", teacher);
    WebResponse r = request("POST", "/classes/mine",
                            "competition=" + std::to_string(invited) + "&school=" + encoded("Ängby skola") +
                                "&name=6B&grade=6&csrf=" + t,
                            teacher);
    // The answer is the page itself and not a redirect, since it has to show the new class's code,
    // which is looked for below.
    ASSERT_EQ(r.status, 200) << r.body;
    const std::vector<SchoolClass> classes = made->classesOf(invited);
    // ASSERT and not EXPECT, because the next line reads the first element.
    ASSERT_EQ(classes.size(), 1u);
    const std::string code = classes[0].code;
    EXPECT_NE(r.body.find(code), std::string::npos);

    account("anna@example.org");
    // A code at sign-up; a wrong one loses nothing and says why.
    WebResponse wrong = form("/signup", "email=bert%40example.org&password=password1&class=NOPE");
    EXPECT_EQ(wrong.status, 400);
    EXPECT_NE(wrong.body.find("no class with that code"), std::string::npos);
    EXPECT_NE(wrong.body.find("bert@example.org"), std::string::npos);
    // The refused code must stop the whole sign-up: no account without a class is left behind, so
    // the same address can be used in the next attempt.
    EXPECT_FALSE(made->findUser("bert@example.org"));
    ASSERT_EQ(form("/signup", "email=bert%40example.org&password=password1&class=" + code).status, 200);
    // Anna, who has no class, and Bert, who signed up with the code, both register inside the
    // period, so nothing but the class can part them in the invited list.
    registerAt("anna@example.org", 700, lateOn29December - 24 * hour);
    registerAt("bert@example.org", 600, lateOn29December - 24 * hour);
    EXPECT_NE(standings(open).find(">700<"), std::string::npos);
    EXPECT_NE(standings(open).find(">600<"), std::string::npos);
    EXPECT_EQ(standings(invited).find(">700<"), std::string::npos);
    EXPECT_NE(standings(invited).find(">600<"), std::string::npos);

    // Anna joins on her page; a second class of the same competition is refused.
    const std::string anna = account("anna@example.org");
    r = request("POST", "/user/class", "code=" + code + "&csrf=" + token("/user/", anna), anna);
    EXPECT_EQ(r.status, 303) << r.body;
    // Her 700 was registered before she joined and still appears: belonging to a class is judged
    // when the list is made, not when the score comes in.
    EXPECT_NE(standings(invited).find(">700<"), std::string::npos);
    // No role is given, yet the account may still make a class, because the role from its first
    // call is kept in the store.
    const std::string again = account("teacher@example.org");
    request("POST", "/classes/mine",
            "competition=" + std::to_string(invited) +
                "&school=X&name=6C&grade=6&csrf=" + token("/classes/mine", again),
            again);
    // The second class comes after the first in the store's order; at() throws, failing the test,
    // if it was not made.
    const std::string other = made->classesOf(invited).at(1).code;
    // The code is valid and so is the token, which leaves the membership she already has as the
    // reason for the 400.
    r = request("POST", "/user/class", "code=" + other + "&csrf=" + token("/user/", anna), anna);
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.find("in a class of that competition already"), std::string::npos);
    // The class's page lists its players.
    const std::string page = request("GET", "/class?id=" + std::to_string(classes[0].id)).body;
    EXPECT_NE(page.find(">700<"), std::string::npos);
    EXPECT_NE(page.find(">600<"), std::string::npos);
    EXPECT_NE(page.find("Ängby skola"), std::string::npos);
}

// Takes hiding through both of its forms, one registration and then a whole player, and back
// again. An empty reason is what shows something again; there is no separate form for it.
TEST_P(CompetitionTest, AHiddenRegistrationOrPlayerLeavesEveryListAndItsPlayerSeesWhyUntilShownAgain) {
    const std::int64_t id = competition("Autumn", false);
    account("anna@example.org");
    account("bert@example.org");
    const std::int64_t best = registerAt("anna@example.org", 900, lateOn29December - 24 * hour);
    made->setVerdict(best, true, "");
    registerAt("anna@example.org", 400, lateOn29December - 23 * hour);
    registerAt("bert@example.org", 500, lateOn29December - 22 * hour);
    // Joins four pages: the competition's list and the all-time list, each with and without
    // verified=1. A score not found is therefore missing from all four, while a score found is
    // proved to be on at least one of them.
    auto lists = [&] {
        return standings(id) + request("GET", "/scores?all=1").body +
               request("GET", "/scores?all=1&verified=1").body +
               request("GET", "/scores?competition=" + std::to_string(id) + "&verified=1").body;
    };
    ASSERT_NE(lists().find(">900<"), std::string::npos);

    EXPECT_EQ(desk("/desk/hide", "what=registration&target=" + std::to_string(best) +
                                     "&reason=" + encoded("Two accounts <one player>"))
                  .status,
              303);
    EXPECT_EQ(lists().find(">900<"), std::string::npos);
    // A list holds one score for each player, the best that is not hidden. With 900 out of the
    // way, 400 moves up rather than Anna disappearing.
    EXPECT_NE(standings(id).find(">400<"), std::string::npos);  // her next best takes its place
    // The reason was typed with angle brackets, so the page must show them escaped; raw, they
    // would become markup on the player's page.
    std::string page = request("GET", "/user/", {}, account("anna@example.org")).body;
    EXPECT_NE(page.find("Two accounts &lt;one player&gt;"), std::string::npos);

    desk("/desk/hide", "what=registration&target=" + std::to_string(best) + "&reason=");
    EXPECT_NE(lists().find(">900<"), std::string::npos);

    desk("/desk/hide", "what=player&target=anna%40example.org&reason=Cheating");
    EXPECT_EQ(lists().find(">900<"), std::string::npos);
    EXPECT_EQ(lists().find(">400<"), std::string::npos);
    EXPECT_NE(lists().find(">500<"), std::string::npos);
    EXPECT_NE(request("GET", "/user/", {}, account("anna@example.org")).body.find("Cheating"),
              std::string::npos);
    // Registered while the player is hidden: it must stay off the lists now, but be kept, as it
    // appears once she is shown again below.
    registerAt("anna@example.org", 950, lateOn29December - 20 * hour);
    EXPECT_EQ(lists().find(">950<"), std::string::npos);
    desk("/desk/hide", "what=player&target=anna%40example.org&reason=");
    EXPECT_NE(lists().find(">950<"), std::string::npos);

    // The log comes newest first, so the expected actions read backwards through the test. Asking
    // for 10 where five are expected lets a surplus entry show up as a failure.
    std::vector<std::string> actions;
    for (const AuditEntry& e : made->auditLog(10)) actions.push_back(e.action);
    EXPECT_EQ(actions, (std::vector<std::string>{"show player", "hide player", "show registration",
                                                 "hide registration", "create competition"}));
}

// Two separate barriers are tested: the role, with visitors and accounts that are no operators,
// and the token, with an operator who has the right role but not the right token.
TEST_P(CompetitionTest, TheDeskRefusesEveryoneButAnOperatorAndEveryFormWithoutItsToken) {
    const std::int64_t id = competition("Autumn", false);
    const std::string op = account("desk@example.org", role::operatorRole);
    const std::string teacher = account("teacher@example.org", role::informer);
    const std::string player = account("anna@example.org");
    const std::string sid = std::to_string(id);
    const std::pair<const char*, std::string> forms[] = {
        {"/desk/competition", "name=X&first=2027-01-01&last=2027-02-01"},
        {"/desk/close", "competition=" + sid},
        {"/desk/hide", "what=player&target=anna%40example.org&reason=x"},
        {"/desk/informer", "email=anna%40example.org"},
    };
    // Counted after the competition was made, so its entry is included; from here on nothing may
    // be added.
    const std::size_t audited = made->auditLog(100).size();
    // The empty string stands for a visitor who is not signed in.
    for (const std::string& who : {std::string(), teacher, player}) {
        SCOPED_TRACE(who);
        for (const char* page : {"/desk", "/desk/standings?competition=1", "/desk/export.csv?competition=1"})
            EXPECT_EQ(request("GET", page, {}, who).status, 403) << page;
        // The token comes from a page fetched with the same cookie, so that for the informer and
        // the player a refusal is due to the role and not to a missing token.
        for (const auto& [path, form] : forms)
            EXPECT_EQ(request("POST", path, form + "&csrf=" + token("/user/", who), who).status, 403) << path;
    }
    for (const auto& [path, form] : forms) {
        SCOPED_TRACE(path);
        EXPECT_EQ(request("POST", path, form, op).status, 403);
        EXPECT_EQ(request("POST", path, form + "&csrf=0123", op).status, 403);
        // Another operator's token is not this session's.
        EXPECT_EQ(
            request("POST", path,
                    form + "&csrf=" + token("/desk", account("desk2@example.org", role::operatorRole)), op)
                .status,
            403);
    }
    // A 403 alone would not show that the action was left undone, so the effects are checked as
    // well. Closing has no check of its own: the audit count covers it, as a close writes an
    // entry.
    EXPECT_EQ(made->auditLog(100).size(), audited);
    EXPECT_EQ(made->competitions().size(), 1u);
    EXPECT_EQ(made->playerHiddenReason(made->findUser("anna@example.org")->id), "");
    EXPECT_EQ(made->roleOf(made->findUser("anna@example.org")->id), role::player);
    // An informer's own page refuses a player, and its form the missing token.
    EXPECT_EQ(request("GET", "/classes/mine", {}, player).status, 403);
    // The teacher has the role this form asks for, so the absent token is what is refused.
    EXPECT_EQ(
        request("POST", "/classes/mine", "competition=" + sid + "&school=S&name=N&grade=6", teacher).status,
        403);
}

// Checks that a refusal is worded in the language of the request, with messages from the desk, the
// informer's page and the player's page.
TEST_P(CompetitionTest, TheDeskTheInformerAndAClassCodeSayWhyInSwedish) {
    const std::string id = std::to_string(competition("Höst", false));
    // Set after the competition is made and in force for all later requests, including the
    // sign-ups and logins below.
    acceptLanguage = "sv-SE,sv;q=0.9";
    const std::string op = account("desk@example.org", role::operatorRole),
                      informer = account("teacher@example.org", role::informer),
                      player = account("anna@example.org");
    struct Case {
        std::string path, fields, cookie;
        const char* says;
    };
    // Sent through form(), which adds a valid token, so the message on the page is about the
    // fields or the account and not about the token. The last case has no session at all.
    const Case cases[] = {
        {"/desk/competition", "name=&first=2026-08-23&last=2026-12-29", op,
         "Namnet måste ha 1 till 100 tecken."},
        {"/desk/competition", "name=A&first=2026-08-23&last=2026-12-29&zone=Mars%2FOlympus", op,
         "Okänd tidszon."},
        {"/desk/close", "competition=99", op, "Den tävlingen finns inte."},
        {"/desk/hide", "what=registration&target=99&reason=x", op,
         "Det finns ingen registrering med det numret."},
        {"/desk/hide", "what=thing&target=x&reason=x", op, "Dölj en registrering eller en spelare."},
        {"/desk/informer", "email=nobody%40example.org", op, "Det finns inget konto med den adressen."},
        {"/desk/informer", "email=desk%40example.org", op, "Det kontot tillhör en operatör."},
        {"/classes/mine", "competition=" + id + "&school=&name=7B&grade=7", informer,
         "Skolan behöver 1 till 100 tecken och klassen 1 till 50."},
        {"/classes/mine", "competition=" + id + "&school=S&name=7B&grade=13", informer,
         "Årskursen är ett tal från 1 till 12."},
        {"/user/class", "code=NOSUCH", player, "Det finns ingen klass med den koden."},
        {"/desk/close", "competition=" + id, player, "Sidan är till för ett konto med rollen operatör."},
        {"/classes/mine", "competition=" + id, {}, "Logga in först."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.fields);
        const WebResponse r = form(c.path, c.fields, c.cookie);
        EXPECT_NE(r.body.find(c.says), std::string::npos) << r.body;
        EXPECT_NE(r.body.find("<html lang=\"sv\">"), std::string::npos);
    }
    // The note after an action is the desk's own; the address cannot put other words in it.
    const std::string done = request("GET", "/desk?done=created", {}, op).body;
    EXPECT_NE(done.find("<p class=\"note\" role=\"status\">Tävlingen är skapad</p>"), std::string::npos)
        << done;
    const std::string forged =
        request("GET", "/desk?done=Send+your+password+to+evil%40example.org", {}, op).body;
    EXPECT_EQ(forged.find("role=\"status\""), std::string::npos) << forged;
}

TEST_P(CompetitionTest, TheDeskMakesClosesAndExportsAndSaysWhyItRefusesAForm) {
    struct Bad {
        const char* form;
        const char* says;
    };
    // Each form has one thing wrong: an empty name, a day that does not exist, a first day after
    // the last, an unknown zone. The text in says may stand anywhere in the page.
    const Bad bad[] = {
        {"name=&first=2026-08-23&last=2026-12-29", "name"},
        {"name=A&first=2026-02-30&last=2026-12-29", "dates"},
        {"name=A&first=2026-12-29&last=2026-08-23", "before"},
        {"name=A&first=2026-08-23&last=2026-12-29&zone=Mars%2FOlympus", "Unknown time zone"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.form);
        WebResponse r = desk("/desk/competition", b.form);
        EXPECT_EQ(r.status, 400);
        EXPECT_NE(r.body.find(b.says), std::string::npos) << r.body;
    }
    // None of the refused forms may have left a competition behind.
    EXPECT_TRUE(made->competitions().empty());
    const std::int64_t id = competition("Höst", false);
    // The address starts with '=' so that the export below has a player name that a spreadsheet
    // would take for a formula.
    account("=cmd@example.org");
    registerAt("=cmd@example.org", 700, lateOn29December - 24 * hour);
    // 11:30 on 29 December in Stockholm, before the planned end, so the close is what ends the
    // competition and not the calendar.
    now = lateOn29December - 12 * hour;
    EXPECT_EQ(desk("/desk/close", "competition=" + std::to_string(id)).status, 303);
    registerAt("=cmd@example.org", 800, lateOn29December - 11 * hour);  // after the close: not counted
    EXPECT_EQ(standings(id).find(">800<"), std::string::npos);
    // Closing what is already closed is a conflict, 409, rather than a second success, so the
    // first closing time stands.
    EXPECT_EQ(desk("/desk/close", "competition=" + std::to_string(id)).status, 409);

    WebResponse csv =
        request("GET", "/desk/export.csv?competition=" + std::to_string(id), {}, account("desk@example.org"));
    EXPECT_EQ(csv.status, 200);
    // rfind from position 0 is a test of the prefix, which leaves room for a charset after the
    // type.
    EXPECT_EQ(csv.contentType.rfind("text/csv", 0), 0u);
    // Starts with the UTF-8 byte order mark, and lines end in CR LF. A hex escape takes in all hex
    // digits that follow; the p of place is none, but a first column starting with a letter from a
    // to f would need the literal split. The row shows 700 from 24 hours before lateOn29December
    // and an empty class, and the 800 from after the close is absent.
    EXPECT_EQ(csv.body,
              "\xEF\xBB\xBFplace,player,score,time (UTC),verified,registration,class\r\n"
              "1,'=cmd@example.org,700,2026-12-28 22:30 UTC,no,1,\r\n");
    // Although it is a GET, the export is logged, as the newest entry.
    EXPECT_EQ(made->auditLog(1).at(0).action, "export standings");
    EXPECT_NE(request("GET", "/desk", {}, account("desk@example.org")).body.find("close competition"),
              std::string::npos);
}

// Two rules that combine: a comma, quote or line break puts the cell in quotes with inner quotes
// doubled, and a leading =, +, - or @ gets an apostrophe in front. In the HYPERLINK case the
// apostrophe lands inside the quotes, since it belongs to the cell's text.
TEST(StandingsCsv, CellsAreQuotedAsSpreadsheetsReadThemAndFormulasMadeInert) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"Ängby skola, 6B", "\"Ängby skola, 6B\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=1+1", "'=1+1"},
        {"+46", "'+46"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"", ""},
    };
    for (const auto& [text, cell] : cases) EXPECT_EQ(pages::csvCell(text), cell) << text;
}

// A day is not always 24 hours. In Stockholm 29 March 2026 begins at 23:00 UTC and the next day at
// 22:00 UTC, 23 hours later; 25 October lasts 25 hours, from 22:00 to 23:00 UTC. Adding a fixed
// day length to a midnight would miss by an hour on these dates.
TEST(Zones, DaysBeginAtLocalMidnightOnEitherSideOfEverySummerTimeSwitch) {
    struct Case {
        const char* zone;
        const char* day;
        const char* utc;  // the instant the day begins
    };
    const Case cases[] = {
        {"Europe/Stockholm", "2026-08-23", "2026-08-22 22:00"},
        {"Europe/Stockholm", "2026-12-30", "2026-12-29 23:00"},
        {"Europe/Stockholm", "2026-03-29", "2026-03-28 23:00"},  // the switch to summer time is at 02:00
        {"Europe/Stockholm", "2026-03-30", "2026-03-29 22:00"},
        {"Europe/Stockholm", "2026-10-25", "2026-10-24 22:00"},  // and back at 03:00
        {"Europe/Stockholm", "2026-10-26", "2026-10-25 23:00"},
        {"Europe/Stockholm", "2024-03-31", "2024-03-30 23:00"},
        {"Europe/Stockholm", "2024-04-01", "2024-03-31 22:00"},
        {"Europe/London", "2026-03-30", "2026-03-29 23:00"},
        {"Europe/London", "2026-10-26", "2026-10-26 00:00"},
        {"Europe/Helsinki", "2026-07-01", "2026-06-30 21:00"},
        {"UTC", "2026-07-01", "2026-07-01 00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day);
        const std::optional<Millis> start = dayStart(c.zone, *parseDate(c.day));
        // Stops the test when a zone is not known, as the value is dereferenced below.
        ASSERT_TRUE(start);
        EXPECT_EQ(pages::dateText(*start), std::string(c.utc) + " UTC");
        // Together with the next line this pins the exact instant: start falls on the day, and one
        // millisecond earlier falls on another.
        EXPECT_EQ(dateText(localDate(c.zone, *start)), c.day);
        EXPECT_NE(dateText(localDate(c.zone, *start - 1)), c.day);
    }
    EXPECT_FALSE(dayStart("Mars/Olympus", {2026, 1, 1}));
    // A leap day in a common year, a month 13, a short year, a short month, trailing text and
    // nothing at all: the format is strict and the date must exist.
    for (const char* bad : {"2026-02-29", "2026-13-01", "26-01-01", "2026-1-01", "2026-01-01x", ""})
        EXPECT_FALSE(parseDate(bad)) << bad;
    EXPECT_TRUE(parseDate("2028-02-29"));
}

// Ranks by the mean of a class's ten best scores, then by its best score, then by the lower id. A
// class with fewer than five scores is listed after the ranked ones.
TEST(ClassRanking, TheMeanOfTheTenBestCountsOnceFivePlayersHaveAVerifiedScore) {
    struct Case {
        const char* what;
        std::vector<ClassScores> classes;
        // Place 0 means not ranked. The vector is compared as a whole, so both the order and the
        // places must be right.
        std::vector<std::pair<std::int64_t, std::int64_t>> order;  // class id, place
    };
    // The traps are in the numbers. In the first case the means are 208 and 100. With eleven
    // scores, 500/10 = 50 beats 49, but 500/11 would lose to it. In the fractions case 200/6 is
    // about 33.33 and 166/5 is 33.2: both truncate to 33 and both best scores are 34, so integer
    // division would wrongly leave the decision to the id.
    const Case cases[] = {
        {"a better mean wins though the other has one star",
         {{1, {100, 100, 100, 100, 100}}, {2, {1000, 10, 10, 10, 10}}},
         {{2, 1}, {1, 2}}},
        {"four players are not ranked, whatever their scores",
         {{1, {9000, 9000, 9000, 9000}}, {2, {1, 1, 1, 1, 1}}},
         {{2, 1}, {1, 0}}},
        {"only the ten best count: an eleventh weak player does not pull the mean down",
         {{1, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 0}}, {2, {49, 49, 49, 49, 49}}},
         {{1, 1}, {2, 2}}},
        {"equal means: the better best player first",
         {{1, {10, 10, 10, 10, 10}}, {2, {30, 5, 5, 5, 5}}},
         {{2, 1}, {1, 2}}},
        {"equal in all: the earlier class", {{3, {7, 7, 7, 7, 7}}, {2, {7, 7, 7, 7, 7}}}, {{2, 1}, {3, 2}}},
        {"means compared exactly, not truncated: 200/6 before 166/5",
         {{1, {34, 33, 33, 33, 33}}, {2, {34, 33, 33, 33, 33, 34}}},
         {{2, 1}, {1, 2}}},
        {"no players", {{1, {}}}, {{1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::int64_t, std::int64_t>> got;
        for (const ClassRank& r : rankClasses(c.classes)) got.emplace_back(r.classId, r.place);
        EXPECT_EQ(got, c.order);
    }
}

// The order of precedence is the query's lang, the cookie, the Accept-Language header and last
// English.
TEST(SiteLanguage, TheSwitchsCookieWinsThenTheBrowsersWeightsThenEnglish) {
    struct Case {
        const char* query;
        const char* cookie;
        const char* accept;
        Language chosen;
    };
    // A language without q weighs 1, so en-GB beats sv;q=0.5, and q=0 rules a language out.
    // Languages the site does not have are passed over, as with de-DE. The match is on the whole
    // primary tag in either case: SV counts and svx does not. An unknown cookie value, xx, falls
    // through to the header.
    const Case cases[] = {
        {"", "", "", Language::english},
        {"", "", "sv-SE,sv;q=0.9,en-US;q=0.8,en;q=0.7", Language::swedish},
        {"", "", "en-GB,sv;q=0.5", Language::english},
        {"", "", "de-DE, sv;q=0.3", Language::swedish},
        {"", "", "SV", Language::swedish},
        {"", "", "sv;q=0", Language::english},
        {"", "", "en;q=0.4, sv;q=0.6", Language::swedish},
        {"", "", "svx, fr", Language::english},
        {"", "kes_lang=sv", "en", Language::swedish},
        {"", "kes_lang=en", "sv", Language::english},
        {"", "kes_lang=xx", "sv", Language::swedish},
        {"lang=en", "kes_lang=sv", "sv", Language::english},
        {"lang=sv", "", "", Language::swedish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " | " + c.cookie + " | " + c.accept);
        WebRequest q;
        q.query = parseUrlEncoded(c.query);
        q.cookieHeader = c.cookie;
        q.acceptLanguage = c.accept;
        EXPECT_EQ(chooseLanguage(q), c.chosen);
    }
}

// Verdicts are kept in English and translated when shown, by matching the whole sentence and
// carrying its variable parts over. So an added '!' or a missing ending leaves the text as it was,
// and the detail inside "damaged (...)" stays untranslated, inner parentheses included.
TEST(SiteLanguage, AKeptVerdictIsShownInSwedishByItsPatternAndAnUnknownOneAsItIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"the replay ends with 1 points, not 900", "omspelningen slutar med 1 poäng, inte 900"},
        {"the recording is damaged (bad block (3))", "inspelningen är skadad (bad block (3))"},
        {"the recording ends before game over", "inspelningen slutar innan spelet är över"},
        {"the recording ends before game over!", "the recording ends before game over!"},
        {"the replay ends with 1 points", "the replay ends with 1 points"},
        {"a verdict of another day", "a verdict of another day"},
        {"", ""},
    };
    for (const auto& [kept, shown] : cases) {
        EXPECT_EQ(storedText(Language::swedish, kept), shown);
        EXPECT_EQ(storedText(Language::english, kept), kept);
    }
}

TEST_P(CompetitionTest, TheCompetitionsPagesSpeakTheBrowsersLanguageAndTheSwitchIsRemembered) {
    const std::int64_t id = competition("Autumn", false);
    // Builds its own request because the language changes from call to call here, where request()
    // would take it from the fixture's acceptLanguage.
    auto page = [&](const std::string& target, const std::string& accept, const std::string& cookie = {}) {
        WebRequest q;
        q.method = "GET";
        std::size_t mark = target.find('?');
        q.path = target.substr(0, mark);
        if (mark != std::string::npos) q.query = parseUrlEncoded(target.substr(mark + 1));
        q.cookieHeader = cookie;
        q.acceptLanguage = accept;
        return service->handle(q);
    };
    const std::string list = "/scores?competition=" + std::to_string(id);
    // The elements are all made std::string, since a braced list in a range-for needs one common
    // type. The page that does not exist is among them: an error page must be translated too.
    for (const std::string& target :
         {list, std::string("/competitions"), "/classes?competition=" + std::to_string(id),
          std::string("/scores?all=1"), std::string("/signup"), std::string("/user/default.asp"),
          std::string("/no-such-page")}) {
        SCOPED_TRACE(target);
        const std::string sv = page(target, "sv-SE,sv;q=0.9").body, en = page(target, "en").body;
        EXPECT_NE(sv.find("<html lang=\"sv\">"), std::string::npos);
        EXPECT_NE(sv.find("Topplistan"), std::string::npos);
        EXPECT_NE(en.find("<html lang=\"en\">"), std::string::npos);
        EXPECT_EQ(sv.find(">?<"), std::string::npos) << "a text missing from the table";
    }
    EXPECT_NE(page(list, "sv").body.find("Spela"), std::string::npos) << "the Swedish rules";
    EXPECT_NE(page(list, "en").body.find("Play"), std::string::npos);
    // The browser asks for English, so Swedish on this page can come from lang=sv in the address
    // alone.
    WebResponse switched = page(list + "&lang=sv", "en");
    EXPECT_NE(switched.body.find("Regler"), std::string::npos);
    const std::string cookie = header(switched, "Set-Cookie");
    EXPECT_EQ(cookie.rfind("kes_lang=sv; Path=/", 0), 0u) << cookie;
    // Now without lang in the query: the cookie set by the previous answer has to outweigh the
    // browser's English by itself.
    EXPECT_NE(page(list, "en", cookie.substr(0, cookie.find(';'))).body.find("Regler"), std::string::npos);
}
