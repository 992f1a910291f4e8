// The kes-server program over real sockets: start-up refusals, bad HTTP, slow and many clients,
// kill -9 after answered registrations, HTTPS, and log lines that hold no secret.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <numeric>
#include <regex>

#include "postgres_server.h"
#include "server/sql/migrations.h"
#include "server/sql/open_store.h"
#include "server_test_support.h"
#include "site_forms.h"

using servertest::gameForm;
using servertest::ServerProcess;
using servertest::TempDir;

namespace {

// Every server these tests start gets these settings through args(). Sign-ups and registrations
// both handle a password, and the load tests send hundreds of them, so the cost of one hash weighs
// directly on how long the tests run.
const std::vector<std::string> quickHash = {"--hash-ops", "1", "--hash-memory", "8"};

// Extra settings go last, after the default database file and the hash settings. A test that
// passes its own "--database" thus puts the option on the line twice and counts on the later value
// winning, as the PostgreSQL tests do when they open that database afterwards and look for the
// scores in it.
std::vector<std::string> args(const TempDir& dir, std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"--database", dir.file("scores.db")};
    a.insert(a.end(), quickHash.begin(), quickHash.end());
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The email goes into the form body as it stands, so callers write the at sign as %40. A failed
// ASSERT leaves only this helper, not the test that called it, so later steps still run and fail
// in their own way.
void signUp(httplib::Client& c, const std::string& email, const std::string& password) {
    auto r = servertest::postSiteForm(c, "/signup", "email=" + email + "&password=" + password);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
}

// A raw connection, for what no HTTP client sends.
int connectTo(int port) {
    // The caller owns the returned descriptor and closes it; -1 means that no connection was made
    // and there is nothing to close.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    // Ten seconds bound each recv in exchange(). A server that stays silent then makes the test
    // fail on an empty or late answer instead of hanging it; the bound must stay above the 4
    // seconds that the slow-client check allows.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Returns whatever has arrived once the blank line after the head is seen, perhaps with part of
// the body. If the peer closes, an error occurs or the receive timeout passes first, the result is
// shorter and may be empty, so callers search it rather than parse it.
std::string exchange(int fd, const std::string& data) {
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error
    // return; without it SIGPIPE would end the whole test program.
    send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[4096];
    ssize_t n;
    // Up to the end of the answer's head: the server may keep the connection open after it.
    while (got.find("\r\n\r\n") == std::string::npos && (n = recv(fd, buf, sizeof buf, 0)) > 0)
        got.append(buf, static_cast<std::size_t>(n));
    return got;
}

const std::vector<std::string> noLimits = {
    "--limit-register-account", "0/60", "--limit-register-address", "0/60", "--limit-signup-address", "0/60"};

// What a registration's answer means to the game: only a 200 whose first line is "0" is a
// recorded score; a 200 with another code would tell the player their name or password is wrong.
enum class Answer { recorded, failed, wrong };

// The password is fixed, so the user must have signed up with "password1". A new client for each
// call means that no kept-alive connection to a killed server is carried into the next attempt.
Answer registerScore(int port, const std::string& user, int score) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    auto r = c.Post("/r0005.asp", gameForm(user, "password1", score), "application/x-www-form-urlencoded");
    // A missing answer and any status but 200 both count as failed, because the game treats them
    // as trouble to retry or report, not as a verdict. A 200 that starts with "2\n" is wrong, and
    // the load tests allow none of those.
    if (r && r->status == 200) return r->body.starts_with("0\n") ? Answer::recorded : Answer::wrong;
    return Answer::failed;
}

// Each score the player was told was recorded is kept exactly once; none more than were sent.
void expectKeptOnce(server::Store& store, const std::string& user, const std::vector<int>& recorded,
                    int failed) {
    // Counts how often each score is stored, which works only if a user never sends the same score
    // twice; callers make every score from a running number for that reason.
    std::map<int, int> kept;
    // The user must exist, since the result of findUser is used unchecked. The limit of a million
    // is far above what any test here sends, so the list is not cut short.
    const auto own = store.scoresOf(store.findUser(user)->id, 1'000'000);
    for (const auto& s : own) ++kept[s.score];
    // Indexing the map adds a missing score with count 0, so a lost registration fails here as 0
    // against 1. The loop after it also covers stored scores whose answer never reached the
    // client.
    for (int score : recorded) EXPECT_EQ(kept[score], 1) << user << " " << score;
    for (const auto& [score, times] : kept) EXPECT_EQ(times, 1) << user << " " << score << " recorded twice";
    // A failed request may still have been committed before its answer was lost, so the stored
    // number has a range. With 40 recorded and 3 failed, 40 to 43 rows are right and 44 is not.
    EXPECT_LE(own.size(), recorded.size() + static_cast<std::size_t>(failed)) << user;
}

}  // namespace

TEST(ServerProcess, RefusesToStartOnBadSettings) {
    TempDir dir;
    struct Case {
        std::vector<std::string> extra;
        const char* says;
    };
    // Each case adds one bad setting to an otherwise valid command line, with the text the log
    // must hold. The folder and the certificate files do not exist, /33 is longer than an IPv4
    // address has bits, and a host name stands where an address or range is wanted.
    const Case cases[] = {
        {{"--scramble-key", "0x4B,0x65"}, "scramble-key"},
        {{"--database", dir.file("no/such/folder/s.db")}, "cannot open"},
        {{"--tls-cert", dir.file("c.pem"), "--tls-key", dir.file("k.pem")}, "certificate"},
        {{"--trusted-proxies", "127.0.0.1,10.0.0.0/33"}, "10.0.0.0/33"},
        {{"--trusted-proxies", "nginx.local"}, "nginx.local"},
    };
    for (const auto& c : cases) {
        ServerProcess server(args(dir, c.extra), dir.file("log"));
        EXPECT_FALSE(server.running());
        EXPECT_EQ(server.exitStatus(), 1);
        // Exit status 1 alone would not tell an operator what to change, so the message has to
        // point at the setting or value that was refused.
        EXPECT_NE(server.log().find(c.says), std::string::npos) << server.log();
    }
}

TEST(ServerProcess, AnsweredRegistrationsSurviveKillMinus9) {
    TempDir dir;
    {
        // All 25 registrations come from one account within moments, so the account limit is
        // lifted for this run.
        ServerProcess server(args(dir, {"--limit-register-account", "0/60"}), dir.file("log"));
        ASSERT_TRUE(server.running()) << server.log();
        httplib::Client c("127.0.0.1", server.port());
        signUp(c, "anna%40example.org", "password1");
        // Sends 10, 20 and so on up to 250. Each answer is awaited and checked before the next
        // request, so at the kill every one of the 25 has been promised to the player.
        for (int i = 1; i <= 25; ++i) {
            auto r = c.Post("/r0005.asp", gameForm("anna@example.org", "password1", i * 10),
                            "application/x-www-form-urlencoded");
            ASSERT_TRUE(r);
            ASSERT_TRUE(r->body.starts_with("0\n")) << r->body;
        }
        // The kill comes with no chance to flush or close anything, so only what was already
        // durable when the answer went out can be found below. The block then ends, and the store
        // is opened with no server process using the file.
        server.kill9();
    }
    const auto openedStore = server::sql::openStore(dir.file("scores.db"));
    server::Store& store = *openedStore;
    // Exactly 25: fewer would mean an answered score was lost, more that one was stored twice.
    EXPECT_EQ(store.registrationCount(), 25);
    // Asks for one entry from the top of the list; the last score sent, 25 times 10, is the best.
    EXPECT_EQ(store.bestScores(0, 1).at(0).score, 250);

    // A second server on the same file shows that the database left by the kill needs no repair by
    // hand before it can be opened and served.
    ServerProcess again(args(dir), dir.file("log2"));
    ASSERT_TRUE(again.running());
    auto page = httplib::Client("127.0.0.1", again.port()).Get("/scores");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find(">250<"), std::string::npos);
}

TEST(ServerProcess, BadHttpSlowClientsAndManyConnections) {
    TempDir dir;
    ServerProcess server(
        args(dir, {"--request-timeout", "1", "--threads", "4", "--max-connections-per-address", "128"}),
        dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    httplib::Client c("127.0.0.1", server.port());

    // 20000 bytes are more than the server takes as a game form, so it answers 413 instead of
    // trying to read fields from them.
    auto big = c.Post("/r0005.asp", std::string(20000, 'A'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);

    int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    // The blank line ends the head, so the server has all it needs to reject the request line at
    // once and the answer is 400, not a timeout.
    EXPECT_NE(exchange(fd, "NONSENSE\r\n\r\n").find(" 400 "), std::string::npos);
    close(fd);

    // A client that stops halfway is answered 408 at the request's deadline, not served forever.
    fd = connectTo(server.port());
    auto start = std::chrono::steady_clock::now();
    // Promises 5000 bytes of body and sends 5, then stays connected and silent. Only the server's
    // own deadline can end this request.
    std::string got =
        exchange(fd, "POST /r0005.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\nf1=41");
    auto waited = std::chrono::steady_clock::now() - start;
    close(fd);
    EXPECT_NE(got.find(" 408 "), std::string::npos) << got;
    // The deadline is 1 second; the rest is slack for a busy machine. It stays well under the 10
    // seconds after which our own recv gives up.
    EXPECT_LT(waited, std::chrono::seconds(4));

    // Many at once, more than the threads: every one is answered.
    std::atomic<int> answered = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < 100; ++i)
        clients.emplace_back([&] {
            httplib::Client one("127.0.0.1", server.port());
            // Without keep-alive a client's connection ends with its answer, so finished clients
            // do not hold on to the four threads while others wait.
            one.set_keep_alive(false);
            // With 100 requests for 4 threads some wait their turn, so the client is patient for
            // longer than the server's own request timeout.
            one.set_read_timeout(20, 0);
            auto r = one.Get("/scores");
            if (r && r->status == 200) ++answered;
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered, 100);
    EXPECT_EQ(server.stop(), 0) << "SIGTERM ends it cleanly";
}

TEST(ServerProcess, LogsOneLinePerRequestWithNoSecretInIt) {
    TempDir dir;
    ServerProcess server(args(dir), dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    httplib::Client c("127.0.0.1", server.port());
    // This password appears nowhere else in what the server prints, so finding "Sesame" in the log
    // can only mean that the password was written there.
    signUp(c, "anna%40example.org", "Sesame-Opens1");
    auto r = c.Post("/r0005.asp", gameForm("anna@example.org", "Sesame-Opens1", 77),
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    std::smatch m;
    // The login code is the line of 32 hex digits in the answer to a registration. It is kept to
    // be traded for a session below and then searched for in the log.
    ASSERT_TRUE(std::regex_search(r->body, m, std::regex("\n([0-9a-f]{32})\n")));
    const std::string code = m[1];
    auto user =
        c.Get("/user/default.asp?computerid=0&gameid=23&loginname=anna@example.org&logincode=" + code +
              "&showable=1");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->status, 303);
    // Here the address is part of the query itself. The answer does not matter, only what the
    // request leaves in the log.
    c.Get("/redirect.asp?gameid=23&button=getpassanna@example.org");
    servertest::postSiteForm(c, "/user/login", "email=anna%40example.org&password=Sesame-Opens1");
    // Stopping first makes sure that the process has written its last line before the log is read.
    server.stop();

    std::string log = server.log();
    // The question mark stands for all query strings: if none is in the log, no parameter of any
    // request was logged with its path.
    for (const std::string& secret : {std::string("Sesame"), code, std::string("anna"),
                                      std::string("logincode"), std::string("?"), std::string("example.org")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    // Matches a whole line such as "kes-server: POST /r0005.asp 200 3.1ms": method, path without
    // spaces, three-digit status and a time with one decimal. Start-up and shutdown lines do not
    // match and are not counted.
    std::regex line("kes-server: (GET|POST) /[^ ]* \\d{3} \\d+\\.\\dms");
    int requests = 0;
    std::stringstream lines(log);
    for (std::string l; std::getline(lines, l);)
        if (std::regex_match(l, line)) ++requests;
    // Two requests for the sign-up (page, then post), one registration, one code trade, one
    // redirect and two for the login make 7.
    EXPECT_EQ(requests, 7) << log;  // the two forms' pages too
}

TEST(ServerProcess, ServesHttpsWithTheGivenCertificate) {
    TempDir dir;
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
        "subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl program to make a certificate";
    ServerProcess server(args(dir, {"--tls-cert", cert, "--tls-key", key}), dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    EXPECT_NE(server.log().find("listening on https://"), std::string::npos);

    httplib::SSLClient tls("127.0.0.1", server.port());
    // A self-signed certificate is its own issuer, so the client is given the same file as its
    // list of authorities.
    tls.set_ca_cert_path(cert.c_str());
    tls.enable_server_certificate_verification(true);
    auto signed_up = servertest::postSiteForm(tls, "/signup", "email=anna%40example.org&password=password1");
    ASSERT_TRUE(signed_up) << httplib::to_string(signed_up.error());
    auto r = tls.Post("/r0005.asp", gameForm("anna@example.org", "password1", 5),
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->body.starts_with("0\n"));
    // The code is the last line of the answer. The search for a newline starts at size minus 2 to
    // step over the one that ends the body, finds the one before the last line, and 32 characters
    // are taken from there.
    auto traded = tls.Get("/user/default.asp?gameid=23&loginname=anna@example.org&logincode=" +
                          r->body.substr(r->body.rfind('\n', r->body.size() - 2) + 1, 32));
    ASSERT_TRUE(traded);
    // The Secure attribute keeps browsers from sending the session cookie over plain HTTP.
    EXPECT_NE(traded->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);

    // Same server, but the authorities file does not exist, so nothing vouches for the certificate
    // and the request must yield no result.
    httplib::SSLClient unverified("127.0.0.1", server.port());
    unverified.enable_server_certificate_verification(true);
    unverified.set_ca_cert_path(dir.file("none.pem").c_str());
    EXPECT_FALSE(unverified.Get("/")) << "a client that checks certificates refuses an unknown one";
    auto plain = httplib::Client("127.0.0.1", server.port()).Get("/");
    // A TLS port may drop a plain request or answer it with an error; both pass, only a served
    // page fails.
    EXPECT_TRUE(!plain || plain->status != 200) << "no plain HTTP on the TLS port";
}

TEST(ServerProcess, TwoInstancesOverOnePostgresDatabaseAgree) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    // A database of its own lets the test expect exact totals, though the PostgreSQL server is
    // shared with other tests.
    const std::string db = pg->freshDatabase();
    std::vector<std::string> settings = noLimits;
    settings.insert(settings.end(), {"--database", db});
    ServerProcess a(args(dir, settings), dir.file("a.log"));
    ServerProcess b(args(dir, settings), dir.file("b.log"));
    ASSERT_TRUE(a.running()) << a.log();
    ASSERT_TRUE(b.running()) << b.log();
    EXPECT_EQ(a.log().find("postgres@"), std::string::npos) << "the database address stays out of the log";

    // 64 clients, each signing up on one instance and registering on both in turn.
    const int clients = 64;
    // Each thread touches only the element with its own number, and the vectors are never resized
    // while threads run, so no lock is needed. The main thread reads them after the joins.
    std::vector<std::vector<int>> recorded(clients);
    std::vector<int> failed(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // Odd clients sign up on a, even ones on b, so both instances create accounts at the
            // same time.
            const int first = (c % 2 ? a : b).port(), second = (c % 2 ? b : a).port();
            servertest::postSiteForm(httplib::Client("127.0.0.1", first), "/signup",
                                     "email=p" + std::to_string(c) + "%40example.org&password=password1");
            for (int i = 0; i < 6; ++i) {
                // Scores are unique over all clients: client 3 sends 300 to 305, client 63 sends
                // 6300 to 6305.
                const int score = 100 * c + i;
                // For i = 0 the second instance is asked, so the first registration always goes to
                // the one that did not create the account. It must see the other's sign-up at
                // once, with no stale copy of its own.
                if (registerScore(i % 2 ? first : second, "p" + std::to_string(c) + "@example.org", score) ==
                    Answer::recorded)
                    recorded[c].push_back(score);
                else
                    ++failed[c];
            }
        });
    for (auto& t : threads) t.join();
    const auto openedStore = server::sql::openStore(db);
    server::Store& store = *openedStore;
    for (int c = 0; c < clients; ++c) {
        // Nothing is killed here, so every registration has to succeed, not merely be accounted
        // for.
        EXPECT_EQ(recorded[c].size(), 6u) << c;
        expectKeptOnce(store, "p" + std::to_string(c) + "@example.org", recorded[c], failed[c]);
    }
    EXPECT_EQ(store.playerCount(), clients);
    for (const char* page : {"/scores", "/scores?page=2"}) {
        // The two instances must render the same bytes, which also catches an order of entries
        // that differs between them.
        auto listA = httplib::Client("127.0.0.1", a.port()).Get(page);
        auto listB = httplib::Client("127.0.0.1", b.port()).Get(page);
        ASSERT_TRUE(listA && listB);
        EXPECT_EQ(listA->body, listB->body);
    }
    // 6305 is the highest score sent, 100 times 63 plus 5, and so belongs on the first page.
    EXPECT_NE(httplib::Client("127.0.0.1", b.port()).Get("/scores")->body.find(">6305<"), std::string::npos);

    // A login code made by one instance is taken by the other.
    auto r = httplib::Client("127.0.0.1", a.port())
                 .Post("/r0005.asp", gameForm("p3@example.org", "password1", 7),
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    // Cuts the last line out of the answer as in the HTTPS test, skipping the newline that ends
    // the body.
    std::string code = r->body.substr(r->body.rfind('\n', r->body.size() - 2) + 1, 32);
    auto traded = httplib::Client("127.0.0.1", b.port())
                      .Get("/user/default.asp?gameid=23&loginname=p3@example.org&logincode=" + code);
    ASSERT_TRUE(traded);
    EXPECT_EQ(traded->status, 303);
}

TEST(ServerProcess, APostgresRestartUnderLoadLosesNothingAnsweredAndHealsByItself) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    const std::string db = pg->freshDatabase();
    ServerProcess server(
        args(dir, {"--database", db, "--limit-register-account", "0/60", "--limit-register-address", "0/60"}),
        dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    httplib::Client setup("127.0.0.1", server.port());
    signUp(setup, "anna%40example.org", "password1");

    std::atomic<bool> stop = false;
    // All four clients send the same scores for one account, so a score may rightly be stored four
    // times. This test therefore compares totals and does not use expectKeptOnce.
    std::atomic<int> recorded = 0, refused = 0, wrong = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&] {
            for (int i = 0; !stop && i < 2000; ++i) {
                httplib::Client one("127.0.0.1", server.port());
                auto r = one.Post("/r0005.asp", gameForm("anna@example.org", "password1", 10 + i),
                                  "application/x-www-form-urlencoded");
                // The same three outcomes as registerScore. While the database is away the server
                // must answer with an error status; a 200 with another code would blame the
                // player's name or password.
                if (r && r->status == 200 && r->body.starts_with("0\n"))
                    ++recorded;
                else if (r && r->status == 200)
                    ++wrong;  // a "2" or "3" would send the player astray
                else
                    ++refused;
            }
        });
    // Gives the clients time to get registrations through before the restart; the 500 ms after it
    // let them run against the returning database.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(pg->restart());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop = true;
    for (auto& t : clients) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(recorded, 0);

    // Healed without a restart of its own, and every "0" is there once.
    auto after = setup.Post("/r0005.asp", gameForm("anna@example.org", "password1", 5),
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->body.starts_with("0\n")) << after->status << " " << after->body;
    // A commit whose answer the restart cut off is kept though the player heard of a failure.
    const auto openedStore = server::sql::openStore(db);
    server::Store& store = *openedStore;
    // The extra one is the registration made after healing. With 120 recorded and 7 refused, the
    // store may hold 121 to 128.
    EXPECT_GE(store.registrationCount(), recorded + 1);
    EXPECT_LE(store.registrationCount(), recorded + 1 + refused);
}

TEST(ServerProcess, MigrateMovesASqliteDatabaseIntoPostgres) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    {
        // The source is filled through a real server on SQLite. The block ends that process before
        // the file is opened directly and later migrated.
        ServerProcess server(args(dir, {"--limit-register-account", "0/60"}), dir.file("log"));
        ASSERT_TRUE(server.running()) << server.log();
        httplib::Client c("127.0.0.1", server.port());
        signUp(c, "anna%40example.org", "password1");
        signUp(c, "bert%40example.org", "password1");
        // The order matters: registrations are numbered from 1, so 300 is number 1, 500 is number
        // 2 and 400 is number 3. The verdicts below rely on it.
        for (int score : {300, 500, 400})
            c.Post("/r0005.asp", gameForm("anna@example.org", "password1", score),
                   "application/x-www-form-urlencoded");
        c.Post("/r0005.asp", gameForm("bert@example.org", "password1", 450),
               "application/x-www-form-urlencoded");
        c.Post("/r0005.asp", gameForm("bert@example.org", "password1", -900),
               "application/x-www-form-urlencoded");
    }
    {
        // Verdicts and kept recordings move with their registrations.
        const auto openedSource = server::sql::openStore(dir.file("scores.db"));
        server::Store& source = *openedSource;
        source.setVerdict(2, true, "");
        source.setVerdict(1, false, "the recording ends before game over");
        // The length is given because the text holds a zero byte: 3 + 1 + 6 = 10. A copy that
        // stopped at the zero would bring over only "rec".
        source.keepRecording(2, "digest-of-500", std::string("rec\0ording", 10));
    }
    const std::string db = pg->freshDatabase();
    const std::string migrate =
        KES_BINARY_DIR "/server/kes-server migrate --from sqlite:" + dir.file("scores.db") + " --to " + db +
        " > " + dir.file("out") + " 2>&1";
    // Runs the migration through the shell as an operator would, so the exit status is part of
    // what is checked. Its output goes to a file in the test's folder.
    ASSERT_EQ(std::system(migrate.c_str()), 0);
    {
        const auto openedStore = server::sql::openStore(db);
        server::Store& store = *openedStore;
        EXPECT_EQ(store.registrationCount(), 5);
        auto list = store.bestScores(0, 10);
        // Five registrations but two entries, as the list shows each player once with the best
        // score.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].email, "anna@example.org");
        EXPECT_EQ(list[0].score, 500);
        EXPECT_EQ(list[1].score, 450);
        EXPECT_TRUE(list[0].hasRecording);
        // The id is taken from the migrated list and not written as 2, so the check is that
        // recording and registration still belong together, whatever number the target gave them.
        EXPECT_EQ(store.registrationWithRecording("digest-of-500"), list[0].registrationId);
        EXPECT_EQ(store.recordingOf(list[0].registrationId), std::string("rec\0ording", 10));
        EXPECT_TRUE(list[0].verified);
        EXPECT_FALSE(list[1].verified);
        EXPECT_EQ(store.hiddenRegistrations().size(), 1u);
        auto own = store.scoresOf(store.findUser("anna@example.org")->id, 10);
        ASSERT_EQ(own.size(), 3u);
        // The last of anna's scores is the 300, which is both her oldest and her lowest, and it
        // carries the refusal set above.
        EXPECT_EQ(own.back().verdict, "the recording ends before game over");
    }
    EXPECT_NE(std::system(migrate.c_str()), 0) << "a second run finds the target not empty";

    // The moved passwords still open the accounts.
    ServerProcess moved(args(dir, {"--database", db}), dir.file("moved.log"));
    ASSERT_TRUE(moved.running()) << moved.log();
    // The expected number is computed from the list of migrations, so adding one does not break
    // this test.
    EXPECT_NE(
        moved.log().find("(PostgreSQL, schema " + std::to_string(server::sql::migrations().size()) + ")"),
        std::string::npos)
        << "start-up names the schema of the database it opened";
    auto r = httplib::Client("127.0.0.1", moved.port())
                 .Post("/r0005.asp", gameForm("bert@example.org", "password1", 1),
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->body.starts_with("0\n")) << r->body;
}

TEST(ServerProcess, KillMinus9OfOneOfTwoInstancesUnderLoadLosesNothingAnswered) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    std::vector<std::string> settings = noLimits;
    const std::string db = pg->freshDatabase();
    settings.insert(settings.end(), {"--database", db});
    // Held by pointer so that the instance can be killed and replaced while b keeps running.
    auto a = std::make_unique<ServerProcess>(args(dir, settings), dir.file("a.log"));
    ServerProcess b(args(dir, settings), dir.file("b.log"));
    ASSERT_TRUE(a->running()) << a->log();
    ASSERT_TRUE(b.running()) << b.log();
    const int clients = 16;
    httplib::Client setup("127.0.0.1", b.port());
    // Accounts are made one after another before the load starts, so a failure later on can only
    // come from a registration.
    for (int c = 0; c < clients; ++c) signUp(setup, "p" + std::to_string(c) + "%40example.org", "password1");

    // The load balancer's view: clients alternate between the two addresses, and one of them
    // changes when its instance is started again.
    std::atomic<int> ports[2] = {a->port(), b.port()};
    std::atomic<int> byFirst = 0, wrong = 0;
    std::atomic<bool> stop = false;
    std::vector<std::vector<int>> recorded(clients);
    std::vector<int> failed(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; !stop && i < 5000; ++i) {
                // The instance changes with every attempt, and neighbouring clients start on
                // different ones. Scores cannot collide, as i stays below 5000: client 3 uses
                // 30000 to 34999.
                const int first = (c + i) % 2 == 0, score = c * 10000 + i;
                switch (
                    registerScore(ports[first ? 0 : 1], "p" + std::to_string(c) + "@example.org", score)) {
                case Answer::recorded:
                    recorded[c].push_back(score);
                    if (first) ++byFirst;
                    break;
                // While the first instance is down its half of the attempts fails quickly, but the
                // other half still waits for b, which keeps a client from rushing through its 5000
                // tries.
                case Answer::failed: ++failed[c]; break;
                case Answer::wrong: ++wrong; break;
                }
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    a->kill9();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The new process is up before the old object is destroyed, and it logs to a file of its own.
    // Clients go on trying the old port until ports[0] is set below.
    a = std::make_unique<ServerProcess>(args(dir, settings), dir.file("a2.log"));
    ASSERT_TRUE(a->running()) << a->log();
    // Read before the new port is published. Successes on the first address after this point
    // therefore come from the restarted instance.
    const int beforeRestart = byFirst;
    ports[0] = a->port();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    stop = true;
    for (auto& t : threads) t.join();

    EXPECT_EQ(wrong, 0);
    // Had no request failed, the kill would have missed the load and the test would prove nothing.
    EXPECT_GT(std::accumulate(failed.begin(), failed.end(), 0), 0) << "the kill fell into the load";
    EXPECT_GT(byFirst, beforeRestart) << "the restarted instance serves at once";
    const auto openedStore = server::sql::openStore(db);
    server::Store& store = *openedStore;
    for (int c = 0; c < clients; ++c)
        expectKeptOnce(store, "p" + std::to_string(c) + "@example.org", recorded[c], failed[c]);
    // The limit of 100 is well above the 16 players, so a player listed twice would show in the
    // size.
    auto list = store.bestScores(0, 100);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(clients)) << "each player once";
    auto pageA = httplib::Client("127.0.0.1", a->port()).Get("/scores");
    auto pageB = httplib::Client("127.0.0.1", b.port()).Get("/scores");
    ASSERT_TRUE(pageA && pageB);
    EXPECT_EQ(pageA->body, pageB->body);
}

TEST(ServerProcess, AFullDiskAnswersErrorsLosesNothingAndRecoversWhenSpaceReturns) {
    TempDir dir;
    const std::string disk = dir.file("disk");
    mkdir(disk.c_str(), 0700);
    // Small, yet room for the whole schema and its write-ahead log once the filler is gone.
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no small filesystem can be mounted here (needs root)";
    // Order of declaration matters: the server is declared later and so stops before the unmount,
    // and the folder is declared earlier and is removed after it. MNT_DETACH lets the unmount
    // succeed even if something still holds a file open.
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    std::vector<std::string> settings = noLimits;
    settings.insert(settings.end(), {"--database", disk + "/scores.db"});
    ServerProcess server(args(dir, settings), dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    httplib::Client setup("127.0.0.1", server.port());
    signUp(setup, "anna%40example.org", "password1");

    std::vector<int> recorded;
    int failed = 0, wrong = 0, score = 0;
    // Each call uses the next score, also after a failure, so expectKeptOnce can tell every
    // attempt apart. True means recorded; the other two outcomes are counted.
    auto send = [&] {
        switch (registerScore(server.port(), "anna@example.org", ++score)) {
        case Answer::recorded: recorded.push_back(score); return true;
        case Answer::failed: ++failed; return false;
        case Answer::wrong: ++wrong; return false;
        }
        return false;
    };
    // Shows that the small disk suffices for normal work, so the failures below are due to the
    // filler alone.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(send());

    // Everything that is left taken by another file, as a full disk is.
    const std::string fillerPath = disk + "/filler";
    int filler = open(fillerPath.c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string block(4096, 'x');
    // Writes until the filesystem takes no more, when write returns -1.
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
    while (failed < 5 && score < 2000) send();
    // The first sends after filling may still succeed in space the database files already own, so
    // the loop goes on until five have failed; 2000 scores are the limit if the disk never
    // matters.
    EXPECT_EQ(failed, 5) << "the full disk is answered as errors";
    EXPECT_NE(server.log().find("POST /r0005.asp 503 "), std::string::npos) << server.log();
    EXPECT_EQ(wrong, 0);

    // The file is already closed, so removing its name gives the space back at once. The same
    // server process must then accept scores again.
    unlink(fillerPath.c_str());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(send()) << "recovered once space returned";
    EXPECT_EQ(server.stop(), 0);
    const auto openedStore = server::sql::openStore(disk + "/scores.db");
    server::Store& store = *openedStore;
    // Zero is passed for failed although five were: a registration refused for lack of space must
    // not be in the store, so the stored number has to match exactly.
    expectKeptOnce(store, "anna@example.org", recorded, 0);
    EXPECT_EQ(store.registrationCount(), static_cast<std::int64_t>(recorded.size()))
        << "no refused registration was kept";
}
