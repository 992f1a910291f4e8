// Translating between cpp-httplib and the service, and one log line per request.
#include "server/http_frontend.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "protocol/score_form.h"
#include "server/core/replay_check.h"

namespace server {

namespace {

thread_local std::chrono::steady_clock::time_point requestStart{};

// A path as it may stand in a log line: printable, bounded.
std::string loggable(const std::string& path) {
    std::string out = path.substr(0, 200);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return out.empty() ? "-" : out;
}

}  // namespace

HttpFrontend::HttpFrontend(const ServerConfig& config, ScoreService& service, LogLine log)
    : config_(config), service_(service), log_(std::move(log)) {
    if (config.tls()) {
        auto tls = std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
        if (!tls->is_valid())
            throw std::runtime_error("cannot load the certificate " + config.tlsCert + " with the key " +
                                     config.tlsKey);
        http_ = std::move(tls);
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *http_;
    const int threads = config.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // A slow or silent client is dropped after the read time-out instead of holding a thread.
    s.set_read_timeout(config.readTimeoutSeconds, 0);
    s.set_write_timeout(config.readTimeoutSeconds, 0);
    // Each open connection holds a request thread, so an idle browser must let go soon.
    s.set_keep_alive_timeout(2);
    // Headers and body leave in separate writes; without this the body waits for a delayed ACK.
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(100);
    // A recording is the largest body; the service applies each path's own limit.
    s.set_payload_max_length(std::max(protocol::formlimit::body, maxRecordingBytes));
    s.set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        socket_ = sock;
    });
    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        // The library's limit is the largest route's; each route has its own.
        if (req.body.size() > service_.bodyLimit(req.method, req.path)) {
            res.status = 413;
            res.set_content("request body too long\n", "text/plain");
            return;
        }
        WebRequest q;
        q.method = req.method;
        q.path = req.path;
        if (std::size_t mark = req.target.find('?'); mark != std::string::npos)
            q.query = parseUrlEncoded(std::string_view(req.target).substr(mark + 1));
        q.body = req.body;
        q.cookieHeader = req.get_header_value("Cookie");
        q.clientAddress = req.remote_addr;
        q.origin = req.get_header_value("Origin");
        q.host = req.get_header_value("Host");
        q.acceptLanguage = req.get_header_value("Accept-Language");
        WebResponse r = service_.handle(q);
        res.status = r.status;
        for (auto& [name, value] : r.headers) res.set_header(name, value);
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_content(r.body, r.contentType.c_str());
    };
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Delete(".*", handler);
    s.Patch(".*", handler);
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("internal error\n", "text/plain");
    });
    // Method, path without its query, status, milliseconds: nothing a query or body carries.
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        double ms = 0;
        if (requestStart != std::chrono::steady_clock::time_point{})
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
                     .count();
        requestStart = {};
        char line[320];
        std::snprintf(line, sizeof line, "%s %s %d %.1fms", loggable(req.method).c_str(),
                      loggable(req.path).c_str(), res.status, ms);
        log_(line);
    });
}

HttpFrontend::~HttpFrontend() = default;

bool HttpFrontend::bind() {
    if (config_.port == 0) {
        port_ = http_->bind_to_any_port(config_.listen);
        if (port_ <= 0) return false;
    } else {
        if (!http_->bind_to_port(config_.listen, config_.port)) return false;
        port_ = config_.port;
    }
    // The library listens with a tiny backlog; many clients connecting at once need a longer one.
    if (socket_ >= 0) ::listen(socket_, 1024);
    return true;
}

void HttpFrontend::run() { http_->listen_after_bind(); }

void HttpFrontend::stop() { http_->stop(); }

}  // namespace server
