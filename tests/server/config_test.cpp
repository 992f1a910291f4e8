// The settings: file, flags over it, and every kind of bad value refused with its reason.
#include <gtest/gtest.h>

#include "server/core/config.h"
#include "server_test_support.h"

using namespace server;

// Feeds loadConfig argument lists and temporary settings files, then checks either the resulting
// config or the text of the error. The first test layers defaults, file and flags so that each
// expected value shows which source won. The second walks a table of bad inputs, each paired with
// a fragment that the error must contain. A result holds a config on success and none on refusal,
// so r.config is tested before anything is read through it.
TEST(ServerConfig, FlagsWinOverTheFileWhichWinsOverDefaults) {
    servertest::TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the file is fully
    // written before loadConfig opens it.
    std::ofstream(dir.file("k.conf"))
        << "# a note\n\nport = 9000\n  database = sqlite:/var/lib/kes/s.db \n"
           "game-version=3\nreleased-builds = 1:2, 3:4\nlimit-register-account = 5/30\n";
    ServerConfig defaults;
    // The port stands in both places, 9000 in the file and 9100 here, so 9100 proves the flag won.
    // Both flag forms are mixed on purpose: name=value and name followed by a value.
    auto r = loadConfig({"--config", dir.file("k.conf"), "--port=9100", "--scramble-key", "0102030405060708"},
                        defaults);
    ASSERT_TRUE(r.config) << r.error;
    EXPECT_EQ(r.config->port, 9100);
    // The sqlite: prefix and the trailing blank in the file are both gone from the value.
    EXPECT_EQ(r.config->database, "/var/lib/kes/s.db");
    EXPECT_EQ(r.config->gameVersion, 3);
    EXPECT_EQ(r.config->releasedBuilds,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(r.config->registerPerAccount.count, 5);
    EXPECT_EQ(r.config->registerPerAccount.windowSeconds, 30);
    EXPECT_EQ(r.config->scrambleKey, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.config->listen, "127.0.0.1");
    auto mailless = loadConfig({"--sendmail", "", "--hash-ops", "1000"}, defaults);
    ASSERT_TRUE(mailless.config) << mailless.error;
    EXPECT_EQ(mailless.config->sendmail, "") << "no program: requests are only stored";
    EXPECT_EQ(mailless.config->hashOps, 1000u);

    auto c = loadConfig({"--scramble-key", "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61,0x21", "--tls-cert", "c.pem",
                         "--tls-key", "k.pem"},
                        defaults);
    ASSERT_TRUE(c.config) << c.error;
    EXPECT_EQ(c.config->scrambleKey[0], 0x4B);
    EXPECT_TRUE(c.config->secureCookies) << "TLS marks cookies Secure";
    EXPECT_TRUE(loadConfig({"--help"}, defaults).help);
    EXPECT_NE(configUsage().find("--scramble-key"), std::string::npos);
}

TEST(ServerConfig, RefusesWhatItCannotUse) {
    servertest::TempDir dir;
    std::ofstream(dir.file("bad.conf")) << "port 80\n";
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Several rows sit just past a limit: keys of 7 and 9 bytes around the accepted 8, 0x121 where
    // a byte ends at 0xFF, and 65536 where a 16-bit port ends at 65535.
    const Case cases[] = {
        {{"--scramble-key", "01020304050607"}, "scramble-key"},
        {{"--scramble-key", "010203040506070809"}, "scramble-key"},
        {{"--scramble-key", "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61"}, "scramble-key"},
        {{"--scramble-key", "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61,0x121"}, "scramble-key"},
        {{"--port", "65536"}, "port"},
        {{"--port", "80x"}, "port"},
        {{"--threads", "0"}, "threads"},
        {{"--hash-memory", "4194305"}, "hash-memory"},
        {{"--listen", ""}, "listen"},
        {{"--mail-from="}, "mail-from"},
        {{"--released-builds", "12"}, "released-builds"},
        {{"--limit-send-computer", "5"}, "limit-send-computer"},
        {{"--tls-cert", "c.pem"}, "go together"},
        {{"--nonsense", "1"}, "unknown setting"},
        {{"--port"}, "needs a value"},
        {{"stray"}, "unexpected argument"},
        {{"--config", dir.file("missing.conf")}, "cannot read"},
        {{"--config", dir.file("bad.conf")}, "bad.conf:1"},
    };
    for (const auto& c : cases) {
        auto r = loadConfig(c.args, ServerConfig{});
        EXPECT_FALSE(r.config) << c.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << "wanted " << c.error << ", got " << r.error;
    }
}
