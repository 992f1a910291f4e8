// What an operator does to a running server: reload it with SIGHUP, hand it the database's
// password in a file, back it up under load (every copy one moment of the database, a server
// starts on it, a bad target or source loses nothing), move it to PostgreSQL and back.
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "postgres_server.h"
#include "server/sql/migrations.h"
#include "server/sql/open_store.h"
#include "server_test_support.h"
#include "site_forms.h"

using servertest::gameForm;
using servertest::ServerProcess;
using servertest::TempDir;

namespace {

// Runs one kes-server subcommand through the shell and waits for it to end. Its standard output
// and standard error both go to the file out, which each call overwrites, so read it before the
// next call. The arguments reach the shell as they stand: several options go in one string, and a
// path among them must hold no spaces or shell characters.
int kesServer(const char* command, const std::string& arguments, const std::string& out) {
    const std::string line =
        KES_BINARY_DIR "/server/kes-server " + std::string(command) + " " + arguments + " > " + out + " 2>&1";
    int status = std::system(line.c_str());
    // std::system gives a wait status, not an exit code. A child ended by a signal yields -1, so a
    // crash cannot pass for the exit status 1 that a refusal is tested for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same call with the subcommand fixed to backup; its arguments begin with the path of the
// copy, followed by the settings.
int backup(const std::string& arguments, const std::string& out) {
    const std::string command =
        KES_BINARY_DIR "/server/kes-server backup " + arguments + " > " + out + " 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so a search for an expected message then
// fails instead of throwing.
std::string read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The list's bookkeeping, which every registration's transaction keeps together with it: a copy
// taken across two transactions would disagree with itself.
void expectWhole(const std::string& path) {
    sqlite3* db = nullptr;
    // Opened read-only, so the check neither creates a missing file nor changes the copy it
    // judges. A failed ASSERT here leaves only this function; the calling test goes on.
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
    // The list must hold as many rows as there are players with at least one registration that is
    // not hidden. Four players with fifty visible registrations between them make 4 on both sides.
    EXPECT_EQ(one("SELECT count(*) FROM best_scores"),
              one("SELECT count(DISTINCT user_id) FROM registrations "
                  "WHERE hidden_reason = ''"));
    // A new top score changes both tables, so a copy that caught only one of the two writes shows
    // two different maxima here.
    EXPECT_EQ(one("SELECT max(score) FROM registrations"), one("SELECT max(score) FROM best_scores"));
    sqlite3_close(db);
}

// Rows in every table of the schema, put in the way the server puts them.
void fillEveryTable(server::Store& s) {
    // The ids and counts made here are relied on by the migration test: two accounts, three
    // registrations and one competition, so the next ids it expects are 3, 4 and 2. Another row of
    // these kinds here means changing those numbers too.
    const std::int64_t anna = *s.createUser("anna@example.org", "hash-a", 1000),
                       bert = *s.createUser("bert@example.org", "hash-b", 2000);
    s.setRole(anna, "operator");
    s.hidePlayer(bert, "plays under two names");
    server::Registration r;
    r.userId = anna;
    r.system = "CPU 6 Ver 1.2 Build 3";
    r.machineId = "0f8e2c3a-1111-2222-3333-444455556666";
    r.clientAddress = "192.0.2.1";
    r.score = 500, r.at = 3000;
    const std::int64_t first = s.addRegistration(r);
    r.score = 700, r.at = 4000;
    const std::int64_t second = s.addRegistration(r);
    // The same object is used again, so the system, machine and address of the earlier rows carry
    // over; only this third row starts with a reason to be hidden.
    r.userId = bert, r.score = 900, r.at = 4500, r.hiddenReason = "not a released build";
    const std::int64_t third = s.addRegistration(r);
    s.setVerdict(first, true, "");
    s.setVerdict(second, false, "the recording ends before game over");
    // The length is given because the bytes hold a zero: 3 for rec, 1 for the zero, 6 for ording
    // and 1 for the last byte make 11. Without it the string would end after rec, and the test
    // would no longer show that binary data survives the copy.
    s.keepRecording(first, "digest-1", std::string("rec\0ording\xff", 11));
    s.hideRegistration(third, "two at once");
    s.putCode("reset", "code-digest", anna, 9'000'000'000'000);
    s.putSession("session-digest", anna, 9'000'000'000'000);
    s.countAttempt("signup-address:192.0.2.0", 0, 9'000'000'000'000);
    s.addSendRequest({"0f8e2c3a-1111-2222-3333-444455556666", "anna@example.org", "carl@example.org",
                      "192.0.2.1", true, 5000});
    // The Swedish letters are there on purpose: a copy that changed the text's encoding would
    // differ in the comparison.
    const std::int64_t spring =
        s.addCompetition({0, "Vårens tävling", "Europe/Stockholm", "1970-01-01", "2100-12-31", 0,
                          4'000'000'000'000, "Play fair.", "Spela schysst.", true, 0});
    // The steps depend on each other's ids: the class needs the competition and its owner, and
    // joining needs the class.
    const std::int64_t seventh = *s.addClass({0, spring, anna, "Östra skolan", "7B", 7, "SEVENB77"});
    s.joinClass(anna, seventh);
    s.freezeCompetition(spring, 6000);
    s.audit({7000, anna, {}, "create competition", "#1 Vårens tävling"});
    s.addFailure("failed:anna@example.org|192.0.2.0", 8000, 9'000'000'000'000);
    s.addOptOutLink("link-digest", "carl@example.org");
    s.optOut("dora@example.org", 9000);
}

// Every table of a SQLite database, its rows in order, each value with its kind.
std::map<std::string, std::vector<std::string>> contents(const std::string& path) {
    sqlite3* db = nullptr;
    std::map<std::string, std::vector<std::string>> out;
    // A database that cannot be opened gives an empty map.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    // Names that begin with sqlite are SQLite's own tables, such as its id counters; they are not
    // part of the schema and are left out.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const std::string& table : tables) {
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &s, nullptr);
        // Taking the entry before reading any row gives an empty table a key as well, so a missing
        // table and an empty one compare as different.
        std::vector<std::string>& rows = out[table];
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // The kind is read before the value, because fetching a number as a blob converts
                // it, and SQLite does not define the column's type after a conversion.
                const int type = sqlite3_column_type(s, i);
                // The pointer is null for NULL and for a value of no length; the kind in front
                // keeps them apart, as 5:| for NULL and 3:| for empty text. The integer 42 becomes
                // 1:42| and the text 42 becomes 3:42|, so a column that changed its kind on the
                // way shows. The byte count keeps zeros inside a recording.
                const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
                row += std::to_string(type) + ":" +
                       std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i))) + "|";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(s);
        // A SELECT without ORDER BY promises no order, and the two databases may store rows
        // differently. The ids are part of each row, so sorting does not hide a changed id.
        std::sort(rows.begin(), rows.end());
    }
    sqlite3_close(db);
    return out;
}

}  // namespace

// The source is filled, copied to PostgreSQL and from there to a second SQLite file, and the two
// SQLite files are compared. The later steps build on this state: the refusals need both targets
// full, and the id checks need the copied rows.
TEST(ServerMigrate, CopiesEveryTableToPostgresAndBackAsItWas) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    const std::string source = dir.file("scores.db"), back = dir.file("back.db"), out = dir.file("out");
    fillEveryTable(*server::sql::openStore(source));
    const auto before = contents(source);
    for (const server::sql::CopiedTable& t : server::sql::copiedTables())
        EXPECT_FALSE(before.at(t.name).empty()) << t.name << " has no rows: its copy goes untested";

    const std::string db = pg->freshDatabase();
    ASSERT_EQ(kesServer("migrate", "--from sqlite:" + source + " --to " + db, out), 0) << read(out);
    EXPECT_NE(read(out).find("2 accounts and 3 registrations"), std::string::npos) << read(out);
    ASSERT_EQ(kesServer("migrate", "--from " + db + " --to sqlite:" + back, out), 0) << read(out);
    EXPECT_EQ(contents(back), before) << "every row, id and value came back as it left";

    // A full target is refused and left as it was, whichever way.
    for (const std::string& target : {db, "sqlite:" + back}) {
        EXPECT_EQ(kesServer("migrate", "--from sqlite:" + source + " --to " + target, out), 1) << target;
        EXPECT_NE(read(out).find("is not empty (its table users holds rows)"), std::string::npos)
            << read(out);
    }
    EXPECT_EQ(contents(back), before);

    // A table the copy does not know is refused before a row moves, rather than left behind.
    {
        // The extra table is made with SQLite directly, since it lies outside the server's schema.
        // This comes after the good copies because the source is refused from here on.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE notes(text TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    EXPECT_EQ(kesServer("migrate", "--from sqlite:" + source + " --to sqlite:" + dir.file("empty.db"), out),
              1);
    EXPECT_NE(read(out).find("has a table that migrate does not know: notes"), std::string::npos)
        << read(out);
    // The refused copy must have left no registrations in its target, which is opened as a store
    // to count them.
    EXPECT_EQ(server::sql::openStore(dir.file("empty.db"))->registrationCount(), 0);

    // The ids PostgreSQL numbers go on past the copied ones.
    const auto moved = server::sql::openStore(db);
    // Rows copied with their ids do not move PostgreSQL's own counters. Unless the migration sets
    // these, the first new account would be given id 1 and collide with a copied one; after two
    // accounts the next must be 3.
    EXPECT_EQ(moved->createUser("erik@example.org", "hash-e", 10'000), 3);
    server::Registration r;
    r.userId = 3;
    EXPECT_EQ(moved->addRegistration(r), 4);
    EXPECT_EQ(moved->addCompetition({0, "Next", "UTC", "2101-01-01", "2101-01-31", 1, 2, "", "", false, 0}),
              2);
    EXPECT_EQ(moved->playerCount(true), 1) << "the list sizes came with the lists";
    EXPECT_EQ(moved->recordingOf(1), std::string("rec\0ording\xff", 11));
}

TEST(ServerBackup, CopiesARunningDatabaseAtOneMomentWhileItIsWritten) {
    TempDir dir;
    // Hashing is set to a low cost so that registrations come fast. Four writers post without
    // pause from one address and the test waits for 150 good answers, so the limits per account
    // and address must not stop them.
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
            // Each writer has its own connection and player, and its score rises by one each time,
            // so every registration also changes that player's best score.
            httplib::Client c("127.0.0.1", server.port());
            for (int score = 1; !stop; ++score) {
                auto r = c.Post("/r0005.asp",
                                gameForm("p" + std::to_string(p) + "@example.org", "password1", score),
                                "application/x-www-form-urlencoded");
                // Counted only once the answer has arrived, so a registration may already be in
                // the database and not yet in this number, at most one for each writer.
                if (r && r->body.starts_with("0\n")) ++answered;
            }
        });
    for (int i = 0; i < 3; ++i) {
        while (answered < 50 * (i + 1)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The count before and the count after bracket the copy. What was answered before it must
        // be in it, and beyond the later count there can be only one uncounted registration per
        // writer: with 100 before and 130 after, the copy may hold 100 to 134.
        const int before = answered;
        const std::string copy = dir.file("copy" + std::to_string(i) + ".db");
        ASSERT_EQ(backup(copy + " --database " + dir.file("scores.db"), dir.file("out")), 0)
            << read(dir.file("out"));
        const int after = answered;
        EXPECT_NE(read(dir.file("out")).find("registrations copied to " + copy), std::string::npos);
        struct stat st {};
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "accounts and hashes are for its owner only";
        // This check comes before openStore so that it judges the file as backup left it.
        expectWhole(copy);
        const auto opened = server::sql::openStore(copy);
        server::Store& kept = *opened;
        EXPECT_GE(kept.registrationCount(), before);
        EXPECT_LE(kept.registrationCount(), after + players);
    }
    // Each writer ends after the post it is on. They are joined before the test goes on, because
    // they use the server and the counters by reference.
    stop = true;
    for (auto& w : writers) w.join();

    // The copy is a database the server runs on, with the list it held.
    const int best = server::sql::openStore(dir.file("copy2.db"))->bestScores(0, 1).at(0).score;
    ServerProcess restored({"--database", dir.file("copy2.db")}, dir.file("restored.log"));
    ASSERT_TRUE(restored.running()) << restored.log();
    auto page = httplib::Client("127.0.0.1", restored.port()).Get("/scores");
    ASSERT_TRUE(page);
    // The score is sought between tag ends, so that 15 is not found inside 150.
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
    // Each case has one thing wrong and names a piece of the message that must tell the operator
    // so. The first aims at an existing file, the others at a path that must still not exist
    // afterwards.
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
        // The log is written by another process, so the line may come a little after the signal. A
        // wait that runs out does not fail here; the check after the loop does that.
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
    // This replaces the permissions, leaving 0400: only the owner may read the file, which the
    // server accepts.
    std::filesystem::permissions(dir.file("pw"), std::filesystem::perms::owner_read);
    // The address already has a query part, so it must stay valid with both the timeout and the
    // password in it.
    ServerProcess server({"--database", pg->freshDatabase() + "?connect_timeout=5",
                          "--database-password-file", dir.file("pw")},
                         dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    auto page = httplib::Client("127.0.0.1", server.port()).Get("/scores");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Stopped before the log is searched, so that lines written at shutdown are searched too.
    server.stop();
    EXPECT_EQ(server.log().find("w&rd"), std::string::npos) << server.log();

    // Added to the owner's right, which makes 0404. Replacing it would leave 0004, and an ordinary
    // owner could then fail to open the file at all, which is a different error from the one
    // expected below.
    std::filesystem::permissions(dir.file("pw"), std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    ServerProcess refused({"--database", pg->freshDatabase(), "--database-password-file", dir.file("pw")},
                          dir.file("refused.log"));
    EXPECT_FALSE(refused.running());
    EXPECT_EQ(refused.exitStatus(), 1);
    EXPECT_NE(refused.log().find("may be read by others"), std::string::npos) << refused.log();
    EXPECT_EQ(refused.log().find("w&rd"), std::string::npos) << refused.log();
}
