// The game's own login path and kes-tool register against a real kes-server on loopback: unknown
// user, sign-up, recorded, wrong password, tampered and doctored scores, the recording that goes
// with a score.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <regex>

#include "online/dialog_templates.h"
#include "online/online_services.h"
#include "platform/curl/curl_http_client.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/fake/scripted_dialogs.h"
#include "recorded_game.h"
#include "server_test_support.h"
#include "site_forms.h"
#include "tests/online/quick_clock_system_info.h"
#include "text/text_table.h"

using servertest::ServerProcess;
using servertest::TempDir;

namespace {

// One pass over 8 KiB, the least memory Argon2 takes, so that the sign-ups and logins here spend
// hardly any time on hashing.
std::vector<std::string> serverArgs(const TempDir& dir) {
    return {"--database",     dir.file("scores.db"),
            "--hash-ops",     "1",
            "--hash-memory",  "8",
            "--scramble-key", "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61,0x21"};
}

// The path and query of an address the game opened on `host`.
std::string onHost(const std::string& address, const std::string& host) {
    // An address on any other host, or one with another scheme, gives an empty string, which then
    // fails the caller's comparison.
    const std::string prefix = "http://" + host;
    return address.starts_with(prefix) ? address.substr(prefix.size()) : std::string();
}

// The status is the command's exit code, or -1 when it could not be started or was ended by a
// signal.
struct ToolRun {
    int status;
    std::string out;
};

// Only standard output comes through the pipe; callers that want the error messages too add "2>&1"
// to the command.
ToolRun run(const std::string& command) {
    ToolRun r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Read to the end before pclose, which waits for the command: closing early could cut the
    // command off while it is still writing.
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(GameAgainstServer, TheLoginDialogSignsUpRegistersAndFindsTheScoreListed) {
    // libcurl takes its proxy from these variables, and a proxy set on the developer's machine
    // would get the requests meant for the server on loopback.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) unsetenv(v);
    TempDir dir;
    ServerProcess server(serverArgs(dir), dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    const std::string host = server.host();
    // Plays the browser's part: the fake browser only notes the addresses that the game opens, and
    // this client then requests them.
    httplib::Client web("127.0.0.1", server.port());

    platform::curl::CurlHttpClient http({{"libcurl.so.4"}, 5000, 5000});
    platform::fake::RecordingBrowser browser;
    onlinetest::QuickClockSystemInfo system;
    platform::fake::MemoryStore store;
    platform::fake::ScriptedDialogs dialogs;
    text::TextTable text;
    text.loadEnglish();
    // The game works on these very objects: the test queues dialogs and reads the opened pages
    // after this line. They are declared before the game and so outlive it. All three endpoints
    // are the one test server.
    online::OnlineServices game({http, browser, system, store, dialogs}, text,
                                online::Endpoints{host, host, host}, servertest::testKey);
    game.prepareAtStartup();
    // The best score, as the game's main loop keeps it: its stored form in the record.
    game.record().checks = protocol::CounterCells::encode(4321);
    online::LoginOutcome outcome;
    // One whole attempt. The dialog comes up inside runLogin, so its script has to be queued
    // before the call.
    auto login = [&](const std::string& password) {
        dialogs.queue([password](platform::fake::ScriptedDialog& d) {
            d.type(online::dlg::loginUser, "anna@example.org");
            d.type(online::dlg::loginPassword, password);
            d.press(online::dlg::loginOk);
            d.runTicker();  // the dialog's event loop, until the attempt has been answered
        });
        // The score is the same 4321 that was encoded into the record above. The empty braces at
        // the end stand where a recording would go; the last test in this file fills them.
        outcome = game.runLogin({4321, 61000, 3600000, 120000, {}});
    };

    // Unknown: the game opens the sign-up page, which the server leads to its form.
    login("password1");
    // The attempts go through the answers in turn: 2 while the address has no account, 3 for a
    // wrong password, 0 once the score is recorded.
    EXPECT_EQ(game.record().resultCode, 2) << game.record().message;
    ASSERT_FALSE(browser.opened.empty());
    std::string signUp = onHost(browser.opened.back(), host);
    EXPECT_EQ(signUp, "/redirect.asp?gameid=23&button=new_user");
    auto toForm = web.Get(signUp);
    ASSERT_TRUE(toForm);
    // The client does not follow redirects unless told to, so the redirect itself can be checked
    // and its target is then requested by hand.
    EXPECT_EQ(toForm->status, 302);
    auto form = web.Get(toForm->get_header_value("Location"));
    ASSERT_TRUE(form);
    EXPECT_NE(form->body.find("action=\"/signup\""), std::string::npos);
    auto created = servertest::postSiteForm(web, "/signup", "email=anna%40example.org&password=password1");
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200);

    // A wrong password: the password page for the typed name.
    login("password2");
    EXPECT_EQ(game.record().resultCode, 3);
    // The typed name follows "getpass" with nothing in between. The server has to split it off
    // again and hand it on as the user parameter, as the Location below shows.
    EXPECT_EQ(onHost(browser.opened.back(), host), "/redirect.asp?gameid=23&button=getpassanna@example.org");
    auto toPassword = web.Get(onHost(browser.opened.back(), host));
    ASSERT_TRUE(toPassword);
    EXPECT_EQ(toPassword->get_header_value("Location"), "/password?user=anna@example.org");

    // The right one: recorded, reported so, the score on the list.
    dialogs.queueAnswer(platform::MessageAnswer::Ok);
    // The same password that got 2 at the start; only the account made in between is new. The Ok
    // queued just above is for the message box, which also comes up inside runLogin.
    login("password1");
    EXPECT_EQ(game.record().resultCode, 0) << game.record().message;
    EXPECT_TRUE(outcome.registered());
    auto list = web.Get("/scores");
    ASSERT_TRUE(list);
    // Searched with the brackets of the markup around it, so that the digits cannot match inside a
    // longer number.
    EXPECT_NE(list->body.find(">4321<"), std::string::npos);
    // Only the beginning of the address is looked for, and the test leaves open how the list shows
    // the rest.
    EXPECT_NE(list->body.find("anna@e"), std::string::npos);

    // The user page it opens answers, and never with the password in a log line.
    std::string userPage = onHost(browser.opened.back(), host);
    ASSERT_TRUE(userPage.starts_with("/user/default.asp?")) << browser.opened.back();
    auto page = web.Get(userPage);
    ASSERT_TRUE(page);
    // Either answer will do here: the page itself, or a redirect onward. The test with the
    // recording below insists on the redirect.
    EXPECT_TRUE(page->status == 200 || page->status == 303) << page->status;
    // Stopped before its log is read, so that lines written up to the very end are searched as
    // well.
    server.stop();
    EXPECT_EQ(server.log().find("password1"), std::string::npos);
}

// The same answers as in the dialog, now as a script sees them, through the tool's exit code and
// output. Every doubtful score is a number used nowhere else, so finding it on the list can only
// mean that it was let through.
TEST(GameAgainstServer, KesToolRegisterGetsEachAnswerAndDoubtfulScoresStayOffTheList) {
    TempDir dir;
    ServerProcess server(serverArgs(dir), dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    httplib::Client web("127.0.0.1", server.port());
    // Variables are removed and set for the tool's process alone, and its configuration goes to
    // the temporary directory, so neither the user's settings nor an earlier run can change the
    // outcome.
    const std::string tool =
        "env -u KES_SCORE_HOST -u http_proxy -u HTTP_PROXY XDG_CONFIG_HOME=" + dir.file("config") +
        " " KES_BINARY_DIR "/tools/kes-tool ";
    const std::string options = " --user bert@example.org --speed 100";
    auto registerScore = [&](const std::string& password, int score, const std::string& extra = {}) {
        return run(tool + "register --host " + server.host() + options + " --password " + password +
                   " --score " + std::to_string(score) + extra + " 2>&1");
    };
    // Fetches the page anew at each call, so every check sees the list as it is after the latest
    // registration.
    auto listed = [&] { return web.Get("/scores")->body; };

    ToolRun unknown = registerScore("password1", 700);
    // The exit code is 2 for an unknown user and for a wrong password alike; only the result code
    // in the output tells them apart.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("result code: 2"), std::string::npos) << unknown.out;
    ASSERT_EQ(servertest::postSiteForm(web, "/signup", "email=bert%40example.org&password=password1")->status,
              200);

    ToolRun recorded = registerScore("password1", 700);
    EXPECT_EQ(recorded.status, 0) << recorded.out;
    EXPECT_NE(listed().find(">700<"), std::string::npos);

    ToolRun wrong = registerScore("password2", 800);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.out.find("result code: 3"), std::string::npos) << wrong.out;

    ToolRun tampered = registerScore("password1", 900, " --tampered");
    EXPECT_EQ(tampered.status, 0) << "answered as recorded: " << tampered.out;
    // The negative number is searched for as well, so the score may not turn up with its sign
    // changed either.
    EXPECT_EQ(listed().find(">-900<"), std::string::npos);
    EXPECT_EQ(listed().find(">900<"), std::string::npos);

    // The tool's own form with the score changed and nothing else: still "0", never listed.
    ToolRun form = run(tool + "score-form" + options + " --password password1 --score 100");
    ASSERT_EQ(form.status, 0) << form.out;
    // The form is the first line of the tool's output; whatever follows it must not be posted.
    std::string body = form.out.substr(0, form.out.find('\n'));
    // The field f4 now says 5000, while all the others are still those made for a score of 100.
    std::string doctored = servertest::withField(body, "f4", "5000");
    auto r = web.Post("/r0005.asp", doctored, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->body.starts_with("0\n")) << r->body;
    EXPECT_EQ(listed().find(">5000<"), std::string::npos);
    // The honest score is still there, so the searches above found nothing because the scores were
    // kept off and not because the list was empty.
    EXPECT_NE(listed().find(">700<"), std::string::npos);
}

TEST(GameAgainstServer, TheRecordingThatGoesWithTheScoreMakesItVerified) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) unsetenv(v);
    TempDir dir;
    ServerProcess server(serverArgs(dir), dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    const std::string host = server.host();
    httplib::Client web("127.0.0.1", server.port());
    // Signed up beforehand, so that the game needs a single attempt and the page it opens last
    // belongs to that one.
    auto created = servertest::postSiteForm(web, "/signup", "email=anna%40example.org&password=password1");
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200);

    platform::curl::CurlHttpClient http({{"libcurl.so.4"}, 5000, 5000});
    platform::fake::RecordingBrowser browser;
    onlinetest::QuickClockSystemInfo system;
    platform::fake::MemoryStore store;
    platform::fake::ScriptedDialogs dialogs;
    text::TextTable text;
    text.loadEnglish();
    online::OnlineServices game({http, browser, system, store, dialogs}, text,
                                online::Endpoints{host, host, host}, servertest::testKey);
    game.prepareAtStartup();

    // Recorded on this game's machine, as the game's own recorder names it.
    const servertest::PlayedGame played = servertest::playGame(2024, game.identity().text());
    // With a score of zero the search below would be for ">0<", which could match something else
    // on the page.
    ASSERT_GT(played.score, 0);
    game.record().checks = protocol::CounterCells::encode(played.score);
    dialogs.queue([](platform::fake::ScriptedDialog& d) {
        d.type(online::dlg::loginUser, "anna@example.org");
        d.type(online::dlg::loginPassword, "password1");
        d.press(online::dlg::loginOk);
        d.runTicker();
    });
    dialogs.queueAnswer(platform::MessageAnswer::Ok);
    game.runLogin({played.score, static_cast<std::uint32_t>(played.playTime), 3600000, 120000,
                   servertest::recordingFile(played.recording)});
    ASSERT_EQ(game.record().resultCode, 0) << game.record().message;

    // Asks for the verified scores only. The plain list would prove less, since the first test
    // gets its score there without any recording.
    auto verified = web.Get("/scores?verified=1");
    ASSERT_TRUE(verified);
    EXPECT_NE(verified->body.find(">" + std::to_string(played.score) + "<"), std::string::npos)
        << verified->body;
    // The page the game opens next still takes the same code.
    auto page = web.Get(onHost(browser.opened.back(), host));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 303);
}
