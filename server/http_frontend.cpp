// Accepting connections within the limits, and the worker threads that run the service.
#include "server/http_frontend.h"

#include <sys/resource.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "protocol/score_form.h"
#include "server/http_connection.h"
#include "server/http_tls.h"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// How long a stop waits for the answers of requests under way.
constexpr auto stopGrace = std::chrono::seconds(5);

// Descriptors kept free of connections: the database, the replay workers' pipes, the log.
constexpr int reservedDescriptors = 64;

// A fixed set of threads taking jobs in order.
class WorkerPool {
public:
    explicit WorkerPool(int threads) {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] {
                for (;;) {
                    std::function<void()> job;
                    {
                        std::unique_lock lock(mutex_);
                        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                        if (stopping_) return;
                        job = std::move(jobs_.front());
                        jobs_.pop_front();
                    }
                    job();
                }
            });
    }
    ~WorkerPool() { stop(); }

    // Each connection has one request in a worker at most, so the queue is bounded by the
    // connection limit.
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // Lets the running jobs finish, drops the waiting ones.
    void stop() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            dropped.swap(jobs_);
        }
        wake_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Whether a system-call filter is on (a hardened unit's): it may kill the process for asking to
// raise a limit, so the limit is then taken as it is.
bool systemCallsFiltered() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Seccomp:")) return line.find('2') != std::string::npos;
    return false;
}

// Raises the open-files limit as far as allowed; the connections that fit under it.
int connectionsThatFit(int wanted) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return wanted;
    if (r.rlim_cur < r.rlim_max && !systemCallsFiltered()) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
        getrlimit(RLIMIT_NOFILE, &r);
    }
    if (r.rlim_cur == RLIM_INFINITY) return wanted;
    const auto fit = static_cast<long long>(r.rlim_cur) - reservedDescriptors;
    return static_cast<int>(std::max<long long>(1, std::min<long long>(wanted, fit)));
}

}  // namespace

struct HttpFrontend::Impl : ConnectionHost {
    Impl(const ServerConfig& c, ScoreService& service, LogLine logLine, int waiters)
        : config(c),
          log(std::move(logLine)),
          proxies(c.trustedProxies),
          handlerObject(service, log),
          routeLimitFunction(
              [&service](std::string_view m, std::string_view p) { return service.bodyLimit(m, p); }),
          maxConnections(connectionsThatFit(c.maxConnections)),
          acceptor(io),
          retryAccept(io),
          drainTimer(io),
          workers(c.threads + std::max(0, waiters)) {
        httpLimits.headerBytes = static_cast<std::size_t>(c.maxHeaderBytes);
        httpLimits.headerFields = static_cast<std::size_t>(c.maxHeaderFields);
        httpLimits.formBody = protocol::formlimit::body;
        if (c.tls()) tlsFiles.emplace(c.tlsCert, c.tlsKey);
        if (maxConnections < c.maxConnections)
            log("max-connections lowered to " + std::to_string(maxConnections) + " by the open-files limit");
    }

    const HttpLimits& limits() const override { return httpLimits; }
    const RequestParser::RouteLimit& routeLimit() const override { return routeLimitFunction; }
    std::chrono::milliseconds idleTimeout() const override {
        return std::chrono::seconds(config.readTimeoutSeconds);
    }
    std::chrono::milliseconds requestTimeout() const override {
        return std::chrono::seconds(config.requestTimeoutSeconds);
    }
    ClientOrigin origin(const asio::ip::address& peer, bool tls, const RequestParser& r) const override {
        return proxies.origin(peer, tls, r.forwardedFor(), r.forwardedProto());
    }
    HttpHandler& handler() override { return handlerObject; }
    void dispatch(std::function<void()> job) override {
        ++unanswered;
        workers.post(std::move(job));
    }
    void answered() override { --unanswered; }

    // No new connections; the requests under way are answered (for a few seconds at most),
    // then everything stops.
    void drain(Clock::time_point giveUp) {
        if (unanswered == 0 || Clock::now() >= giveUp) return io.stop();
        drainTimer.expires_after(std::chrono::milliseconds(10));
        drainTimer.async_wait([this, giveUp](boost::system::error_code) { drain(giveUp); });
    }

    void closed(const asio::ip::address& peer) override {
        std::lock_guard lock(countMutex);
        --open;
        if (auto it = perAddress.find(peer); it != perAddress.end() && --it->second == 0)
            perAddress.erase(it);
    }

    // Counts the connection in, or says it is one too many.
    bool admit(const asio::ip::address& peer) {
        std::lock_guard lock(countMutex);
        if (open >= maxConnections) return false;
        // A proxy carries many clients; the total alone bounds it.
        int& mine = perAddress[peer];
        if (mine >= config.maxConnectionsPerAddress && !proxies.trusts(peer)) {
            if (mine == 0) perAddress.erase(peer);
            return false;
        }
        ++mine;
        ++open;
        return true;
    }

    void accept() {
        acceptor.async_accept(
            asio::make_strand(io), [this](boost::system::error_code ec, tcp::socket socket) {
                if (!acceptor.is_open()) return;
                if (ec) {
                    // Out of descriptors: wait for some to be given back rather than spin.
                    retryAccept.expires_after(std::chrono::milliseconds(50));
                    retryAccept.async_wait([this](boost::system::error_code) { accept(); });
                    return;
                }
                boost::system::error_code peerError;
                tcp::endpoint peer = socket.remote_endpoint(peerError);
                if (!peerError && admit(peer.address())) {
                    socket.set_option(tcp::no_delay(true), peerError);
                    if (tlsFiles)
                        serveTlsConnection(std::move(socket), peer.address(), tlsFiles->current(), *this);
                    else
                        serveConnection(std::move(socket), peer.address(), *this);
                }
                // Past a limit the socket closes here, before anything of it is read.
                accept();
            });
    }

    const ServerConfig& config;
    LogLine log;
    TrustedProxies proxies;
    HttpHandler handlerObject;
    RequestParser::RouteLimit routeLimitFunction;
    HttpLimits httpLimits;
    std::optional<TlsFiles> tlsFiles;
    const int maxConnections;
    // Declared before the I/O context: connections it still holds report here as it goes.
    std::mutex countMutex;
    int open = 0;
    std::map<asio::ip::address, int> perAddress;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer retryAccept, drainTimer;
    WorkerPool workers;  // before the context goes: jobs hold connections
    std::atomic<bool> stopped = false;
    std::atomic<int> unanswered = 0;
    int boundPort = 0;
};

HttpFrontend::HttpFrontend(const ServerConfig& config, ScoreService& service, LogLine log, int waiters) {
    try {
        impl_ = std::make_unique<Impl>(config, service, std::move(log), waiters);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(e.what());
    }
}

HttpFrontend::~HttpFrontend() {
    impl_->stopped = true;
    impl_->io.stop();
    impl_->workers.stop();
}

bool HttpFrontend::bind() {
    Impl& m = *impl_;
    boost::system::error_code ec;
    // An address, or a name such as localhost: its first address.
    tcp::resolver resolver(m.io);
    const auto found = resolver.resolve(m.config.listen, std::to_string(m.config.port),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) return false;
    const tcp::endpoint at = found.begin()->endpoint();
    m.acceptor.open(at.protocol(), ec);
    if (!ec) m.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) m.acceptor.bind(at, ec);
    // Many clients connecting at once need a long backlog.
    if (!ec) m.acceptor.listen(4096, ec);
    if (ec) {
        m.acceptor.close(ec);
        return false;
    }
    m.boundPort = m.acceptor.local_endpoint(ec).port();
    return true;
}

int HttpFrontend::port() const { return impl_->boundPort; }

void HttpFrontend::run() {
    Impl& m = *impl_;
    if (m.stopped || !m.acceptor.is_open()) return;
    // A stop between the check above and here: its drain is posted already.
    asio::post(m.io, [&m] { m.accept(); });
    std::vector<std::thread> more;
    for (int i = 1; i < m.config.ioThreads; ++i) more.emplace_back([&m] { m.io.run(); });
    m.io.run();
    for (auto& t : more) t.join();
    m.workers.stop();
}

void HttpFrontend::stop() {
    Impl& m = *impl_;
    if (m.stopped.exchange(true)) return;
    if (m.io.stopped()) return;
    asio::post(m.io, [&m] {
        boost::system::error_code ignored;
        m.acceptor.close(ignored);
        m.retryAccept.cancel();
        m.drain(Clock::now() + stopGrace);
    });
}

bool HttpFrontend::reloadTls() {
    Impl& m = *impl_;
    if (!m.tlsFiles) return true;
    try {
        m.tlsFiles->reload();
        m.log("certificate and key loaded again");
        return true;
    } catch (const std::exception& e) {
        m.log(std::string(e.what()) + "; the ones in use stay");
        return false;
    }
}

}  // namespace server
