// Every page, answer and mail the service gives for a fixed run of requests over a fresh store,
// byte for byte against fixtures/rendered_pages.txt. The run reaches each route and each of its
// outcomes, so a change to routing, views or mail texts that moves a byte shows here.
// KES_RENDERED_PAGES_OUT=FILE writes what this build renders to FILE instead of comparing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/core/service.h"
#include "store_kinds.h"

using namespace server;
using servertest::gameForm;
using servertest::withField;

namespace {

// Reproducible secrets: the codes and cookies in the pages must come out the same every run.
class CountingCrypto : public Crypto {
public:
    std::string hashPassword(std::string_view password) override { return "hash:" + std::string(password); }
    bool verifyPassword(std::string_view hash, std::string_view password) override {
        return hash == "hash:" + std::string(password);
    }
    std::string randomCode() override {
        char code[33];
        std::snprintf(code, sizeof code, "%032x", ++codes_);
        return code;
    }
    std::string digest(std::string_view code) override { return "digest:" + std::string(code); }

private:
    unsigned codes_ = 0;
};

class FixedWorker : public ReplayWorker {
public:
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
        o.score = recording == "honest" ? 700 : 1;
        o.playTime = 61000;
        o.ticks = 61000 / 40 + 1;
        o.tickSpan = 61000;
        o.machineId = "67452301-AB89-EFCD-0123-456789ABCDEF";
        return o;
    }
};

struct Step {
    const char* method;
    std::string target;
    std::string body;
    std::string cookie;
    Millis advance = 0;  // the clock moves on by this much before the request
};

std::string renderedRun() {
    servertest::TempDir dir;
    std::unique_ptr<Store> store = servertest::makeStore("sqlite", dir);
    CountingCrypto crypto;
    servertest::RecordingMailer mailer;
    FixedWorker worker;
    ServerConfig config;
    config.scrambleKey = servertest::testKey;
    config.gameVersion = 3;
    config.releasedBuilds = {{0x1234ABCD, 250000}};
    config.signupPerAddress = {6, 3600};
    config.publicUrl = "https://scores.example";
    Millis now = 1'800'000'000'000;
    ScoreService service(
        config, *store, crypto, mailer, [&now] { return now; }, &worker);

    const std::string anna = "anna@example.org", pw = "password1";
    const std::string good = gameForm(anna, pw, 700);
    // Codes and cookies the counting crypto hands out, in the order the run asks for them.
    auto code = [](unsigned n) {
        char text[33];
        std::snprintf(text, sizeof text, "%032x", n);
        return std::string(text);
    };
    const std::string user = "/user/default.asp?computerid=67452301-AB89-EFCD-0123-456789ABCDEF&gameid=23";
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
    std::size_t mailsShown = 0;
    for (const Step& s : steps) {
        now += s.advance;
        WebRequest q;
        q.method = s.method;
        std::size_t mark = s.target.find('?');
        q.path = s.target.substr(0, mark);
        if (mark != std::string::npos) q.query = parseUrlEncoded(s.target.substr(mark + 1));
        q.body = s.body;
        q.cookieHeader = s.cookie;
        q.clientAddress = "192.0.2.7";
        // A browser that has the form cookie already, so the run's codes stay in their order.
        if (s.cookie != "-") {
            const std::string formCode(32, 'f');
            const std::size_t session = s.cookie.find("kes_session=");
            const std::string bound =
                session == std::string::npos ? formCode : s.cookie.substr(session + 12, 32);
            if (session == std::string::npos)
                q.cookieHeader += std::string(s.cookie.empty() ? "" : "; ") + "kes_form=" + formCode;
            if (q.method == "POST" && q.path != "/r0005.asp" && q.path != "/replay.asp")
                q.body += (q.body.empty() ? "csrf=" : "&csrf=") + crypto.digest("csrf:" + bound);
        } else {
            q.cookieHeader.clear();
        }
        WebResponse r = service.handle(q);
        out << "=== " << s.method << ' ' << s.target.substr(0, 160) << '\n'
            << "status " << r.status << "\ncontent-type " << r.contentType << '\n';
        for (const auto& [name, value] : r.headers) out << "header " << name << ": " << value << '\n';
        out << "body " << r.body.size() << '\n' << r.body << '\n';
        for (; mailsShown < mailer.sent.size(); ++mailsShown) {
            const Mail& m = mailer.sent[mailsShown];
            out << "mail to " << m.to << "\nsubject " << m.subject << "\nbody " << m.body.size() << '\n'
                << m.body << '\n';
        }
    }
    return out.str();
}

TEST(RenderedPages, EqualTheFixtureByteForByte) {
    const std::string rendered = renderedRun();
    if (const char* out = std::getenv("KES_RENDERED_PAGES_OUT")) {
        std::ofstream(out, std::ios::binary) << rendered;
        GTEST_SKIP() << "written to " << out;
    }
    std::ifstream in(KES_SOURCE_DIR "/tests/server/fixtures/rendered_pages.txt", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    std::stringstream fixture;
    fixture << in.rdbuf();
    const std::string expected = fixture.str();
    if (rendered == expected) return;
    // Name the first request whose answer differs, and show both sides of it.
    std::size_t at = 0;
    while (at < rendered.size() && at < expected.size() && rendered[at] == expected[at]) ++at;
    std::size_t start = expected.rfind("=== ", at);
    if (start == std::string::npos) start = 0;
    ADD_FAILURE() << "the run differs from the fixture from byte " << at << ":\n--- fixture\n"
                  << expected.substr(start, at - start + 200) << "\n--- this build\n"
                  << rendered.substr(start, at - start + 200);
}

}  // namespace
