// The real dialogs, transport and libcurl against a loopback score server: what the server
// receives, field by field, and what the player then sees.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "loopback_server.h"
#include "online/dialog_templates.h"
#include "online/fingerprint.h"
#include "online/online_services.h"
#include "online_test_support.h"
#include "platform/curl/curl_http_client.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/fake/scripted_dialogs.h"
#include "quick_clock_system_info.h"
#include "text/text_table.h"

using namespace online;
using onlinetest::LoopbackServer;
using onlinetest::QuickClockSystemInfo;
using platform::fake::ScriptedDialog;

TEST(OnlineEndToEnd, LoginRegistersTheScoreWithTheLoopbackServer) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    LoopbackServer server;
    server.queue({200, "0\r\n1\r\nLc-42\r\n"});

    platform::curl::CurlHttpClient http({{"libcurl.so.4"}, 5000, 5000});
    platform::fake::RecordingBrowser browser;
    QuickClockSystemInfo system;
    platform::fake::MemoryStore store;
    platform::fake::ScriptedDialogs dialogs;
    text::TextTable text;
    text.loadSwedish();

    OnlineServices online({http, browser, system, store, dialogs}, text,
                          Endpoints{server.host(), "web.example", "go.example"}, onlinetest::testKey);
    online.prepareAtStartup();
    // The best score's stored form, as its owner keeps it in the record.
    online.record().checks = protocol::CounterCells::encode(4321);

    dialogs.queueAnswer(platform::MessageAnswer::Ok);
    dialogs.queue([](ScriptedDialog& d) {
        d.type(dlg::loginUser, "elev@skola.example");
        d.type(dlg::loginPassword, "hemligt");
        d.pressReturn();
        d.runTicker();
    });
    const LoginOutcome outcome = online.runLogin({4321, 61000, 3600000, 120000, {}});

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/r0005.asp");
    EXPECT_EQ(LoopbackServer::header(requests[0], "User-Agent"), "SpelHttp");
    auto f = onlinetest::readForm(requests[0].body);

    std::string self = system.programPath();
    std::ifstream in(self, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto zlibCrc = ::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()));

    EXPECT_EQ(f["f1"], "elev@skola.example");
    EXPECT_EQ(f["f2"], "23");
    EXPECT_EQ(f["f3"], "hemligt");
    EXPECT_EQ(f["f4"], "4321");
    EXPECT_EQ(f["f5"], "61000");
    EXPECT_EQ(f["f5b"], "3720000");
    EXPECT_EQ(f["f6"], "98");  // the readings after t1 = 2 (read 101) up to the first that shows 4
    EXPECT_EQ(f["f7"], systemDescription(system.osRelease()));
    EXPECT_EQ(f["f8"], std::to_string(zlibCrc));
    EXPECT_EQ(f["f9"], std::to_string(bytes.size()));
    EXPECT_EQ(f["fa"], "4321elev@skola.example");
    EXPECT_EQ(f["fb"], std::to_string(bytes.size() + 4321));
    EXPECT_EQ(f["fc"], online.identity().text());
    EXPECT_EQ(f["fd"], "0");
    EXPECT_EQ((protocol::CounterCells{std::stoi(f["fe"]), std::stoi(f["ff"])}.decode()), 4321);
    EXPECT_EQ(f["fg"], "");
    EXPECT_EQ(f["fh"], "");
    EXPECT_EQ(f["fi"], "");
    EXPECT_TRUE(requests[0].body.ends_with("&fg=&fh=&fi="));

    // What the player sees: the recorded box in Swedish, the user page; the score reported recorded.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, "Tack f\xF6r din registrering!");
    EXPECT_TRUE(dialogs.runs().back().ended);
    EXPECT_TRUE(outcome.registered());
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_TRUE(browser.opened[0].starts_with("https://web.example/user/default.asp?computerid="));
    EXPECT_NE(browser.opened[0].find("&loginname=elev@skola.example&logincode=Lc-42&showable=1"),
              std::string::npos);
    EXPECT_EQ(browser.opened[0].find("hemligt"), std::string::npos);
    auto lastLogin = store.read(OnlineServices::settingsKey, "lastLogin");
    ASSERT_TRUE(lastLogin);
    EXPECT_EQ(std::string(lastLogin->data.begin(), lastLogin->data.end() - 1), "elev@skola.example");
}

TEST(OnlineEndToEnd, WithoutTheLibraryTheLoginOffersTheLibraryPage) {
    LoopbackServer server;
    platform::curl::CurlHttpClient http({{"libkes-absent.so"}, 5000, 5000});
    platform::fake::RecordingBrowser browser;
    QuickClockSystemInfo system;
    platform::fake::MemoryStore store;
    platform::fake::ScriptedDialogs dialogs;
    text::TextTable text;
    text.loadEnglish();
    OnlineServices online({http, browser, system, store, dialogs}, text,
                          Endpoints{server.host(), "web.example", "go.example"}, onlinetest::testKey);
    online.prepareAtStartup();
    dialogs.queue([](ScriptedDialog& d) {
        d.type(dlg::loginUser, "a@b.example");
        d.type(dlg::loginPassword, "pw");
        d.press(dlg::loginOk);
        d.runTicker();
    });
    const LoginOutcome outcome = online.runLogin({10, 0, 0, 0, {}});
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(online.record().resultCode, -1);
    EXPECT_EQ(online.record().message, "Kunde inte hitta libkes-absent.so");
    EXPECT_EQ(dialogs.runs().back().texts.at(dlg::loginOk), "Try again");
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://web.example/dll/"});
    EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Refused);
    EXPECT_EQ(outcome.resultCode, -1);

    // The send-game link goes out uncanonicalised but still escaped.
    online.links().sendGame(23, "a b@c.example", "d@e.example");
    EXPECT_TRUE(browser.opened.back().ends_with("&from=a%20b@c.example&to=d@e.example"));
}
