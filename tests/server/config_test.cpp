// The settings: file, flags over it, and every kind of bad value refused with its reason.
#include <gtest/gtest.h>

#include "server/core/config.h"
#include "server_test_support.h"

using namespace server;

// Port is given twice, 9000 in the file and 9100 as a flag, and 9100 must come out. The listen
// address is given nowhere, so it must still be what the defaults object passed in holds.
TEST(ServerConfig, FlagsWinOverTheFileWhichWinsOverDefaults) {
    servertest::TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before loadConfig opens the file. The lines differ on purpose in their spacing: the database
    // line is indented and ends in a space, game-version has none around its equals sign, and each
    // must still give the bare value.
    std::ofstream(dir.file("k.conf"))
        << "# a note\n\nport = 9000\n  database = sqlite:/var/lib/kes/s.db \n"
           "game-version=3\nreleased-builds = 1:2, 3:4\nlimit-register-account = 5/30\n";
    ServerConfig defaults;
    // Both ways of writing a flag are used, name=value in one argument and the value as an
    // argument of its own.
    auto r = loadConfig({"--config", dir.file("k.conf"), "--port=9100", "--scramble-key", "0102030405060708"},
                        defaults);
    ASSERT_TRUE(r.config) << r.error;
    EXPECT_EQ(r.config->port, 9100);
    // The "sqlite:" in front is taken off, and what is left is the plain path.
    EXPECT_EQ(r.config->database, "/var/lib/kes/s.db");
    EXPECT_EQ(r.config->gameVersion, 3);
    EXPECT_EQ(r.config->releasedBuilds,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}, {3, 4}}));
    // "5/30" reads as a count of 5 within a window of 30 seconds.
    EXPECT_EQ(r.config->registerPerAccount.count, 5);
    EXPECT_EQ(r.config->registerPerAccount.windowSeconds, 30);
    // Sixteen hex digits make eight bytes, two digits each: 01 gives 1, and so on up to 08.
    EXPECT_EQ(r.config->scrambleKey, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.config->listen, "127.0.0.1");
    // An empty value is a valid setting for sendmail, while listen and mail-from are refused when
    // empty in the next test.
    auto mailless = loadConfig({"--sendmail", "", "--hash-ops", "1000"}, defaults);
    ASSERT_TRUE(mailless.config) << mailless.error;
    EXPECT_EQ(mailless.config->sendmail, "") << "no program: requests are only stored";
    EXPECT_EQ(mailless.config->hashOps, 1000u);

    // The key's other written form, eight bytes with 0x and commas. Neither .pem file is created
    // here, so loading the settings must not depend on their being there.
    auto c = loadConfig({"--scramble-key", "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61,0x21", "--tls-cert", "c.pem",
                         "--tls-key", "k.pem"},
                        defaults);
    ASSERT_TRUE(c.config) << c.error;
    EXPECT_EQ(c.config->scrambleKey[0], 0x4B);
    EXPECT_TRUE(c.config->secureCookies) << "TLS marks cookies Secure";
    EXPECT_TRUE(loadConfig({"--help"}, defaults).help);
    EXPECT_NE(configUsage().find("--scramble-key"), std::string::npos);
}

// Every row must leave the result without a config and give an error that contains the row's
// fragment. The fragment is only part of the message, so the wording around it may change freely.
TEST(ServerConfig, RefusesWhatItCannotUse) {
    servertest::TempDir dir;
    std::ofstream(dir.file("bad.conf")) << "port 80\n";
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Several rows sit just past a limit: seven and nine key bytes around the required eight,
    // 0x121 that does not fit in a byte, port 65536 after the highest 65535, and 4194305, one more
    // than 4 * 1024 * 1024. "12" lacks the colon of a pair and "5" lacks the window. The last row
    // wants the file's name with the number of the bad line.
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

TEST(ServerConfig, DatabasePasswordComesFromAFileOnlyTheServerReads) {
    namespace fs = std::filesystem;
    servertest::TempDir dir;
    // The secret file has a Windows line end and a second line. Only its first line, without the
    // carriage return, may become the password.
    const std::string secret = dir.file("secret"), open = dir.file("open"), empty = dir.file("empty");
    // Characters that would end a URI's parameter or its user information early.
    std::ofstream(secret) << "p@ss w&rd=%?#:/\r\nsecond line\n";
    std::ofstream(open) << "pw\n";
    std::ofstream(empty) << "\n";
    // The modes are set outright because those of a new file depend on the umask, which could
    // leave the secret readable by the group.
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    // Readable by its owner alone, so that the refusal below is for holding no password and not
    // for its mode.
    fs::permissions(empty, fs::perms::owner_read);
    fs::permissions(open, fs::perms::owner_read | fs::perms::group_read);

    auto r = loadConfig({"--database", "postgresql://kes@db.internal:5433/kes?connect_timeout=5",
                         "--database-password-file", secret},
                        ServerConfig{});
    ASSERT_TRUE(r.config) << r.error;
    // The address already has a query, so the password joins it with "&". Each reserved character
    // is percent-encoded: "@" becomes %40, the space %20, "&" %26, and the percent sign itself
    // %25.
    EXPECT_EQ(
        databaseAddress(*r.config),
        "postgresql://kes@db.internal:5433/kes?connect_timeout=5&password=p%40ss%20w%26rd%3D%25%3F%23%3A%2F");
    // Without a query in the address the same parameter has to start one, with "?".
    auto plain = loadConfig({"--database", "postgresql://kes@db/kes", "--database-password-file", secret},
                            ServerConfig{});
    ASSERT_TRUE(plain.config) << plain.error;
    EXPECT_TRUE(databaseAddress(*plain.config).starts_with("postgresql://kes@db/kes?password=p%40ss"));
    auto without = loadConfig({"--database", "postgresql://kes@db/kes"}, ServerConfig{});
    ASSERT_TRUE(without.config) << without.error;
    EXPECT_EQ(databaseAddress(*without.config), "postgresql://kes@db/kes") << "libpq's own ways stay open";

    struct Case {
        std::string database, file;
        const char* error;
    };
    const Case cases[] = {
        {"postgresql://kes@db/kes", open, "may be read by others"},
        {"postgresql://kes@db/kes", empty, "holds no password"},
        {"postgresql://kes@db/kes", dir.file("missing"), "cannot read"},
        {"postgresql://kes:inline@db/kes", secret, "holds a password as well"},
        {"/var/lib/kes-server/scores.db", secret, "for a PostgreSQL database"},
    };
    for (const auto& c : cases) {
        auto bad = loadConfig({"--database", c.database, "--database-password-file", c.file}, ServerConfig{});
        EXPECT_FALSE(bad.config) << c.error;
        EXPECT_NE(bad.error.find(c.error), std::string::npos)
            << "wanted " << c.error << ", got " << bad.error;
        // Three rows name the secret file or sit beside it in the table, but the check runs on
        // every row, so no kind of refusal may quote the password's beginning.
        EXPECT_EQ(bad.error.find("p@ss"), std::string::npos) << "the password is never shown";
    }
}
