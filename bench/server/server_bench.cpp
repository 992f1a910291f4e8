// Load generator of our own for kes-server on loopback. Latencies are measured per request and
// reported as counters (p50, p99 in ms; requests per second), since the goals are percentiles.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "online/score_form.h"
#include "protocol/counter_cells.h"
#include "server/core/service.h"
#include "server/http_frontend.h"
#include "server/sendmail_mailer.h"
#include "server/sodium_crypto.h"
#include "server/sql/open_store.h"
#include "tests/server/postgres_server.h"
#include "tests/server/server_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr protocol::ScrambleKey scrambleKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

std::string form(const std::string& user, std::int32_t score) {
    online::RegistrationRecord r;
    r.userName = user;
    r.password = "password1";
    r.score = score;
    r.checks = protocol::CounterCells::encode(score);
    return online::buildScoreForm(
        r, {98, "CPU INTEL PENTIUM Ver 6.1 Build 0", 1, 250000, std::string(36, '0')}, scrambleKey);
}

server::Millis wallClock() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kes-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

server::ServerConfig benchConfig(std::uint64_t ops, std::uint64_t memoryKiB) {
    server::ServerConfig c;
    c.port = 0;
    c.scrambleKey = scrambleKey;
    c.threads = 16;
    c.hashOps = ops;
    c.hashMemoryKiB = memoryKiB;
    c.registerPerAccount = {0, 60};
    c.registerPerAddress = {0, 60};
    c.signupPerAddress = {0, 60};
    return c;
}

void percentiles(benchmark::State& state, std::vector<double> ms, double seconds) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["per_s"] = static_cast<double>(ms.size()) / seconds;
    state.counters["requests"] = static_cast<double>(ms.size());
}

// 64 clients, each with its own account, registering in a loop, each registration on a
// connection of its own as the game makes it, through kes-server programs (separate processes,
// as deployed) split evenly among the clients.
// Argument 0: the store: 0 SQLite with commits that wait for the disk (the default), 1 SQLite
// with sync = normal, 2 PostgreSQL. Argument 1: the number of instances (one SQLite file has one).
// Argument 2: 0 the server's Argon2id cost (libsodium's interactive level, 2 passes, 64 MiB),
// 1 the lowest, which leaves everything else a registration does; BM_PasswordCheck is that cost.
void BM_Registrations64Clients(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0)), instances = static_cast<int>(state.range(1));
    const bool realCost = state.range(2) == 0;
    const std::uint64_t ops = realCost ? 2 : 1, mem = realCost ? 65536 : 8;
    const int clients = 64, perClient = realCost ? 8 : 40;
    state.SetLabel(realCost ? "argon2id 2 passes, 64 MiB" : "argon2id 1 pass, 8 KiB");
    for (auto _ : state) {
        Folder folder;
        std::string database = folder.path + "/scores.db";
        std::unique_ptr<server::Store> store;
        if (kind == 2) {
            servertest::PostgresServer* pg = servertest::PostgresServer::shared();
            if (!pg) {
                state.SkipWithError("PostgreSQL is not installed");
                return;
            }
            database = pg->freshDatabase();
            store = server::sql::openStore(database);
        } else {
            store = server::sql::openStore(database);
        }
        // One hash for every account: each check of it costs the same.
        const std::string hash = server::SodiumCrypto(ops, mem).hashPassword("password1");
        for (int c = 0; c < clients; ++c)
            store->createUser("p" + std::to_string(c) + "@example.org", hash, 0);
        store.reset();
        std::vector<std::string> settings = {"--database",
                                             database,
                                             "--hash-ops",
                                             std::to_string(ops),
                                             "--hash-memory",
                                             std::to_string(mem),
                                             "--sync",
                                             kind == 1 ? "normal" : "full",
                                             "--limit-register-account",
                                             "0/60",
                                             "--limit-register-address",
                                             "0/60"};
        std::vector<std::unique_ptr<servertest::ServerProcess>> running;
        for (int i = 0; i < instances; ++i) {
            running.push_back(std::make_unique<servertest::ServerProcess>(
                settings, folder.path + "/server" + std::to_string(i) + ".log"));
            if (!running.back()->running()) {
                state.SkipWithError("kes-server did not start");
                return;
            }
        }
        std::vector<std::vector<double>> latencies(clients);
        std::atomic<int> failures = 0;
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                const int port = running[c % instances]->port();
                for (int i = 0; i < perClient; ++i) {
                    std::string body = form("p" + std::to_string(c) + "@example.org", 1000 + i);
                    auto t0 = Clock::now();
                    httplib::Client http("127.0.0.1", port);
                    http.set_read_timeout(60, 0);
                    auto r = http.Post("/r0005.asp", body, "application/x-www-form-urlencoded");
                    latencies[c].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    if (!r || !r->body.starts_with("0\n")) ++failures;
                }
            });
        for (auto& t : threads) t.join();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        percentiles(state, all, seconds);
        state.counters["failures"] = failures.load();
    }
}
BENCHMARK(BM_Registrations64Clients)
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({2, 1, 0})
    ->Args({2, 2, 0})
    ->Args({2, 1, 1})
    ->Args({2, 2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The password hash alone, at each cost: what checking one registration's password takes.
void BM_PasswordCheck(benchmark::State& state) {
    const bool realCost = state.range(0) == 0;
    server::SodiumCrypto crypto(realCost ? 2 : 1, realCost ? 65536 : 8);
    std::string hash = crypto.hashPassword("password1");
    for (auto _ : state) benchmark::DoNotOptimize(crypto.verifyPassword(hash, "password1"));
}
BENCHMARK(BM_PasswordCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One registration through the service alone, without HTTP and without the hash: the store's
// commit (synchronous, on disk) and the checks.
class NoHash : public server::Crypto {
public:
    std::string hashPassword(std::string_view p) override { return std::string(p); }
    bool verifyPassword(std::string_view h, std::string_view p) override { return h == p; }
    std::string randomCode() override { return std::to_string(++n_); }
    std::string digest(std::string_view c) override { return std::string(c); }

private:
    std::atomic<int> n_ = 0;
};

// Argument 0: synchronous=FULL (the default), 1: NORMAL.
void BM_RegistrationWithoutHash(benchmark::State& state) {
    Folder folder;
    const auto opened =
        server::sql::openStore(folder.path + "/scores.db",
                               state.range(0) == 0 ? server::sql::Sync::full : server::sql::Sync::normal);
    server::Store& store = *opened;
    NoHash crypto;
    server::SendmailMailer mailer("", "x@example.org");
    server::ServerConfig config = benchConfig(1, 8);
    server::ScoreService service(config, store, crypto, mailer, wallClock);
    store.createUser("p@example.org", "password1", 0);
    server::WebRequest q{"POST", "/r0005.asp", {}, form("p@example.org", 500), {}, "127.0.0.1", {}, {}, {}};
    std::vector<double> ms;
    auto start = Clock::now();
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(service.handle(q));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    percentiles(state, ms, std::chrono::duration<double>(Clock::now() - start).count());
}
BENCHMARK(BM_RegistrationWithoutHash)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMillisecond);

// One service over any store, on a free loopback port.
struct Instance {
    Instance(const server::ServerConfig& c, server::Store& store)
        : crypto(c.hashOps, c.hashMemoryKiB),
          mailer("", "x@example.org"),
          service(c, store, crypto, mailer, wallClock),
          frontend(c, service, [](const std::string&) {}) {
        frontend.bind();
        thread = std::thread([this] { frontend.run(); });
        for (int i = 0; i < 200; ++i) {
            if (httplib::Client("127.0.0.1", frontend.port()).Get("/style.css")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~Instance() {
        frontend.stop();
        thread.join();
    }
    server::SodiumCrypto crypto;
    server::SendmailMailer mailer;
    server::ScoreService service;
    server::HttpFrontend frontend;
    std::thread thread;
};

// 1000000 registrations of 100000 players, every other one verified, filled by the database
// itself (a million through the service would take an hour) in the words of each store; the list
// tables built as the server builds them. Filled once per store kind and kept for the program.
const char* const fillUsers =
    "INSERT INTO users(id, email, email_key, password_hash, created)"
    " SELECT i, 'player' || i || '@example.org', 'player' || i || '@example.org', 'x', 0 FROM numbers"
    " WHERE i <= 100000;";
const char* const fillRegistrations =
    "INSERT INTO registrations(user_id, score, game_time, total_time, speed, system, checksum, length,"
    " machine_id, client_address, hidden_reason, at, verified)"
    " SELECT 1 + i % 100000, (i * 7919) % 30000, 0, 0, 0, '', 0, 0, '', '', '', i, i % 2 = 0 FROM numbers;";

std::string sqliteList(const std::string& path) {
    { server::sql::openStore(path); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string sql =
        std::string(
            "BEGIN; CREATE TEMP TABLE numbers(i INTEGER PRIMARY KEY);"
            " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 1000000)"
            " INSERT INTO numbers SELECT i FROM s;") +
        fillUsers + fillRegistrations +
        "INSERT INTO best_scores(user_id, score, at, registration_id) SELECT user_id, score, at, id FROM"
        " (SELECT *, ROW_NUMBER() OVER (PARTITION BY user_id ORDER BY score DESC, at, id) AS n"
        " FROM registrations) WHERE n = 1;"
        "INSERT INTO verified_best(user_id, score, at, registration_id) SELECT user_id, score, at, id FROM"
        " (SELECT *, ROW_NUMBER() OVER (PARTITION BY user_id ORDER BY score DESC, at, id) AS n"
        " FROM registrations WHERE verified) WHERE n = 1; COMMIT; ANALYZE;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "fill: %s\n", error);
        std::abort();
    }
    sqlite3_close(db);
    return path;
}

std::string postgresList(const std::string& db) {
    { server::sql::openStore(db); }
    // Without the list's triggers, which would count a row at a time; the sizes are set at the
    // end. VACUUM leaves it as autovacuum keeps a served database, with index-only scans.
    std::string sql =
        std::string(
            "SET session_replication_role = replica;"
            " CREATE TEMP TABLE numbers AS SELECT i::bigint AS i FROM generate_series(1, 1000000) i;") +
        fillUsers + fillRegistrations +
        "INSERT INTO best_scores(user_id, score, at, registration_id)"
        " SELECT DISTINCT ON (user_id) user_id, score, at, id FROM registrations"
        " ORDER BY user_id, score DESC, at, id;"
        "INSERT INTO verified_best(user_id, score, at, registration_id)"
        " SELECT DISTINCT ON (user_id) user_id, score, at, id FROM registrations WHERE verified"
        " ORDER BY user_id, score DESC, at, id;"
        "UPDATE list_sizes SET players = (SELECT COUNT(*) FROM best_scores) WHERE NOT verified;"
        "UPDATE list_sizes SET players = (SELECT COUNT(*) FROM verified_best) WHERE verified;";
    std::string fill =
        "psql -q -v ON_ERROR_STOP=1 -d '" + db + "' -c \"" + sql + "\" -c 'VACUUM ANALYZE' > /dev/null";
    if (std::system(fill.c_str()) != 0) return {};
    return db;
}

// A high-score page over HTTP with 1000000 registrations of 100000 players. Argument 0: 0 SQLite,
// 1 PostgreSQL; argument 1: 0 the first page, 1 the middle one (page 1000 of 2000), 2 the last,
// 3 the first page of verified scores.
void BM_ScorePage1MRegistrations(benchmark::State& state) {
    static Folder folder;
    std::unique_ptr<server::Store> store;
    if (state.range(0) == 0) {
        static const std::string path = sqliteList(folder.path + "/list.db");
        store = server::sql::openStore(path);
    } else {
        servertest::PostgresServer* pg = servertest::PostgresServer::shared();
        static const std::string db = pg ? postgresList(pg->freshDatabase()) : std::string();
        if (db.empty()) {
            state.SkipWithError("no PostgreSQL to fill");
            return;
        }
        store = server::sql::openStore(db);
    }
    const char* const paths[] = {"/scores", "/scores?page=1000", "/scores?page=2000", "/scores?verified=1"};
    Instance server(benchConfig(1, 8), *store);
    httplib::Client http("127.0.0.1", server.frontend.port());
    http.set_keep_alive(true);
    std::vector<double> ms;
    auto start = Clock::now();
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto r = http.Get(paths[state.range(1)]);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || r->status != 200 || r->body.find("<td>player") == std::string::npos)
            state.SkipWithError("no page");
    }
    percentiles(state, ms, std::chrono::duration<double>(Clock::now() - start).count());
}
BENCHMARK(BM_ScorePage1MRegistrations)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
