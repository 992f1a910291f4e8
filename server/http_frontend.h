// The service over HTTP or HTTPS (Boost.Beast's parser over Asio): the listening socket, the
// connection limits, the worker threads that run the service off the I/O threads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/core/config.h"
#include "server/core/service.h"

namespace server {

class HttpFrontend {
public:
    using LogLine = std::function<void(const std::string&)>;

    // `waiters` is how many handler threads may wait at once on password checks and replays (their
    // pools' threads and queues); the pool holds that many beside `config.threads`, so pages never
    // wait behind them.
    // Throws std::runtime_error when the certificate or key cannot be loaded or the trusted
    // proxies cannot be read.
    HttpFrontend(const ServerConfig& config, ScoreService& service, LogLine log, int waiters = 0);
    ~HttpFrontend();

    // Binds the configured address and port (port 0: a free one). False when it cannot.
    bool bind();
    int port() const;
    // Serves until stop(); returns at once when stop() came first.
    void run();
    // From any thread, also a signal-waiting one, at any time.
    void stop();
    // Loads the certificate and key again for new connections. False, with a log line, when they
    // cannot be loaded; the ones in use stay.
    bool reloadTls();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
