// Load generator of our own for kes-server on loopback. Latencies are measured per request and
// reported as counters (p50, p99 in ms; requests per second), since the goals are percentiles.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sodium.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "online/score_form.h"
#include "protocol/counter_cells.h"
#include "server/core/service.h"
#include "server/http_frontend.h"
#include "server/sendmail_mailer.h"
#include "server/sodium_crypto.h"
#include "server/sql/migrations.h"
#include "server/sql/open_store.h"
#include "server/sql/postgres_connection.h"
#include "server/sql/sqlite_connection.h"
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
    server::WebRequest q{"POST", "/r0005.asp", {}, form("p@example.org", 500), {}, "127.0.0.1", {}, {}};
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
        " FROM registrations WHERE verified) WHERE n = 1;" +
        server::sql::migrationSql({{nullptr, server::sql::rankCountsFromLists}},
                                  server::sql::sqliteDialect()) +
        "COMMIT; ANALYZE;";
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
        "UPDATE list_sizes SET players = (SELECT COUNT(*) FROM verified_best) WHERE verified;" +
        server::sql::migrationSql({{nullptr, server::sql::rankCountsFromLists}},
                                  server::sql::postgresDialect());
    std::string fill =
        "psql -q -v ON_ERROR_STOP=1 -d '" + db + "' -c \"" + sql + "\" -c 'VACUUM ANALYZE' > /dev/null";
    if (std::system(fill.c_str()) != 0) return {};
    return db;
}

// The filled list of each store, made once for the program; empty without PostgreSQL.
const std::string& filledList(bool postgres) {
    static Folder folder;
    if (!postgres) {
        static const std::string path = sqliteList(folder.path + "/list.db");
        return path;
    }
    static const std::string db = [] {
        servertest::PostgresServer* pg = servertest::PostgresServer::shared();
        return pg ? postgresList(pg->freshDatabase()) : std::string();
    }();
    return db;
}

// A high-score page over HTTP with 1000000 registrations of 100000 players. Argument 0: 0 SQLite,
// 1 PostgreSQL; argument 1: 0 the first page, 1 the middle one (page 1000 of 2000), 2 the last,
// 3 the first page of verified scores.
void BM_ScorePage1MRegistrations(benchmark::State& state) {
    const std::string& database = filledList(state.range(0) == 1);
    if (database.empty()) {
        state.SkipWithError("no PostgreSQL to fill");
        return;
    }
    std::unique_ptr<server::Store> store = server::sql::openStore(database);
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

// ---- The score service at its real cost, each figure beside the others in one run ----

// The server's cost: libsodium's interactive level.
constexpr std::uint64_t realOps = 2, realMemoryKiB = 65536;
constexpr const char* realCostLabel = "argon2id 2 passes, 64 MiB, 1 lane";
constexpr int rounds = 9;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double p99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

std::string sodiumHash() {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, "password1", 9, realOps, realMemoryKiB * 1024,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        std::abort();
    return out;
}

struct CheckRun {
    double perSecond = 0, systemSeconds = 0, userSeconds = 0, faults = 0;
};

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// The floor: one bare process a core, each checking libsodium's hash in a loop for `span`.
CheckRun bareProcesses(int processes, const std::string& hash, double span) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p)
        if (const pid_t child = fork(); child != 0) {
            children.push_back(child);
        } else {
            long n = 0;
            while (std::chrono::duration<double>(Clock::now() - start).count() < span)
                n += crypto_pwhash_str_verify(hash.c_str(), "password1", 9) == 0;
            if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
            _exit(0);
        }
    long total = 0;
    for (int p = 0; p < processes; ++p) {
        long n = 0;
        if (read(fds[0], &n, sizeof n) == sizeof n) total += n;
    }
    for (pid_t child : children) waitpid(child, nullptr, 0);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    getrusage(RUSAGE_CHILDREN, &after);
    close(fds[0]);
    close(fds[1]);
    return {static_cast<double>(total) / elapsed, seconds(after.ru_stime) - seconds(before.ru_stime),
            seconds(after.ru_utime) - seconds(before.ru_utime),
            static_cast<double>(after.ru_minflt - before.ru_minflt)};
}

// The same checks from `threads` threads of this one process.
CheckRun oneProcess(int threads, const std::function<bool()>& check, double span) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::atomic<long> total = 0;
    const auto start = Clock::now();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&] {
            while (std::chrono::duration<double>(Clock::now() - start).count() < span) total += check();
        });
    for (auto& t : running) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    return {static_cast<double>(total) / elapsed, seconds(after.ru_stime) - seconds(before.ru_stime),
            seconds(after.ru_utime) - seconds(before.ru_utime),
            static_cast<double>(after.ru_minflt - before.ru_minflt)};
}

// Password checks at the server's cost, three ways in turn each round: bare processes, one a core
// (the floor); the threads of one process through libsodium, each check in memory mapped afresh
// (as before); the same threads through the server's crypto, whose checks reuse kept memory.
// Medians of 9 rounds; system time and page faults say where the difference goes.
void BM_PasswordChecksSideBySide(benchmark::State& state) {
    state.SetLabel(realCostLabel);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const std::string hash = sodiumHash();
    server::SodiumCrypto crypto(realOps, realMemoryKiB);
    for (auto _ : state) {
        std::vector<double> floor, mapped, kept, ratio, mappedSys, keptSys, floorSys, mappedFaults,
            keptFaults;
        for (int r = 0; r < rounds; ++r) {
            const CheckRun f = bareProcesses(cores, hash, 3);
            const CheckRun m = oneProcess(
                cores, [&] { return crypto_pwhash_str_verify(hash.c_str(), "password1", 9) == 0; }, 3);
            const CheckRun k = oneProcess(
                cores, [&] { return crypto.verifyPassword(hash, "password1"); }, 3);
            floor.push_back(f.perSecond);
            mapped.push_back(m.perSecond);
            kept.push_back(k.perSecond);
            ratio.push_back(k.perSecond / f.perSecond);
            floorSys.push_back(f.systemSeconds / (f.systemSeconds + f.userSeconds));
            mappedSys.push_back(m.systemSeconds / (m.systemSeconds + m.userSeconds));
            keptSys.push_back(k.systemSeconds / (k.systemSeconds + k.userSeconds));
            mappedFaults.push_back(m.faults / std::max(1.0, m.perSecond * 3));
            keptFaults.push_back(k.faults / std::max(1.0, k.perSecond * 3));
        }
        state.counters["floor_per_s"] = median(floor);
        state.counters["libsodium_threads_per_s"] = median(mapped);
        state.counters["server_threads_per_s"] = median(kept);
        state.counters["server_of_floor"] = median(ratio);
        state.counters["floor_sys_share"] = median(floorSys);
        state.counters["libsodium_sys_share"] = median(mappedSys);
        state.counters["server_sys_share"] = median(keptSys);
        state.counters["libsodium_faults_per_check"] = median(mappedFaults);
        state.counters["server_faults_per_check"] = median(keptFaults);
    }
}
BENCHMARK(BM_PasswordChecksSideBySide)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Registrations of `clients` clients, each on a connection of its own as the game makes it, of
// the accounts named by `account(client, i)`; registrations a second.
double registrationRound(int port, int clients, int each, const std::function<std::string(int, int)>& account,
                         int& failures) {
    std::atomic<int> failed = 0;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; i < each; ++i) {
                httplib::Client http("127.0.0.1", port);
                http.set_read_timeout(60, 0);
                auto r = http.Post("/r0005.asp", form(account(c, i), 1000 + i),
                                   "application/x-www-form-urlencoded");
                if (!r || !r->body.starts_with("0\n")) ++failed;
            }
        });
    for (auto& t : threads) t.join();
    failures += failed;
    return clients * each / std::chrono::duration<double>(Clock::now() - start).count();
}

double coldRateMeasured = 0;  // for the list pages under load, when run in the same program

// One kes-server over SQLite at the real cost, 45 clients; each round in turn: the floor (bare
// processes, as above), cold registrations (each one's account new to the server, so each takes
// the full check) and warm ones (accounts that registered a moment before, within the
// verified-credential cache's time). Argument: 0 sync = full (the default), 1 sync = normal.
void BM_RegistrationsRealCost(benchmark::State& state) {
    const bool full = state.range(0) == 0;
    state.SetLabel(std::string(realCostLabel) + (full ? ", sync full" : ", sync normal"));
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int clients = 45, coldEach = 2, warmEach = 40;
    const std::string hash = sodiumHash();
    for (auto _ : state) {
        Folder folder;
        const std::string database = folder.path + "/scores.db";
        auto name = [](int r, int c, int i) {
            return "r" + std::to_string(r) + "c" + std::to_string(c) + "i" + std::to_string(i) +
                   "@example.org";
        };
        {
            auto store = server::sql::openStore(database);
            for (int r = 0; r < rounds; ++r)
                for (int c = 0; c < clients; ++c)
                    for (int i = 0; i < coldEach; ++i) store->createUser(name(r, c, i), hash, 0);
        }
        servertest::ServerProcess server(
            {"--database", database, "--hash-ops", std::to_string(realOps), "--hash-memory",
             std::to_string(realMemoryKiB), "--sync", full ? "full" : "normal", "--limit-register-account",
             "0/60", "--limit-register-address", "0/60"},
            folder.path + "/server.log");
        if (!server.running()) {
            state.SkipWithError("kes-server did not start");
            return;
        }
        std::vector<double> floor, cold, warm, coldShare;
        int failures = 0;
        for (int r = 0; r < rounds; ++r) {
            floor.push_back(bareProcesses(cores, hash, 3).perSecond);
            cold.push_back(registrationRound(
                server.port(), clients, coldEach, [&](int c, int i) { return name(r, c, i); }, failures));
            warm.push_back(registrationRound(
                server.port(), clients, warmEach, [&](int c, int i) { return name(r, c, i % coldEach); },
                failures));
            coldShare.push_back(cold.back() / floor.back());
        }
        coldRateMeasured = median(cold);
        state.counters["floor_per_s"] = median(floor);
        state.counters["cold_per_s"] = median(cold);
        state.counters["cold_of_floor"] = median(coldShare);
        state.counters["warm_per_s"] = median(warm);
        state.counters["failures"] = failures;
    }
}
BENCHMARK(BM_RegistrationsRealCost)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The list's pages over 1000000 registrations of 100000 players through one kes-server at the
// real cost, 16 clients at once, while registrations that each take the full check run at half
// the cold rate (as measured above in the same run, else 10 a second): the first page, the
// middle one (page 1000 of 2000), the last and a player's own page (place 50000), in turn in each
// round. p99 of each round, median of 9 rounds. Argument: 0 SQLite, 1 PostgreSQL.
void BM_ListPagesUnderRegistrations(benchmark::State& state) {
    const std::string& database = filledList(state.range(0) == 1);
    if (database.empty()) {
        state.SkipWithError("no PostgreSQL to fill");
        return;
    }
    Folder folder;
    const double rate = coldRateMeasured > 0 ? coldRateMeasured / 2 : 5;
    state.SetLabel(std::string(realCostLabel) + ", registrations at " +
                   std::to_string(static_cast<int>(rate)) + " a second");
    const int registering = 4000;  // accounts given the real hash; each registers once at most
    server::SodiumCrypto crypto(realOps, realMemoryKiB);
    const std::string cookie = "bench-session-of-a-middle-player";
    {
        auto store = server::sql::openStore(database);
        const std::string hash = sodiumHash();
        for (int id = 1; id <= registering; ++id) store->setPasswordHash(id, hash);
        const auto middle = store->bestScores(49'999, 1);
        const std::int64_t player = store->findUser(middle.at(0).email)->id;
        store->putSession(crypto.digest(cookie), player, wallClock() + 3'600'000);
    }
    servertest::ServerProcess server({"--database", database, "--hash-ops", std::to_string(realOps),
                                      "--hash-memory", std::to_string(realMemoryKiB),
                                      "--limit-register-account", "0/60", "--limit-register-address", "0/60"},
                                     folder.path + "/server" + std::to_string(state.range(0)) + ".log");
    if (!server.running()) {
        state.SkipWithError("kes-server did not start");
        return;
    }
    static std::atomic<int> nextAccount = 1;  // across both databases' runs: an account registers once
    for (auto _ : state) {
        std::atomic<bool> stop = false;
        std::atomic<int> registered = 0;
        std::vector<std::thread> writers;
        const auto start = Clock::now();
        std::atomic<int> sequence = 0;
        for (int w = 0; w < 8; ++w)
            writers.emplace_back([&] {
                while (!stop) {
                    const int k = sequence++;
                    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                              std::chrono::duration<double>(k / rate)));
                    if (stop) break;
                    const int account = nextAccount++;
                    if (account > registering) break;
                    httplib::Client http("127.0.0.1", server.port());
                    http.set_read_timeout(60, 0);
                    auto r = http.Post("/r0005.asp",
                                       form("player" + std::to_string(account) + "@example.org", 40000),
                                       "application/x-www-form-urlencoded");
                    if (r && r->body.starts_with("0\n")) ++registered;
                }
            });
        const char* const names[] = {"first", "middle", "last", "own"};
        const std::string paths[] = {"/scores", "/scores?page=1000", "/scores?page=2000",
                                     "/user/default.asp?gameid=23"};
        std::vector<double> p99s[4];
        int bad = 0;
        for (int r = 0; r < rounds; ++r) {
            std::vector<double> ms[4];
            std::mutex mutex;
            std::vector<std::thread> readers;
            for (int c = 0; c < 16; ++c)
                readers.emplace_back([&, c] {
                    httplib::Client http("127.0.0.1", server.port());
                    http.set_keep_alive(true);
                    std::vector<double> mine[4];
                    for (int i = 0; i < 100; ++i) {
                        const int kind = (c + i) % 4;
                        httplib::Headers headers;
                        if (kind == 3)
                            headers.emplace("Cookie", std::string(server::sessionCookie) + "=" + cookie);
                        const auto t0 = Clock::now();
                        auto got = http.Get(paths[kind], headers);
                        mine[kind].push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                        std::lock_guard lock(mutex);
                        if (!got || got->status != 200) ++bad;
                    }
                    std::lock_guard lock(mutex);
                    for (int k = 0; k < 4; ++k) ms[k].insert(ms[k].end(), mine[k].begin(), mine[k].end());
                });
            for (auto& t : readers) t.join();
            for (int k = 0; k < 4; ++k) p99s[k].push_back(p99(ms[k]));
        }
        const double span = std::chrono::duration<double>(Clock::now() - start).count();
        stop = true;
        for (auto& t : writers) t.join();
        for (int k = 0; k < 4; ++k) state.counters[std::string(names[k]) + "_p99_ms"] = median(p99s[k]);
        state.counters["registrations_per_s"] = registered / span;
        state.counters["failures"] = bad;
    }
}
BENCHMARK(BM_ListPagesUnderRegistrations)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
