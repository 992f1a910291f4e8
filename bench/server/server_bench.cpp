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

constexpr online::ScrambleKey scrambleKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

std::string form(const std::string& user, std::int32_t score) {
    online::RegistrationRecord r;
    r.userName = user;
    r.password = "password1";
    r.score = score;
    r.checks = scene::Counter::encode(score);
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

// A database of `players` players with one listed score each, written in one transaction.
void fill(const std::string& path, int players) {
    { server::SqliteStore create(path); }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* user = nullptr;
    sqlite3_stmt* best = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO users(id, email, email_key, password_hash, created) VALUES(?, ?, ?, 'x', 0)", -1,
        &user, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO best_scores(user_id, score, at, registration_id) VALUES(?, ?, ?, 0)",
                       -1, &best, nullptr);
    std::uint32_t seed = 12345;
    for (int i = 1; i <= players; ++i) {
        std::string email = "player" + std::to_string(i) + "@example.org";
        sqlite3_bind_int(user, 1, i);
        sqlite3_bind_text(user, 2, email.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(user, 3, email.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(user);
        sqlite3_reset(user);
        seed = seed * 1103515245u + 12345u;
        sqlite3_bind_int(best, 1, i);
        sqlite3_bind_int(best, 2, static_cast<int>((seed >> 8) % 30000));
        sqlite3_bind_int64(best, 3, 1'700'000'000'000 + i);
        sqlite3_step(best);
        sqlite3_reset(best);
    }
    sqlite3_finalize(user);
    sqlite3_finalize(best);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The high-score page over HTTP with 100000 players: argument 0 the first page, 1 a deep page.
void BM_ScorePage100kPlayers(benchmark::State& state) {
    Folder folder;
    const std::string db = folder.path + "/scores.db";
    fill(db, 100000);
    Running server(benchConfig(1, 8), db);
    httplib::Client http("127.0.0.1", server.frontend.port());
    http.set_keep_alive(true);
    const std::string path = state.range(0) == 0 ? "/scores" : "/scores?page=1000";
    std::vector<double> ms;
    auto start = Clock::now();
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto r = http.Get(path);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || r->status != 200) state.SkipWithError("no page");
    }
    percentiles(state, ms, std::chrono::duration<double>(Clock::now() - start).count());
}
BENCHMARK(BM_ScorePage100kPlayers)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMillisecond);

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

// The first high-score page over HTTP with 1000000 registrations of 100000 players in PostgreSQL.
void BM_PostgresScorePage1MRegistrations(benchmark::State& state) {
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    if (!pg) {
        state.SkipWithError("PostgreSQL is not installed");
        return;
    }
    const std::string db = pg->freshDatabase();
    server::PostgresStore store(db);
    {
        // Filled by the database itself: a million rows through the service would take an hour.
        // VACUUM leaves it as autovacuum keeps a served database, with index-only scans.
        std::string fill =
            std::string("psql -q -d '") + db +
            "' -c \"INSERT INTO users(id, email, email_key, password_hash, created)"
            " SELECT i, 'player' || i || '@example.org', 'player' || i || '@example.org', 'x', 0"
            " FROM generate_series(1, 100000) i;"
            " INSERT INTO registrations(user_id, score, game_time, total_time, speed, system, checksum,"
            " length, machine_id, client_address, hidden_reason, at)"
            " SELECT 1 + i % 100000, (i::bigint * 7919) % 30000, 0, 0, 0, '', 0, 0, '', '', '', i"
            " FROM generate_series(1, 1000000) i;"
            " INSERT INTO best_scores(user_id, score, at, registration_id)"
            " SELECT DISTINCT ON (user_id) user_id, score, at, id FROM registrations"
            " ORDER BY user_id, score DESC, at ASC;\" -c 'VACUUM ANALYZE' > /dev/null";
        if (std::system(fill.c_str()) != 0) {
            state.SkipWithError("could not fill the database");
            return;
        }
    }
    Instance server(benchConfig(1, 8), store);
    httplib::Client http("127.0.0.1", server.frontend.port());
    http.set_keep_alive(true);
    std::vector<double> ms;
    auto start = Clock::now();
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto r = http.Get("/scores");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r || r->status != 200) state.SkipWithError("no page");
    }
    percentiles(state, ms, std::chrono::duration<double>(Clock::now() - start).count());
}
BENCHMARK(BM_PostgresScorePage1MRegistrations)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
