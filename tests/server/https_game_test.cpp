// The game over HTTPS: kes-server with a self-signed certificate made here, handed to the game
// only through KES_CA_FILE; kes-tool register and the game's own login path, read from the
// environment as the game reads it, down to the user page that the login code opens.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "online/dialog_templates.h"
#include "online/online_services.h"
#include "platform/curl/curl_http_client.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/fake/scripted_dialogs.h"
#include "server_test_support.h"
#include "site_forms.h"
#include "tests/online/quick_clock_system_info.h"
#include "tests/online/tls_support.h"
#include "text/text_table.h"

using servertest::ServerProcess;
using servertest::TempDir;

namespace {

// Starts a TLS server for each test and a client that trusts its certificate. The game and the
// tool get no such help: each test has to hand them the authority itself, and so can also hand
// over a wrong one.
class GameOverHttps : public testing::Test {
protected:
    void SetUp() override {
        // A proxy from the surrounding environment would stand between the clients and the server
        // on loopback.
        for (const char* v : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"})
            unsetenv(v);
        // The certificate is made out to the IP address because every client here connects by
        // address, and the check compares the certificate with what was asked for.
        certificate = onlinetest::makeCertificate(dir.file(""), "server", "IP:127.0.0.1");
        // Skipping in SetUp leaves the test body out, so the server and client that are still null
        // are never used. TearDown runs all the same and touches only the environment.
        if (!certificate.made) GTEST_SKIP() << "openssl could not make a certificate";
        server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--database", dir.file("scores.db"), "--hash-ops", "1", "--hash-memory",
                                     "8", "--scramble-key", "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61,0x21",
                                     "--tls-cert", certificate.cert, "--tls-key", certificate.key},
            dir.file("log"));
        ASSERT_TRUE(server->running()) << server->log();
        // Without a slash at the end: cutting this many characters off a page's address later
        // leaves a path that starts with one.
        origin = "https://127.0.0.1:" + std::to_string(server->port());
        web = std::make_unique<httplib::SSLClient>("127.0.0.1", server->port());
        // Self-signed, the certificate is its own authority, so the same file serves as the list
        // of trusted ones. With verification on, the test's own requests fail too if the server
        // shows another certificate.
        web->set_ca_cert_path(certificate.cert.c_str());
        web->enable_server_certificate_verification(true);
    }
    // A test may set these for the whole process, and a later test in the same run would otherwise
    // pick up the address of a server that has gone.
    void TearDown() override {
        for (const char* v : {"KES_SCORE_HOST", "KES_WEB_HOST", "KES_REDIRECT_HOST", "KES_CA_FILE"})
            unsetenv(v);
    }

    // The address goes into the form text as it is, so callers pass it already encoded, with %40
    // for the "@".
    void signUp(const std::string& email, const std::string& password) {
        auto created = servertest::postSiteForm(*web, "/signup", "email=" + email + "&password=" + password);
        ASSERT_TRUE(created) << httplib::to_string(created.error());
        ASSERT_EQ(created->status, 200);
    }

    // kes-tool register with the score server and the authority taken from the environment.
    std::pair<int, std::string> registerWithTool(const std::string& caFile, int score) {
        std::string out = dir.file("tool.out");
        // The variables are set for the tool only, which lets one test try several authorities in
        // turn without changing its own environment.
        std::string command = "env XDG_CONFIG_HOME=" + dir.file("config") + " KES_SCORE_HOST=" + origin +
                              " KES_CA_FILE=" + caFile + " " KES_BINARY_DIR "/tools/kes-tool register" +
                              " --user bert@example.org --password password1 --speed 100 --score " +
                              std::to_string(score) + " >" + out + " 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }

    // Members are destroyed in reverse order, so the directory, declared first, goes last, after
    // the server whose database and log lie in it.
    TempDir dir;
    onlinetest::Certificate certificate;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<httplib::SSLClient> web;
    std::string origin;
};

}  // namespace

TEST_F(GameOverHttps, KesToolRegistersOnlyWithTheHandedAuthority) {
    signUp("bert%40example.org", "password1");

    // No file of this name is ever made, so the tool is handed an authority that it cannot read.
    // This has a result code of its own, apart from the one for a certificate that does not fit.
    auto [refused, refusedOut] = registerWithTool(dir.file("none.pem"), 700);
    EXPECT_EQ(refused, 2);
    EXPECT_NE(refusedOut.find("result code: 12077"), std::string::npos) << refusedOut;
    // A proper certificate for the same address, but not the one the server shows: a matching
    // address must not be enough.
    std::string other = onlinetest::makeCertificate(dir.file(""), "other", "IP:127.0.0.1").cert;
    auto [untrusted, untrustedOut] = registerWithTool(other, 700);
    EXPECT_EQ(untrusted, 2);
    EXPECT_NE(untrustedOut.find("result code: 12060"), std::string::npos) << untrustedOut;
    // Both refused runs used the score 700, so when it appears on the list further down it can
    // only come from the third.
    EXPECT_EQ(web->Get("/scores")->body.find(">700<"), std::string::npos);

    auto [recorded, out] = registerWithTool(certificate.cert, 700);
    EXPECT_EQ(recorded, 0) << out;
    // The line breaks on both sides make sure that the code stands on a line of its own and is
    // exactly 32 digits long.
    EXPECT_TRUE(std::regex_search(out, std::regex("\nlogin code: [0-9a-f]{32}\n"))) << out;
    EXPECT_NE(web->Get("/scores")->body.find(">700<"), std::string::npos);
}

TEST_F(GameOverHttps, TheLoginPathRegistersAndTheCodeOpensTheUserPage) {
    signUp("anna%40example.org", "password1");
    // These must be set before the endpoints and the authority are read below, since both come
    // from the environment. The final 1 replaces any value already there.
    setenv("KES_SCORE_HOST", origin.c_str(), 1);
    setenv("KES_WEB_HOST", origin.c_str(), 1);
    setenv("KES_REDIRECT_HOST", origin.c_str(), 1);
    setenv("KES_CA_FILE", certificate.cert.c_str(), 1);

    // Wired as app/ wires it: the endpoints and the authority from the environment.
    const online::Endpoints endpoints = online::Endpoints::configured();
    // Stops here if the environment was not picked up, before the game sends a login to some other
    // host.
    ASSERT_EQ(endpoints.scoreHost, origin);
    platform::curl::CurlOptions options;
    options.caFile = online::configuredCaFile();
    platform::curl::CurlHttpClient http(options);
    platform::fake::RecordingBrowser browser;
    onlinetest::QuickClockSystemInfo system;
    platform::fake::MemoryStore store;
    platform::fake::ScriptedDialogs dialogs;
    text::TextTable text;
    text.loadEnglish();
    online::OnlineServices game({http, browser, system, store, dialogs}, text, endpoints,
                                servertest::testKey);
    game.prepareAtStartup();
    game.record().checks = protocol::CounterCells::encode(4321);  // the best score's stored form
    // Both the answer to the message box and the dialog's script are queued before runLogin, which
    // uses them while it runs.
    dialogs.queueAnswer(platform::MessageAnswer::Ok);
    dialogs.queue([](platform::fake::ScriptedDialog& d) {
        d.type(online::dlg::loginUser, "anna@example.org");
        d.type(online::dlg::loginPassword, "password1");
        d.press(online::dlg::loginOk);
        d.runTicker();  // the dialog's event loop, until the attempt has been answered
    });
    const online::LoginOutcome outcome = game.runLogin({4321, 61000, 3600000, 120000, {}});

    EXPECT_EQ(game.record().resultCode, 0) << game.record().message;
    EXPECT_TRUE(outcome.registered());
    ASSERT_EQ(browser.opened.size(), 1u);
    const std::string& page = browser.opened[0];
    // The match keeps iterators into the page's text, and the captured code is used up to the last
    // lines. The list of opened pages must therefore not change until then.
    std::smatch code;
    ASSERT_TRUE(
        std::regex_match(page, code,
                         std::regex(std::regex_replace(origin, std::regex("[.]"), "[.]") +
                                    "/user/default[.]asp[?]computerid=[0-9A-F-]{36}&gameid=23"
                                    "&loginname=anna@example[.]org&logincode=([0-9a-f]{32})&showable=1")))
        << page;

    // What the browser then does: the code is traded for a session once, then it is spent.
    auto traded = web->Get(page.substr(origin.size()));
    ASSERT_TRUE(traded);
    EXPECT_EQ(traded->status, 303);
    std::string cookie = traded->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    // Follows the redirect by hand with the new session, sending back only the cookie's name and
    // value without its attributes.
    auto own =
        web->Get(traded->get_header_value("Location"), {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(own);
    EXPECT_NE(own->body.find("4321"), std::string::npos) << own->body;
    auto again = web->Get(page.substr(origin.size()));
    ASSERT_TRUE(again);
    // A missing header reads as an empty string, so an answer that sets no cookie at all passes
    // too.
    EXPECT_EQ(again->get_header_value("Set-Cookie").find("kes_session"), std::string::npos)
        << "a login code works once";

    server->stop();
    // The login code was part of the address in two requests, so a log that wrote addresses out in
    // full would fail here. The password was sent in the sign-up form and again by the game.
    for (const std::string& secret : {std::string("password1"), code[1].str()})
        EXPECT_EQ(server->log().find(secret), std::string::npos) << secret;
}
