// Every page, answer and mail the service gives for a fixed run of requests over a fresh store,
// byte for byte against fixtures/rendered_pages.txt. The run reaches each route and each of its
// outcomes, so a change to routing, views or mail texts that moves a byte shows here.
// KES_RENDERED_PAGES_OUT=FILE writes what this build renders to FILE instead of comparing.
// The same run in Swedish, and every page with each of its messages, hold no English.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/core/mails.h"
#include "server/core/pages/compete.h"
#include "server/core/pages/pages.h"
#include "server/core/service.h"
#include "server/core/site_text.h"
#include "store_kinds.h"

using namespace server;
using servertest::gameForm;
using servertest::withField;

namespace {

// Reproducible secrets: the codes and cookies in the pages must come out the same every run.
class CountingCrypto : public Crypto {
public:
    // The stored hash is the password with a prefix, so the same run always stores the same text
    // and verifyPassword can compare by building it again.
    std::string hashPassword(std::string_view password) override { return "hash:" + std::string(password); }
    bool verifyPassword(std::string_view hash, std::string_view password) override {
        return hash == "hash:" + std::string(password);
    }
    // Counts from 1 and writes the number as 32 hex digits, the form of a real code. The run's
    // steps can therefore name a code before it exists: the first is 31 zeros and a 1.
    std::string randomCode() override {
        char code[33];
        std::snprintf(code, sizeof code, "%032x", ++codes_);
        return code;
    }
    // Also used by renderedRun to work out the form token that the service will expect, so the two
    // must go through the same function.
    std::string digest(std::string_view code) override { return "digest:" + std::string(code); }

private:
    unsigned codes_ = 0;
};

class FixedWorker : public ReplayWorker {
public:
    // The posted text itself selects the outcome; nothing is played. "damaged" cannot be read,
    // "busy" means no free worker, and everything else counts as a finished replay.
    ReplayOutcome replay(std::string_view recording) override {
        ReplayOutcome o;
        if (recording == "damaged") {
            o.kind = ReplayOutcome::Kind::unreadable;
            o.error = "no recording header";
            return o;
        }
        if (recording == "busy") {
            o.kind = ReplayOutcome::Kind::busy;
            return o;
        }
        o.kind = ReplayOutcome::Kind::replayed;
        o.ok = o.finished = true;
        // "honest" gives the 700 that anna registered, so her score is confirmed. Any other text
        // gives 1, which agrees with no score the run registers and leads to the mismatch outcome.
        o.score = recording == "honest" ? 700 : 1;
        o.playTime = 61000;
        // One tick each 40 ms and one at the start: 61000 / 40 + 1 = 1526, which fits the play
        // time of 61000 ms above.
        o.ticks = 61000 / 40 + 1;
        o.tickSpan = 61000;
        o.machineId = "67452301-AB89-EFCD-0123-456789ABCDEF";
        return o;
    }
};

// A cookie of "-" asks for a request with no cookie at all. With an empty one, the run still adds
// the form cookie that a returning browser would have.
struct Step {
    const char* method;
    std::string target;
    std::string body;
    std::string cookie;
    Millis advance = 0;  // the clock moves on by this much before the request
};

// One page or mail of a run, for the language checks.
struct Shown {
    // Used in failure messages, and by the Swedish run to pick out pages that are exempt from the
    // language check.
    std::string what;  // the request, or the mail's address
    std::string contentType;
    std::string body;
};

// Plays all steps against one service and returns a transcript of answers and mails. Store, clock,
// codes and worker are fixed, so two calls with the same language give the same bytes. If shown is
// given, it also receives each page and mail separately, in order.
std::string renderedRun(Language language = Language::english, std::vector<Shown>* shown = nullptr) {
    servertest::TempDir dir;
    std::unique_ptr<Store> store = servertest::makeStore("sqlite", dir);
    CountingCrypto crypto;
    servertest::RecordingMailer mailer;
    FixedWorker worker;
    ServerConfig config;
    config.scrambleKey = servertest::testKey;
    config.gameVersion = 3;
    config.releasedBuilds = {{0x1234ABCD, 250000}};
    // Within reach of the run: seven sign-up posts come from one address with the clock standing
    // still, so the outcome for too many sign-ups can appear among the pages.
    config.signupPerAddress = {6, 3600};
    config.publicUrl = "https://scores.example";
    // A fixed start in milliseconds. Times in the pages would otherwise change with every run.
    Millis now = 1'800'000'000'000;
    // The clock is read through a reference to now, so moving that variable between steps moves
    // the time the service sees.
    ScoreService service(
        config, *store, crypto, mailer, [&now] { return now; }, &worker);

    const std::string anna = "anna@example.org", pw = "password1";
    const std::string good = gameForm(anna, pw, 700);
    // Codes and cookies the counting crypto hands out, in the order the run asks for them.
    auto code = [](unsigned n) {
        // Must match randomCode digit for digit, since the steps use it to foretell the codes that
        // the service will hand out.
        char text[33];
        std::snprintf(text, sizeof text, "%032x", n);
        return std::string(text);
    };
    const std::string user = "/user/default.asp?computerid=67452301-AB89-EFCD-0123-456789ABCDEF&gameid=23";
    // The order is part of the test. Codes are numbered as they are drawn, so a new step that
    // draws one shifts every later code(n), such as the session cookies 4 and 5 and the mailed
    // code 6. Steps also build on the accounts and scores of earlier ones, and any change here
    // needs a new fixture.
    const Step steps[] = {
        {"GET", "/", {}, {}},
        {"GET", "/scores?verified=1", {}, {}},
        {"GET", "/style.css", {}, {}},
        {"HEAD", "/dll/", {}, {}},
        {"GET", "/dll", {}, {}},
        {"GET", "/version.asp?gameid=3", {}, {}},
        {"GET", "/version.asp?gameid=x", {}, {}},
        {"GET", "/redirect.asp?gameid=23&button=ovista", {}, {}},
        {"GET", "/redirect.asp?gameid=23&button=kelvara", {}, {}},
        {"GET", "/redirect.asp?gameid=23&button=new_user", {}, {}},
        {"GET", "/redirect.asp?gameid=23&button=getpass", {}, {}},
        {"GET", "/redirect.asp?gameid=23&button=getpassa%26b%3Cc%3E@example.org", {}, {}},
        {"GET", "/redirect.asp?gameid=23&button=elsewhere", {}, {}},
        {"GET", "/signup", {}, {}},
        {"POST", "/signup", "email=not-an-address&password=password1", {}},
        {"POST", "/signup", "email=%3Cb%3E@example.org&password=short", {}},
        {"POST", "/signup", "email=anna@example.org&password=password1", {}},
        {"POST", "/signup", "email=ANNA@example.org&password=password1", {}},
        {"POST", "/signup", "email=bert@example.org&password=password1", {}},
        {"POST", "/signup", "email=cora@example.org&password=caf%C3%A9caf%C3%A9", {}},
        {"POST", "/signup", "email=dora@example.org&password=password1", {}},
        {"POST", "/r0005.asp", gameForm("nobody@example.org", pw, 10), {}},
        {"POST", "/r0005.asp", gameForm(anna, "password2", 10), {}},
        {"POST", "/r0005.asp", "f1=41&f2=23", {}},
        {"POST", "/r0005.asp", good, {}},  // codes 1, 2 and 3 from here on
        {"POST", "/r0005.asp", withField(good, "f2", "24"), {}, 60'000},
        {"POST", "/r0005.asp", gameForm("bert@example.org", pw, 900), {}},
        {"GET", "/r0005.asp", {}, {}},
        {"POST", "/replay.asp", "honest", {}},
        {"POST", "/replay.asp?logincode=" + code(99), "honest", {}},
        {"POST", "/replay.asp?logincode=" + code(1), "honest", {}},
        {"POST", "/replay.asp?logincode=" + code(1), "honest", {}},
        {"POST", "/replay.asp?logincode=" + code(2), "damaged", {}},
        {"POST", "/replay.asp?logincode=" + code(3), "short", {}},
        {"POST", "/replay.asp?logincode=x", std::string(maxRecordingBytes + 1, 'r'), {}},
        {"GET", "/", {}, {}, 1000},
        {"GET", "/scores?verified=1", {}, {}},
        {"GET", "/scores?page=-2", {}, {}},
        {"GET", "/watch/1", {}, {}},
        {"GET", "/watch/1/recording", {}, {}},
        {"GET", "/watch/3", {}, {}},
        {"GET", "/engine/engine.js", {}, {}},
        {"GET", user + "&loginname=bert@example.org&showable=1&logincode=" + code(1), {}, {}},
        {"GET", user + "&loginname=anna@example.org&showable=1&logincode=" + code(1), {}, {}},
        {"GET", user + "&loginname=anna@example.org&showable=1&logincode=" + code(2), {}, {}},  // cookie 4
        {"GET", user + "&showable=1", {}, {}},
        {"GET", "/user/default.asp?gameid=23", {}, "kes_session=" + code(4)},
        {"GET", "/user/", {}, "other=1; kes_session=" + code(4)},
        {"GET", "/user/default.asp?gameid=23", {}, "kes_session=" + code(99)},
        {"POST", "/user/login", "email=bert@example.org&password=wrong", {}},
        {"POST", "/user/login", "email=bert%40example.org&password=password1", {}},  // cookie 5
        {"GET", "/user/default.asp", {}, "kes_session=" + code(5)},
        {"POST", "/user/logout", {}, "kes_session=" + code(5)},
        {"GET", "/user/default.asp", {}, "kes_session=" + code(5)},
        {"GET", "/user/logout", {}, {}},
        {"GET", "/password", {}, {}},
        {"GET", "/password?user=%22anna%22@example.org", {}, {}},
        {"POST", "/password", "action=send&email=nobody", {}},
        {"POST", "/password", "action=send&email=nobody@example.org", {}},
        {"POST", "/password", "action=send&email=anna@example.org", {}},  // code 6 mailed
        {"POST", "/password", "action=set&email=anna@example.org&code=wrong&password=password3", {}},
        {"POST", "/password", "action=set&email=anna@example.org&code=" + code(6) + "&password=x", {}},
        {"POST", "/password", "action=set&email=anna@example.org&code=" + code(6) + "&password=password3", {}},
        {"POST", "/r0005.asp", gameForm(anna, "password3", 800), {}},
        {"GET", "/sendgamefromgame.asp?computerid=xyz&gameid=23&from=a@example.org&to=b@example.org", {}, {}},
        {"GET",
         "/sendgamefromgame.asp?computerid=67452301-AB89-EFCD-0123-456789ABCDEF&gameid=23&from=a&to=b",
         {},
         {}},
        {"GET",
         "/sendgamefromgame.asp?computerid=67452301-AB89-EFCD-0123-456789ABCDEF&gameid=23&from=a@example.org&to="
         "b@example.org",
         {},
         {}},
        {"GET", "/optout?code=" + code(8), {}, {}},  // the link of the mail just sent
        {"POST", "/optout", "code=" + code(8), {}},
        {"GET", "/optout?code=" + code(1), {}, {}},
        {"GET", "/nothing", {}, {}},
        {"DELETE", "/scores", {}, {}},
        {"POST", "/", {}, {}},
        {"PUT", "/signup", {}, {}},
        // A first visit, with no cookie yet: the form cookie is set; a post without it is refused.
        {"GET", "/signup", {}, "-"},
        {"POST", "/user/login", "email=bert%40example.org&password=password1", "-"},
    };

    std::ostringstream out;
    // Kept across steps, so each mail is written once, right after the answer to the request that
    // sent it.
    std::size_t mailsShown = 0;
    for (const Step& s : steps) {
        // The clock moves before the request is handled. The 60 seconds before the second
        // registration, for example, are already over when the service sees it.
        now += s.advance;
        WebRequest q;
        q.method = s.method;
        // Splits the target at the first question mark. Without one, mark is npos, the whole
        // target is the path and the query stays empty.
        std::size_t mark = s.target.find('?');
        q.path = s.target.substr(0, mark);
        if (mark != std::string::npos) q.query = parseUrlEncoded(s.target.substr(mark + 1));
        q.body = s.body;
        q.cookieHeader = s.cookie;
        // All requests share one address, so limits counted by address add up over the whole run.
        q.clientAddress = "192.0.2.7";
        // Swedish comes first and English is still accepted, as a real browser would send it, so
        // the service has to honour the order of preference.
        if (language == Language::swedish) q.acceptLanguage = "sv-SE,sv;q=0.9,en;q=0.5";
        // A browser that has the form cookie already, so the run's codes stay in their order.
        if (s.cookie != "-") {
            const std::string formCode(32, 'f');
            const std::size_t session = s.cookie.find("kes_session=");
            // The form token is bound to the session if there is one, else to the form cookie. The
            // number 12 is the length of "kes_session=", and the 32 characters after it are the
            // code, also when another cookie stands before it as in "other=1; kes_session=...".
            const std::string bound =
                session == std::string::npos ? formCode : s.cookie.substr(session + 12, 32);
            // An empty cookie header becomes just the form cookie; one that holds other cookies
            // gets it after a semicolon. With a session present nothing is added.
            if (session == std::string::npos)
                q.cookieHeader += std::string(s.cookie.empty() ? "" : "; ") + "kes_form=" + formCode;
            // Site forms need the token, so it is added as a last field, with an ampersand only if
            // the body already has fields. The two addresses that the game itself posts to are
            // left out: their bodies are the game's own form and a raw recording.
            if (q.method == "POST" && q.path != "/r0005.asp" && q.path != "/replay.asp")
                q.body += (q.body.empty() ? "csrf=" : "&csrf=") + crypto.digest("csrf:" + bound);
        } else {
            // The "-" is only a mark for this loop and must not reach the service as a cookie.
            q.cookieHeader.clear();
        }
        WebResponse r = service.handle(q);
        // The "=== " at the start of each entry is what the fixture test searches for to name the
        // request that differs. Long targets are cut to 160 characters here, while the shown list
        // keeps them whole.
        out << "=== " << s.method << ' ' << s.target.substr(0, 160) << '\n'
            << "status " << r.status << "\ncontent-type " << r.contentType << '\n';
        for (const auto& [name, value] : r.headers) out << "header " << name << ": " << value << '\n';
        // The length comes before the body because a body has line breaks of its own, and it makes
        // a change in size visible at a glance.
        out << "body " << r.body.size() << '\n' << r.body << '\n';
        if (shown) shown->push_back({std::string(s.method) + " " + s.target, r.contentType, r.body});
        // Goes through the mails sent since the last step, often none, and puts subject and body
        // together for the language check.
        for (; mailsShown < mailer.sent.size(); ++mailsShown) {
            const Mail& m = mailer.sent[mailsShown];
            if (shown) shown->push_back({"mail to " + m.to, "mail", m.subject + "\n" + m.body});
            out << "mail to " << m.to << "\nsubject " << m.subject << "\nbody " << m.body.size() << '\n'
                << m.body << '\n';
        }
    }
    return out.str();
}

TEST(RenderedPages, EqualTheFixtureByteForByte) {
    const std::string rendered = renderedRun();
    // In this mode the test is skipped, not passed, so a run that only writes the file cannot be
    // mistaken for a comparison. Look through the difference before the file replaces the fixture.
    if (const char* out = std::getenv("KES_RENDERED_PAGES_OUT")) {
        std::ofstream(out, std::ios::binary) << rendered;
        GTEST_SKIP() << "written to " << out;
    }
    // Opened as binary, like the file written above, so no platform changes line ends and the
    // comparison stays one of bytes.
    std::ifstream in(KES_SOURCE_DIR "/tests/server/fixtures/rendered_pages.txt", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    std::stringstream fixture;
    fixture << in.rdbuf();
    const std::string expected = fixture.str();
    if (rendered == expected) return;
    // Name the first request whose answer differs, and show both sides of it.
    std::size_t at = 0;
    while (at < rendered.size() && at < expected.size() && rendered[at] == expected[at]) ++at;
    // Both texts are equal up to the first difference, so the start of the entry found in the
    // fixture is valid for the rendered text too. The message shows from there to 200 bytes past
    // the difference.
    std::size_t start = expected.rfind("=== ", at);
    if (start == std::string::npos) start = 0;
    ADD_FAILURE() << "the run differs from the fixture from byte " << at << ":\n--- fixture\n"
                  << expected.substr(start, at - start + 200) << "\n--- this build\n"
                  << rendered.substr(start, at - start + 200);
}

// English that a Swedish page must not hold: every text of the table that differs from its
// Swedish (each run of it between "{}"), as a page shows it, and words no Swedish sentence has, which
// find a text written into a page or handler instead of the table.
std::vector<std::string> englishPhrases() {
    // The spaces around the short words matter: without them "is" or "to" would be found inside
    // ordinary Swedish words.
    std::vector<std::string> phrases = {" the ", "The ", " you",  "You",   " is ",   " and ", " of ",
                                        " to ",  " a ",  " for ", " has ", "Please", " not ", " with "};
    forEachSiteText([&](const char*, const char* english, const char* swedish) {
        // Texts that are the same in both languages, such as names, prove nothing and would fail
        // every page that shows them.
        if (std::string_view(english) == swedish) return;
        std::string_view rest = english;
        while (!rest.empty()) {
            // Values replace "{}" in a page, so only the fixed parts can be searched for. A text
            // like "Score {} of the week" gives "Score " and " of the week".
            const std::size_t gap = rest.find("{}");
            // Escaped in the same way as in a page; a text with an ampersand or a quote would
            // otherwise never be found.
            const std::string part = escapeHtml(rest.substr(0, gap));
            // Parts shorter than 6 bytes are dropped, as they could turn up by chance in Swedish
            // text.
            if (part.size() >= 6) phrases.push_back(part);
            // Steps over the two characters of the placeholder. After the last part, or when the
            // text ends with a placeholder, the rest is empty and the loop ends.
            rest = gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 2);
        }
    });
    return phrases;
}

// The page without the attributes that name things for the machine (addresses, form fields), which
// hold English words no reader sees.
std::string readable(std::string html) {
    // Each name is searched with the space before it and the opening quote after it, so longer
    // attribute names that merely end the same way are left alone. Attributes that readers do see
    // or hear, such as a title, stay in and are checked.
    for (const char* attribute : {" href=\"", " value=\"", " name=\"", " id=\"", " for=\"", " class=\"",
                                  " action=\"", " src=\"", " data-recording=\"", " data-engine=\""})
        for (std::size_t at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at)) {
            // The attribute goes from its leading space through its closing quote, so a link keeps
            // its text and loses its address. If the quote is never closed, the rest of the page
            // is removed. The search goes on from the same place, as the following text has moved
            // up to it.
            const std::size_t end = html.find('"', at + std::strlen(attribute));
            html.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        }
    return html;
}

// Applies three checks: no English phrase in the readable text, no element that holds only a
// question mark, which is taken as a text that was not found, and the Swedish language mark on
// HTML pages. The last two look at the page as sent, before attributes are removed.
void expectSwedish(const Shown& page, const std::vector<std::string>& english) {
    const std::string text = readable(page.body);
    for (const std::string& phrase : english)
        EXPECT_EQ(text.find(phrase), std::string::npos) << page.what << " holds \"" << phrase << "\":\n"
                                                        << page.body;
    EXPECT_EQ(page.body.find(">?<"), std::string::npos) << page.what << " lacks a text:\n" << page.body;
    // Mails come through here too and have no html element, so only pages are asked for the mark.
    if (page.contentType.starts_with("text/html"))
        EXPECT_NE(page.body.find("<html lang=\"sv\">"), std::string::npos) << page.what;
}

TEST(RenderedPages, TheRunInSwedishHoldsNoEnglish) {
    std::vector<Shown> shown;
    // The transcript is thrown away, as there is no Swedish fixture. What counts is the list of
    // pages and mails.
    renderedRun(Language::swedish, &shown);
    const std::vector<std::string> english = englishPhrases();
    int checked = 0;
    for (const Shown& page : shown) {
        // The opt-out pages and the friend's invitation speak both languages to a reader whose
        // language nobody knows; answers to the game are the game's protocol.
        if (page.what.find("/optout") != std::string::npos || page.what == "mail to b@example.org" ||
            !(page.contentType.starts_with("text/html") || page.contentType == "mail"))
            continue;
        expectSwedish(page, english);
        // Counted so that the filter above cannot quietly exempt nearly everything and leave the
        // test green.
        ++checked;
    }
    EXPECT_GT(checked, 40) << "the run shows its pages";
}

// The pages the run does not reach, and every message in the page that shows it, in Swedish.
TEST(RenderedPages, EveryPageAndMessageInSwedish) {
    using namespace server::pages;
    const Language sv = Language::swedish;
    // Open, for invited classes, and with texts already in Swedish, so that any English found on
    // its pages comes from the site and not from this data.
    const Competition spring{3,
                             "Vårtävlingen",
                             "Europe/Stockholm",
                             "2027-03-01",
                             "2027-03-31",
                             1,
                             2,
                             "Spela schysst.",
                             "Spela schysst.",
                             true,
                             0};
    // The same competition once its result is frozen and without the invitation rule, to bring out
    // the texts of the other state.
    Competition closed = spring;
    closed.id = 4, closed.frozen = 1'800'000'000'000, closed.invitedOnly = false;
    const SchoolClass seventh{5, 3, 1, "Östra skolan", "7B", 7, "SEVENB77"};
    // The two entries differ in both of their flags, so a list of them shows the texts for either
    // case.
    const ListEntry first{1, "anna@example.org", 700, 1'800'000'000'000, true, 11, true},
        second{2, "bert@example.org", 650, 1'800'000'100'000, false, 12, false};
    const std::vector<ListEntry> entries{first, second};
    // Runs parallel to entries: the first has nothing to explain, the second gives the reason its
    // replay did not agree.
    const std::vector<std::string> why{"", "the replay ends with 1 points, not 650"};

    std::vector<Shown> pages;
    // Labels every page as HTML, so expectSwedish also asks for the language mark. The name given
    // here is what a failure message shows.
    auto add = [&pages](std::string what, std::string html) {
        pages.push_back({std::move(what), "text/html", std::move(html)});
    };
    add("scores", render(ScoreList{sv, false, 120, 2, 3, entries, why}));
    // The three scores are one confirmed, one refused with a reason and one with a remark in
    // another field, and the page also carries a message key, so its optional parts are all
    // filled.
    add("mine", render(PlayerPage{"anna@example.org",
                                  1,
                                  2,
                                  entries,
                                  {{700, 1, true, "", "", 11},
                                   {650, 2, false, "the recording ends before game over", "", 12},
                                   {600, 3, false, "", "two at once", 13}},
                                  "t",
                                  "plays under two names",
                                  {"7B, Östra skolan"},
                                  "problem.inClass",
                                  sv}));
    add("welcome", render(Welcome{"anna@example.org", sv}));
    add("login", render(LogInForm{"anna@example.org", "problem.wrongPassword", true, "t", sv}));
    add("standings", render(StandingsPage{spring, false, false, 2, 2, 3, entries, why, sv}));
    // The frozen competition with no entries brings out the texts of an empty final list, which
    // the page before it cannot show.
    add("final standings", render(StandingsPage{closed, true, true, 0, 1, 1, {}, {}, sv}));
    add("competitions", render(CompetitionsPage{{spring, closed}, 1, sv}));
    add("classes",
        render(ClassList{
            spring, {{seventh, ClassRank{5, 1, 3000, 5, 6}}, {seventh, ClassRank{5, 0, 0, 0, 2}}}, sv}));
    add("class", render(ClassPage{spring, seventh, entries, 6, sv}));
    add("informer", render(InformerPage{{spring}, {seventh}, "problem.grade", "SEVENB77", "t", sv}));
    // With no competition and no class to choose from, the page has to say so in place of its
    // form.
    add("informer, nothing open", render(InformerPage{{}, {}, {}, {}, "t", sv}));
    add("desk", render(DeskPage{{spring, closed},
                                {{1, 1, "anna@example.org", "create competition", "#3"},
                                 {2, 1, "anna@example.org", "hide player", "bert@example.org: two names"},
                                 {3, 1, "anna@example.org", "export standings", "#3"}},
                                {"Europe/Stockholm", "UTC"},
                                1,
                                "anna@example.org",
                                "problem.closed",
                                "done.created",
                                "t",
                                sv}));
    // An empty desk shows its "nothing here" texts and neither message, which the full one above
    // leaves out.
    add("desk, empty", render(DeskPage{{}, {}, {"UTC"}, 1, "anna@example.org", {}, {}, "t", sv}));
    add("desk standings",
        render(DeskStandings{
            closed, {{first, 1}, {second, 2}}, {{seventh, ClassRank{5, 1, 3000, 5, 6}}}, "t", sv}));
    add("desk standings, none", render(DeskStandings{spring, {}, {}, "t", sv}));
    add("watch", render(WatchPage{11, "anna@example.org", 700, 1, true, true, sv}));
    // The counterpart of the page above with both of its last flags off, so each wording is
    // rendered once.
    add("watch, no viewer", render(WatchPage{12, "bert@example.org", 650, 1, false, false, sv}));
    add("no recording", render(NoRecording{sv}));
    add("play", render(PlayPage{true, sv}));
    add("play, no engine", render(PlayPage{false, sv}));
    add("version", render(VersionPage{3, true, sv}));
    add("library", render(LibraryPage{sv}));
    add("moved", render(Moved{"/desk", sv}));
    add("not found", render(NotFound{sv}));
    add("too many", render(TooMany{sv}));
    using Shows = PasswordPage::Shows;
    // The states are listed by hand, so a new value of the enum has to be added here before its
    // text is checked.
    for (Shows shows : {Shows::ask, Shows::badAddress, Shows::codeSent, Shows::badPassword, Shows::wrongCode,
                        Shows::busy, Shows::noMail, Shows::done})
        add("password " + std::to_string(static_cast<int>(shows)),
            render(PasswordPage{shows, "anna@example.org", "problem.passwordLength", "t", sv}));
    using Outcome = SendGamePage::Outcome;
    // Also a list by hand: one page for each outcome of sending the game to a friend.
    for (Outcome o : {Outcome::badAddresses, Outcome::mailed, Outcome::notMailed, Outcome::kept,
                      Outcome::sentToday, Outcome::optedOut})
        add("send " + std::to_string(static_cast<int>(o)), render(SendGamePage{o, "b@example.org", sv}));
    // Every message a handler may hand a page, in the page that shows it.
    forEachSiteText([&](const char* key, const char*, const char*) {
        // The start of the key decides which page can show the message, so a new text under one of
        // these prefixes is checked without a change here.
        const std::string k = key;
        if (k.starts_with("problem.")) {
            add(k + " at sign-up", render(SignUpForm{"anna@example.org", k, "t", {}, sv}));
            add(k + " on the desk", render(DeskPage{{}, {}, {"UTC"}, 1, "anna@example.org", k, {}, "t", sv}));
            add(k + " as a bad request", render(BadRequest{k, sv}));
        }
        // These keys go to the page for refused requests; the two named ones are not passed to it
        // as messages.
        if (k.starts_with("forbidden.") && k != "forbidden.title" && k != "forbidden.other")
            add(k, render(Forbidden{k, sv}));
        if (k.starts_with("done."))
            add(k, render(DeskPage{{}, {}, {"UTC"}, 1, "anna@example.org", {}, k, "t", sv}));
    });
    // Mails are built by their own function and not by render, so this one is added by hand, with
    // subject and body joined so that both are searched.
    const Mail code = mails::passwordCode("anna@example.org", "c0de", "https://scores.example", sv);
    pages.push_back({"the code mail", "mail", code.subject + "\n" + code.body});

    // Built once and used for all pages, since it walks the whole table of texts.
    const std::vector<std::string> english = englishPhrases();
    for (const Shown& page : pages) expectSwedish(page, english);
}

}  // namespace
