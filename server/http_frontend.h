// The service over HTTP (cpp-httplib), or HTTPS when the configuration names a certificate.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/core/config.h"
#include "server/core/service.h"

namespace httplib {
class Server;
}

namespace server {

class HttpFrontend {
public:
    using LogLine = std::function<void(const std::string&)>;

    // Throws std::runtime_error when the certificate or key cannot be loaded.
    HttpFrontend(const ServerConfig& config, ScoreService& service, LogLine log);
    ~HttpFrontend();

    // Binds the configured address and port (port 0: a free one). False when it cannot.
    bool bind();
    int port() const { return port_; }
    // Serves until stop(), on the configured number of threads.
    void run();
    // From any thread, also a signal-waiting one.
    void stop();

private:
    const ServerConfig& config_;
    ScoreService& service_;
    LogLine log_;
    std::unique_ptr<httplib::Server> http_;
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace server
