// What an operator does to a running server: reload it with SIGHUP, hand it the database's
// password in a file, back it up under load (every copy one moment of the database, a server
// starts on it, a bad target or source loses nothing).
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "postgres_server.h"
#include "server/sql/open_store.h"
#include "server_test_support.h"
#include "site_forms.h"

using servertest::gameForm;
using servertest::ServerProcess;
using servertest::TempDir;

namespace {

int backup(const std::string& arguments, const std::string& out) {
    const std::string command =
        KES_BINARY_DIR "/server/kes-server backup " + arguments + " > " + out + " 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The list's bookkeeping, which every registration's transaction keeps together with it: a copy
// taken across two transactions would disagree with itself.
void expectWhole(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto one = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        std::string out =
            sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(one("PRAGMA journal_mode"), "delete") << "the copy stands alone, without a log beside it";
    EXPECT_EQ(one("SELECT count(*) FROM best_scores"),
              one("SELECT count(DISTINCT user_id) FROM registrations "
                  "WHERE hidden_reason = ''"));
    EXPECT_EQ(one("SELECT max(score) FROM registrations"), one("SELECT max(score) FROM best_scores"));
    sqlite3_close(db);
}

}  // namespace

TEST(ServerBackup, CopiesARunningDatabaseAtOneMomentWhileItIsWritten) {
    TempDir dir;
    ServerProcess server({"--database", dir.file("scores.db"), "--hash-ops", "1", "--hash-memory", "8",
                          "--limit-register-account", "0/60", "--limit-register-address", "0/60",
                          "--limit-signup-address", "0/60", "--sync", "normal"},
                         dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    const int players = 4;
    for (int p = 0; p < players; ++p) {
        auto r =
            servertest::postSiteForm(httplib::Client("127.0.0.1", server.port()), "/signup",
                                     "email=p" + std::to_string(p) + "%40example.org&password=password1");
        ASSERT_TRUE(r && r->status == 200);
    }
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int p = 0; p < players; ++p)
        writers.emplace_back([&, p] {
            httplib::Client c("127.0.0.1", server.port());
            for (int score = 1; !stop; ++score) {
                auto r = c.Post("/r0005.asp",
                                gameForm("p" + std::to_string(p) + "@example.org", "password1", score),
                                "application/x-www-form-urlencoded");
                if (r && r->body.starts_with("0\n")) ++answered;
            }
        });
    for (int i = 0; i < 3; ++i) {
        while (answered < 50 * (i + 1)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int before = answered;
        const std::string copy = dir.file("copy" + std::to_string(i) + ".db");
        ASSERT_EQ(backup(copy + " --database " + dir.file("scores.db"), dir.file("out")), 0)
            << read(dir.file("out"));
        const int after = answered;
        EXPECT_NE(read(dir.file("out")).find("registrations copied to " + copy), std::string::npos);
        struct stat st {};
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "accounts and hashes are for its owner only";
        expectWhole(copy);
        const auto opened = server::sql::openStore(copy);
        server::Store& kept = *opened;
        EXPECT_GE(kept.registrationCount(), before);
        EXPECT_LE(kept.registrationCount(), after + players);
    }
    stop = true;
    for (auto& w : writers) w.join();

    // The copy is a database the server runs on, with the list it held.
    const int best = server::sql::openStore(dir.file("copy2.db"))->bestScores(0, 1).at(0).score;
    ServerProcess restored({"--database", dir.file("copy2.db")}, dir.file("restored.log"));
    ASSERT_TRUE(restored.running()) << restored.log();
    auto page = httplib::Client("127.0.0.1", restored.port()).Get("/scores");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find(">" + std::to_string(best) + "<"), std::string::npos);
}

TEST(ServerBackup, RefusesWhatItCannotCopyAndLosesNothing) {
    TempDir dir;
    server::sql::openStore(dir.file("scores.db"));
    std::ofstream(dir.file("earlier.db")) << "an earlier backup";
    std::ofstream(dir.file("notes.db")) << "not a database at all, long enough to be read as one's header";
    struct Case {
        std::string arguments;
        const char* error;
    };
    const Case cases[] = {
        {dir.file("earlier.db") + " --database " + dir.file("scores.db"), "File exists"},
        {dir.file("new.db") + " --database postgresql://kes@db.internal/kes", "pg_dump"},
        {dir.file("new.db") + " --database " + dir.file("missing.db"), "cannot open"},
        {dir.file("new.db") + " --database " + dir.file("notes.db"), "not a score database"},
        {dir.file("missing-folder/new.db") + " --database " + dir.file("scores.db"), "cannot create"},
        {"--database " + dir.file("scores.db"), "usage"},
        {dir.file("new.db") + " --bogus 1", "unknown setting"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backup(c.arguments, dir.file("out")), 1) << c.arguments;
        EXPECT_NE(read(dir.file("out")).find(c.error), std::string::npos)
            << c.error << ": " << read(dir.file("out"));
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.db"))) << c.arguments << " left a file";
    }
    EXPECT_EQ(read(dir.file("earlier.db")), "an earlier backup");
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.db"))) << "a missing database is not made";
}

TEST(ServerOperations, SighupNeitherStopsTheServerNorDropsWhatItServes) {
    TempDir dir;
    ServerProcess server({"--database", dir.file("scores.db")}, dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    httplib::Client c("127.0.0.1", server.port());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(kill(server.pid(), SIGHUP), 0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.log().find("reload (SIGHUP)") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto page = c.Get("/scores");
        ASSERT_TRUE(page) << "the server ended on SIGHUP: " << server.log();
        EXPECT_EQ(page->status, 200);
    }
    EXPECT_NE(server.log().find("reload (SIGHUP)"), std::string::npos);
    EXPECT_EQ(server.stop(), 0) << "SIGTERM still stops it cleanly";
}

TEST(ServerOperations, ThePasswordFileReachesPostgresAndNeverTheLog) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    // The test's PostgreSQL trusts local connections: this shows that libpq takes the address with
    // the password in it; checking the password is PostgreSQL's own business. The password holds
    // every character that would end a libpq address early if it were not encoded.
    const std::string password = "p@ss w&rd=%?#:/";
    std::ofstream(dir.file("pw")) << password << "\n";
    std::filesystem::permissions(dir.file("pw"), std::filesystem::perms::owner_read);
    ServerProcess server({"--database", pg->freshDatabase() + "?connect_timeout=5",
                          "--database-password-file", dir.file("pw")},
                         dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    auto page = httplib::Client("127.0.0.1", server.port()).Get("/scores");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    server.stop();
    EXPECT_EQ(server.log().find("w&rd"), std::string::npos) << server.log();

    std::filesystem::permissions(dir.file("pw"), std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    ServerProcess refused({"--database", pg->freshDatabase(), "--database-password-file", dir.file("pw")},
                          dir.file("refused.log"));
    EXPECT_FALSE(refused.running());
    EXPECT_EQ(refused.exitStatus(), 1);
    EXPECT_NE(refused.log().find("may be read by others"), std::string::npos) << refused.log();
    EXPECT_EQ(refused.log().find("w&rd"), std::string::npos) << refused.log();
}
