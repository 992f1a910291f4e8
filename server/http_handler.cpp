// Turning a read request into the service's request, its answer into HTTP, and the log line.
#include "server/http_handler.h"

#include <boost/beast/http/status.hpp>
#include <cstdio>

#include "server/sodium_crypto.h"

namespace server {

namespace {

// A path as it may stand in a log line: no query, printable, bounded.
std::string loggable(std::string_view text) {
    // Without a query find gives npos, so the smaller value is 200; a shorter text is taken whole.
    // "/a?b=1" has its mark at 2 and leaves "/a".
    std::string out(text.substr(0, std::min<std::size_t>(text.find('?'), 200)));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    // A refusal may come before the request line was read; the dash keeps an empty method or
    // target visible as a word of its own in the log line.
    return out.empty() ? "-" : out;
}

// A carriage return or line feed inside a name or value would end the header line early and let
// the rest pass as further headers or as the body.
bool headerSafe(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

WebResponse plainAnswer(int status, std::string text) {
    WebResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
}

}  // namespace

std::string HttpHandler::answer(const ParsedRequest& q) {
    WebRequest w;
    w.method = q.method;
    std::string_view target(q.target);
    // With no mark this is npos, and substr then yields the whole target as the path while the
    // query stays empty.
    const std::size_t mark = target.find('?');
    w.path = std::string(target.substr(0, mark));
    if (mark != std::string_view::npos) w.query = parseUrlEncoded(target.substr(mark + 1));
    w.body = q.body;
    w.cookieHeader = q.cookie;
    w.clientAddress = q.origin.address;
    w.origin = q.originHeader;
    w.host = q.host;
    WebResponse r;
    try {
        // Exceptions from the service end here, so a failed request still gets a status, a log
        // line and a well-formed answer instead of unwinding into the worker thread.
        r = service_.handle(w);
    } catch (const HashingBusy&) {
        r = plainAnswer(503, "too many password checks at once, try again in a few seconds\n");
        r.headers.emplace_back("Retry-After", std::to_string(busyRetrySeconds));
    } catch (const std::exception&) {
        // The exception's text goes neither to the client nor into the log line, which shows just
        // the status 500.
        r = plainAnswer(500, "internal error\n");
    }
    // Logged before the bytes are built and sent, so the time runs from the request's start to the
    // service's answer and leaves out the sending.
    logRequest(q.method, q.target, r.status, q.start);
    return wire(r, q.origin, q.method == "HEAD", !q.keepAlive);
}

// A status other than 431, 413 or 408 gets the general text. The last argument to wire announces
// the close, because after a refused request the start of the next one on the connection is not
// known.
std::string HttpHandler::refusal(int status, std::string_view method, std::string_view target,
                                 const ClientOrigin& origin, std::chrono::steady_clock::time_point start) {
    const char* text = status == 431   ? "request header fields too large\n"
                       : status == 413 ? "request body too long\n"
                       : status == 408 ? "request not received in time\n"
                                       : "bad request\n";
    logRequest(method, target, status, start);
    return wire(plainAnswer(status, text), origin, method == "HEAD", true);
}

std::string HttpHandler::wire(const WebResponse& r, const ClientOrigin& origin, bool head, bool close) {
    std::string out;
    out.reserve(r.body.size() + 700);
    const auto reason =
        boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(r.status));
    out += "HTTP/1.1 " + std::to_string(r.status) + " " + std::string(reason.data(), reason.size()) + "\r\n";
    out += "Content-Type: " + r.contentType + "\r\n";
    // Counted from the body also for HEAD, where the body itself is left out below: the header
    // tells what a GET would have brought.
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const auto& [name, value] : r.headers) {
        // A header with a line break is dropped whole, not repaired; the rest of the answer still
        // goes out.
        if (!headerSafe(name) || !headerSafe(value)) continue;
        out += name + ": " + value;
        // The session cookie follows the scheme the player used, also behind a TLS proxy.
        if (origin.https && name == "Set-Cookie" && value.find("; Secure") == std::string::npos)
            out += "; Secure";
        out += "\r\n";
    }
    // The pages need no script, no frame and nothing from elsewhere; said here so that no proxy
    // has to.
    out +=
        "Content-Security-Policy: default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
        "frame-ancestors 'none'; base-uri 'none'\r\n"
        "X-Frame-Options: DENY\r\n"
        "X-Content-Type-Options: nosniff\r\n"
        "Referrer-Policy: no-referrer\r\n";
    // Browsers heed this header only over HTTPS. The age is in seconds: 365 days of 86400.
    if (origin.https) out += "Strict-Transport-Security: max-age=31536000\r\n";
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    if (!head) out += r.body;
    return out;
}

void HttpHandler::logRequest(std::string_view method, std::string_view target, int status,
                             std::chrono::steady_clock::time_point start) {
    // The steady clock never jumps when the system time is set, so a duration cannot come out
    // negative.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char line[320];
    std::snprintf(line, sizeof line, "%s %s %d %.1fms", loggable(method).c_str(), loggable(target).c_str(),
                  status, ms);
    log_(line);
}

}  // namespace server
