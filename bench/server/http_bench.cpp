// kes-server's HTTP layer under load on loopback, against the same page served by another build
// of the program in the same run (KES_OTHER_SERVER, for example the previous release's binary;
// those cases are skipped without it). The load comes from one thread of our own over epoll, so
// that a thousand connections cost the client little. Counters: requests a second, p50 and p99 in
// ms; for the idle connections the ones still held and the server's resident memory.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "server/sodium_crypto.h"
#include "tests/server/server_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

using Folder = servertest::TempDir;

// Argument 0 of every case: 0 this build's kes-server, 1 the one KES_OTHER_SERVER names.
const char* serverBinary(benchmark::State& state) {
    if (state.range(0) == 0) return KES_BINARY_DIR "/server/kes-server";
    return std::getenv("KES_OTHER_SERVER");
}

const char* adapterLabel(benchmark::State& state) {
    return state.range(0) == 0 ? "this build" : "other build";
}

// The program as a process; only this build knows the connection settings.
std::unique_ptr<servertest::ServerProcess> start(benchmark::State& state, const Folder& folder,
                                                 std::vector<std::string> settings) {
    const char* binary = serverBinary(state);
    if (!binary) {
        state.SkipWithError("KES_OTHER_SERVER names no other kes-server");
        return nullptr;
    }
    settings.insert(settings.begin(), {"--database", folder.file("scores.db")});
    if (state.range(0) == 0)
        settings.insert(settings.end(),
                        {"--max-connections", "12000", "--max-connections-per-address", "12000"});
    auto s = std::make_unique<servertest::ServerProcess>(settings, folder.file("server.log"), binary);
    if (!s->running()) {
        state.SkipWithError("kes-server did not start");
        return nullptr;
    }
    return s;
}

void raiseOpenFiles() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
}

int connectTo(int port, bool blocking) {
    int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// Bytes of one whole answer at the front of `in`, or 0 while it is incomplete.
std::size_t answerLength(const std::string& in) {
    std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    std::size_t at = in.find("Content-Length: ");
    if (at == std::string::npos || at > end) return end + 4;
    std::size_t length = std::strtoul(in.c_str() + at + 16, nullptr, 10);
    return in.size() >= end + 4 + length ? end + 4 + length : 0;
}

// One request on a connection of its own, as the game makes it; the whole answer.
std::string exchangeOnce(int port, const std::string& request) {
    int fd = connectTo(port, true);
    if (fd < 0) return {};
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string in;
    char buf[4096];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return in;
}

std::string postOnce(int port, const std::string& path, const std::string& body,
                     const std::string& headers = {}) {
    return exchangeOnce(port,
                        "POST " + path +
                            " HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Connection: close\r\n" +
                            headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// A form of the site as a browser posts it: the page first, for its form cookie and token.
std::string postSiteForm(int port, const std::string& path, const std::string& body) {
    const std::string page =
        exchangeOnce(port, "GET " + path + " HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n");
    std::string cookie, token;
    if (std::size_t at = page.find("Set-Cookie: "); at != std::string::npos)
        cookie = page.substr(at + 12, page.find_first_of(";\r", at + 12) - at - 12);
    if (std::size_t at = page.find("name=\"csrf\" value=\""); at != std::string::npos)
        token = page.substr(at + 19, page.find('"', at + 19) - at - 19);
    return postOnce(port, path, body + "&csrf=" + token, cookie.empty() ? "" : "Cookie: " + cookie + "\r\n");
}

// `players` accounts p0@example.org ... with password1, through the server itself (so that
// any build's schema serves), and a score for each when `scores`.
void seed(int port, int players, bool scores) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([=] {
            for (int p = t; p < players; p += 8) {
                const std::string user = "p" + std::to_string(p) + "@example.org";
                postSiteForm(port, "/signup",
                             "email=p" + std::to_string(p) + "%40example.org&password=password1");
                if (scores)
                    postOnce(port, "/r0005.asp", servertest::gameForm(user, "password1", 1000 + p * 7));
            }
        });
    for (auto& t : threads) t.join();
}

struct LoadResult {
    std::vector<double> ms;
    double seconds = 0;
    int errors = 0;
};

// `connections` keep-alive connections asking for `path` one request after another, for
// `seconds` after `warmUp` seconds that are not counted (every connection is made and has been
// answered by then). A connection the server closes is opened again (and counted as an error); a
// request still unanswered at the end counts with the time it has waited.
LoadResult load(int port, int connections, double seconds, const std::string& path, double warmUp = 1) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: bench\r\n\r\n";
    struct Conn {
        int fd = -1;
        std::string in;
        Clock::time_point sent;
    };
    std::vector<Conn> conns(static_cast<std::size_t>(connections));
    int ep = epoll_create1(0);
    LoadResult result;
    auto open = [&](std::size_t i) {
        Conn& c = conns[i];
        c.fd = connectTo(port, false);
        c.in.clear();
        c.sent = Clock::now();
        epoll_event e{};
        e.events = EPOLLIN | EPOLLOUT | EPOLLONESHOT;
        e.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &e);
    };
    for (std::size_t i = 0; i < conns.size(); ++i) open(i);
    std::vector<bool> requested(conns.size(), false);
    auto after = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    const auto start = Clock::now() + after(warmUp);
    const auto end = start + after(seconds);
    std::vector<epoll_event> events(1024);
    char buf[65536];
    while (Clock::now() < end) {
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 50);
        for (int k = 0; k < n; ++k) {
            const std::size_t i = events[k].data.u64;
            Conn& c = conns[i];
            bool broken = false;
            if (!requested[i] && (events[k].events & EPOLLOUT)) {
                c.sent = Clock::now();
                broken = send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                         static_cast<ssize_t>(request.size());
                requested[i] = true;
            }
            while (!broken) {
                ssize_t got = recv(c.fd, buf, sizeof buf, 0);
                if (got > 0) {
                    c.in.append(buf, static_cast<std::size_t>(got));
                    continue;
                }
                if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) broken = true;
                break;
            }
            if (std::size_t whole = answerLength(c.in); whole > 0 && !broken) {
                if (c.sent >= start)
                    result.ms.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - c.sent).count());
                c.in.erase(0, whole);
                c.sent = Clock::now();
                broken = send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                         static_cast<ssize_t>(request.size());
            }
            if (broken) {
                if (Clock::now() >= start) ++result.errors;
                close(c.fd);
                requested[i] = false;
                open(i);
                continue;
            }
            epoll_event e{};
            e.events = EPOLLIN | EPOLLONESHOT | (requested[i] ? 0u : static_cast<unsigned>(EPOLLOUT));
            e.data.u64 = i;
            epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &e);
        }
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (std::size_t i = 0; i < conns.size(); ++i)
        if (requested[i])
            result.ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - std::max(conns[i].sent, start))
                    .count());
    for (auto& c : conns) close(c.fd);
    close(ep);
    return result;
}

void report(benchmark::State& state, LoadResult r) {
    std::sort(r.ms.begin(), r.ms.end());
    if (!r.ms.empty()) {
        state.counters["p50_ms"] = r.ms[r.ms.size() / 2];
        state.counters["p99_ms"] = r.ms[std::min(r.ms.size() - 1, r.ms.size() * 99 / 100)];
    }
    state.counters["per_s"] = static_cast<double>(r.ms.size()) / r.seconds;
    state.counters["errors"] = r.errors;
}

// The first page of the list, over `connections` keep-alive connections for 3 s.
// Arguments: the server (above), the connections.
void BM_ListPage(benchmark::State& state) {
    raiseOpenFiles();
    const int connections = static_cast<int>(state.range(1));
    state.SetLabel(adapterLabel(state));
    for (auto _ : state) {
        Folder folder;
        auto server = start(state, folder,
                            {"--hash-ops", "1", "--hash-memory", "8", "--limit-signup-address", "0/60",
                             "--limit-register-address", "0/60"});
        if (!server) return;
        seed(server->port(), 200, true);
        report(state, load(server->port(), connections, 3, "/"));
    }
}
BENCHMARK(BM_ListPage)
    ->Args({0, 16})
    ->Args({1, 16})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

std::int64_t residentBytes(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// 10,000 connections that send nothing, held for 3 s; then one list request beside them.
void BM_IdleConnections(benchmark::State& state) {
    raiseOpenFiles();
    constexpr int count = 10000;
    state.SetLabel(adapterLabel(state));
    for (auto _ : state) {
        Folder folder;
        auto server = start(state, folder, {"--hash-ops", "1", "--hash-memory", "8", "--read-timeout", "60"});
        if (!server) return;
        const double before = static_cast<double>(residentBytes(server->pid()));
        std::vector<int> idle;
        for (int i = 0; i < count; ++i)
            if (int fd = connectTo(server->port(), true); fd >= 0) idle.push_back(fd);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        int held = 0;
        for (int fd : idle) {
            char b;
            // Still open: nothing to read and no end of stream.
            if (recv(fd, &b, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                ++held;
        }
        state.counters["held"] = held;
        state.counters["rss_MB"] = static_cast<double>(residentBytes(server->pid())) / 1e6;
        state.counters["rss_before_MB"] = before / 1e6;
        LoadResult one = load(server->port(), 1, 0.5, "/", 0);
        state.counters["list_p50_ms"] = one.ms.empty() ? -1 : one.ms[one.ms.size() / 2];
        for (int fd : idle) close(fd);
    }
}
BENCHMARK(BM_IdleConnections)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Registrations at the server's hash cost (Argon2id, 2 passes, 64 MiB) from twice as many
// clients as cores, each on a connection of its own as the game makes it, for 5 s, with a reader
// of the list beside them; next to it the goal, cores divided by one hash's time, and what as many threads hashing at once in one
// process reach, both measured here too.
void BM_RegistrationRate(benchmark::State& state) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    state.SetLabel(adapterLabel(state));
    for (auto _ : state) {
        Folder folder;
        server::SodiumCrypto crypto(2, 65536, 1, 1);
        const std::string hash = crypto.hashPassword("password1");
        auto t0 = Clock::now();
        for (int i = 0; i < 5; ++i) crypto.verifyPassword(hash, "password1");
        const double hashSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / 5;
        // What the machine gives many hashes at once: memory, not the cores, bounds them here.
        std::atomic<int> hashed = 0;
        {
            const auto stop = Clock::now() + std::chrono::seconds(2);
            std::vector<std::thread> hashers;
            for (int i = 0; i < cores; ++i)
                hashers.emplace_back([&] {
                    server::SodiumCrypto own(2, 65536, 1, 1);
                    while (Clock::now() < stop)
                        if (own.verifyPassword(hash, "password1")) ++hashed;
                });
            for (auto& t : hashers) t.join();
        }
        const double parallelRate = hashed / 2.0;
        const int clients = 2 * cores;
        auto server =
            start(state, folder,
                  {"--sync", "normal", "--limit-register-account", "0/60", "--limit-register-address", "0/60",
                   "--limit-signup-address", "0/60", "--threads", "16"});
        if (!server) return;
        // Accounts enough that none registers twice: a password that passed lately skips the hash.
        constexpr int perClient = 60;
        seed(server->port(), clients * perClient, false);
        std::atomic<int> recorded = 0, busy = 0;
        const auto end = Clock::now() + std::chrono::seconds(5);
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                for (int i = 0; i < perClient && Clock::now() < end; ++i) {
                    const std::string in =
                        postOnce(server->port(), "/r0005.asp",
                                 servertest::gameForm("p" + std::to_string(c + clients * i) + "@example.org",
                                                      "password1", 1000 + i));
                    if (in.find("\r\n\r\n0\n") != std::string::npos)
                        ++recorded;
                    else if (in.find(" 503 ") != std::string::npos) {
                        ++busy;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                }
            });
        // A reader of the list beside them, on one keep-alive connection.
        LoadResult list;
        std::thread reader([&] { list = load(server->port(), 1, 4.5, "/", 0.2); });
        for (auto& t : threads) t.join();
        reader.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::sort(list.ms.begin(), list.ms.end());
        if (!list.ms.empty()) state.counters["list_p99_ms"] = list.ms[list.ms.size() * 99 / 100];
        state.counters["per_s"] = recorded / seconds;
        state.counters["busy_503"] = busy.load();
        state.counters["cores"] = cores;
        state.counters["hash_ms"] = hashSeconds * 1000;
        state.counters["goal_per_s"] = cores / hashSeconds;
        state.counters["of_goal"] = recorded / seconds / (cores / hashSeconds);
        state.counters["parallel_hash_per_s"] = parallelRate;
        state.counters["of_parallel"] = recorded / seconds / parallelRate;
    }
}
BENCHMARK(BM_RegistrationRate)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
