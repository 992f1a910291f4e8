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
#include "scene/counter.h"
#include "server/core/service.h"
#include "server/http_frontend.h"
#include "server/postgres_store.h"
#include "server/sendmail_mailer.h"
#include "server/sodium_crypto.h"
#include "server/sqlite_store.h"
#include "tests/server/postgres_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr online::ScrambleKey kKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

std::string form(const std::string& user, std::int32_t score) {
    online::RegistrationRecord r;
    r.userName = user;
    r.password = "password1";
    r.score = score;
    r.checks = scene::Counter::encode(score);
    return online::buildScoreForm(
        r, {98, "CPU INTEL PENTIUM Ver 6.1 Build 0", 1, 250000, std::string(36, '0')}, kKey);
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

// One server in this process on a free loopback port.
struct Running {
    Running(server::ServerConfig c, const std::string& db,
            server::SqliteStore::Sync sync = server::SqliteStore::Sync::full)
        : config(std::move(c)),
          store(db, sync),
          crypto(config.hashOps, config.hashMemoryKiB),
          mailer("", "x@example.org"),
          service(config, store, crypto, mailer, wallClock),
          frontend(config, service, [](const std::string&) {}) {
        frontend.bind();
        thread = std::thread([this] { frontend.run(); });
        for (int i = 0; i < 200; ++i) {
            if (httplib::Client("127.0.0.1", frontend.port()).Get("/style.css")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~Running() {
        frontend.stop();
        thread.join();
    }
    server::ServerConfig config;
    server::SqliteStore store;
    server::SodiumCrypto crypto;
    server::SendmailMailer mailer;
    server::ScoreService service;
    server::HttpFrontend frontend;
    std::thread thread;
};

server::ServerConfig benchConfig(std::uint64_t ops, std::uint64_t memoryKiB) {
    server::ServerConfig c;
    c.port = 0;
    c.scrambleKey = kKey;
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
// connection of its own as the game makes it.
// First argument 0: the server's Argon2id cost at libsodium's interactive level (2 passes,
// 64 MiB); 1: the lowest cost, which leaves everything else a registration does. Second
// argument 0: commits wait for the disk (the default); 1: synchronous=NORMAL.
void BM_Registrations64Clients(benchmark::State& state) {
    const bool realCost = state.range(0) == 0;
    const auto sync =
        state.range(1) == 0 ? server::SqliteStore::Sync::full : server::SqliteStore::Sync::normal;
    const std::uint64_t ops = realCost ? 2 : 1, mem = realCost ? 65536 : 8;
    const int clients = 64, perClient = realCost ? 8 : 60;
    for (auto _ : state) {
        Folder folder;
        Running server(benchConfig(ops, mem), folder.path + "/scores.db", sync);
        for (int c = 0; c < clients; ++c)
            server.store.createUser("p" + std::to_string(c) + "@example.org",
                                    server.crypto.hashPassword("password1"), 0);
        std::vector<std::vector<double>> latencies(clients);
        std::atomic<int> failures = 0;
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                for (int i = 0; i < perClient; ++i) {
                    std::string body = form("p" + std::to_string(c) + "@example.org", 1000 + i);
                    auto t0 = Clock::now();
                    httplib::Client http("127.0.0.1", server.frontend.port());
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
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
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
    server::SqliteStore store(folder.path + "/scores.db", state.range(0) == 0
                                                              ? server::SqliteStore::Sync::full
                                                              : server::SqliteStore::Sync::normal);
    NoHash crypto;
    server::SendmailMailer mailer("", "x@example.org");
    server::ServerConfig config = benchConfig(1, 8);
    server::ScoreService service(config, store, crypto, mailer, wallClock);
    store.createUser("p@example.org", "password1", 0);
    server::WebRequest q{"POST", "/r0005.asp", {}, form("p@example.org", 500), {}, "127.0.0.1"};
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

// 64 clients split over argument 0 instances (1 or 2) on one PostgreSQL database, each
// registration on a connection of its own, at the lowest hash cost (the hash's own cost is
// BM_PasswordCheck).
void BM_PostgresRegistrations64Clients(benchmark::State& state) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) {
        state.SkipWithError("PostgreSQL is not installed");
        return;
    }
    const int instances = static_cast<int>(state.range(0)), clients = 64, perClient = 40;
    for (auto _ : state) {
        const std::string db = pg->freshDatabase();
        server::ServerConfig config = benchConfig(1, 8);
        std::vector<std::unique_ptr<server::PostgresStore>> stores;
        std::vector<std::unique_ptr<Instance>> running;
        for (int i = 0; i < instances; ++i) {
            stores.push_back(std::make_unique<server::PostgresStore>(db));
            running.push_back(std::make_unique<Instance>(config, *stores.back()));
        }
        for (int c = 0; c < clients; ++c)
            stores[0]->createUser("p" + std::to_string(c) + "@example.org",
                                  running[0]->crypto.hashPassword("password1"), 0);
        std::vector<std::vector<double>> latencies(clients);
        std::atomic<int> failures = 0;
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                const int port = running[c % instances]->frontend.port();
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
BENCHMARK(BM_PostgresRegistrations64Clients)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    { server::SqliteStore create(path); }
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
    { server::PostgresStore create(db); }
    // VACUUM leaves it as autovacuum keeps a served database, with index-only scans.
    std::string sql = std::string(
                          "CREATE TEMP TABLE numbers AS SELECT i::bigint AS i FROM generate_series(1, "
                          "1000000) i;") +
                      fillUsers + fillRegistrations +
                      "INSERT INTO best_scores(user_id, score, at, registration_id)"
                      " SELECT DISTINCT ON (user_id) user_id, score, at, id FROM registrations"
                      " ORDER BY user_id, score DESC, at, id;"
                      "INSERT INTO verified_best(user_id, score, at, registration_id)"
                      " SELECT DISTINCT ON (user_id) user_id, score, at, id FROM registrations WHERE verified"
                      " ORDER BY user_id, score DESC, at, id;";
    std::string fill =
        "psql -q -v ON_ERROR_STOP=1 -d '" + db + "' -c \"" + sql + "\" -c 'VACUUM ANALYZE' > /dev/null";
    if (std::system(fill.c_str()) != 0) return {};
    return db;
}

// A high-score page over HTTP with 1000000 registrations of 100000 players. Argument 0: 0 SQLite,
// 1 PostgreSQL; argument 1: 0 the first page, 1 the last page, 2 the first page of verified scores.
void BM_ScorePage1MRegistrations(benchmark::State& state) {
    static Folder folder;
    std::unique_ptr<server::Store> store;
    if (state.range(0) == 0) {
        static const std::string path = sqliteList(folder.path + "/list.db");
        store = std::make_unique<server::SqliteStore>(path);
    } else {
        servertest::PostgresServer* pg = servertest::PostgresServer::shared();
        static const std::string db = pg ? postgresList(pg->freshDatabase()) : std::string();
        if (db.empty()) {
            state.SkipWithError("no PostgreSQL to fill");
            return;
        }
        store = std::make_unique<server::PostgresStore>(db);
    }
    const char* const paths[] = {"/scores", "/scores?page=2000", "/scores?verified=1"};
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
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
