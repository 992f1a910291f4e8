// A small HTTP server on 127.0.0.1 for the transport tests: answers each request with the next
// scripted response and records what it received.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace onlinetest {

class LoopbackServer {
public:
    struct Response {
        int status = 200;
        std::string body = "0";
        int stallMs = 0;  // wait this long before answering (for the receive time-out)
        // When set, the answer goes out one byte at a time with this pause between bytes: the
        // body only (headers at once), or everything from the status line on.
        int byteIntervalMs = 0;
        bool trickleHeaders = false;
    };
    struct Request {
        std::string method;
        std::string path;
        std::string headers;  // the raw header lines
        std::string body;
    };

    // Listens on 127.0.0.1 at a free port; serves until destroyed.
    LoopbackServer();
    ~LoopbackServer();

    std::uint16_t port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    void queue(Response response);
    std::vector<Request> requests() const;
    int connections() const { return connections_.load(); }
    // How many responses have been sent whole (a stalling one counts once it has gone out).
    int answered() const { return answered_.load(); }

    // The value of header `name` (case-insensitive) in a recorded request; empty when absent.
    static std::string header(const Request& request, const std::string& name);

    // A port on 127.0.0.1 whose listening socket has a full backlog, so a new connection is
    // never completed (the kernel drops its SYN): for the connect time-out. Closed when destroyed.
    class FullBacklog {
    public:
        FullBacklog();
        ~FullBacklog();
        FullBacklog(const FullBacklog&) = delete;
        FullBacklog& operator=(const FullBacklog&) = delete;
        std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
        bool full() const { return full_; }

    private:
        int listener_ = -1;
        std::vector<int> fillers_;
        std::uint16_t port_ = 0;
        bool full_ = false;
    };

private:
    void serve();
    void handle(int client);
    void pause(int ms) const;

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> answered_{0};
    mutable std::mutex mutex_;
    std::deque<Response> responses_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace onlinetest
