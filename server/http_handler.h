// A request read by a connection, through the service and back into the bytes of its answer;
// the headers every answer carries, and one log line per request.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "server/core/service.h"
#include "server/http_client_address.h"

namespace server {

struct ParsedRequest {
    std::string method, target, body, cookie, originHeader, host;
    ClientOrigin origin;
    bool keepAlive = true;
    std::chrono::steady_clock::time_point start;
};

// Seconds a client is told to wait when every password check is taken.
inline constexpr int busyRetrySeconds = 5;

class HttpHandler {
public:
    using LogLine = std::function<void(const std::string&)>;

    HttpHandler(ScoreService& service, LogLine log) : service_(service), log_(std::move(log)) {}

    // From any worker thread: the whole answer, as it goes on the wire.
    std::string answer(const ParsedRequest& request);

    // An answer the front end gives without the service (400, 408, 413, 431), closing the
    // connection. `method` and `target` are empty when the request line was never read.
    std::string refusal(int status, std::string_view method, std::string_view target,
                        const ClientOrigin& origin, std::chrono::steady_clock::time_point start);

private:
    std::string wire(const WebResponse& r, const ClientOrigin& origin, bool head, bool close);
    void logRequest(std::string_view method, std::string_view target, int status,
                    std::chrono::steady_clock::time_point start);

    ScoreService& service_;
    LogLine log_;
};

}  // namespace server
