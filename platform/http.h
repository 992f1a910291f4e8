// The internet library seam: an HTTP client loaded on first need, shaped like the operations the
// score registration and the web links use (one root session, one connection, one POST with a
// single extra header and a single bounded read, the last error, URL canonicalisation), over
// plain HTTP or HTTPS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What loading the library found. `ok` only when the library and every function it needs were
// found; otherwise `function` names the function that was looked up and missing, or is empty when
// the library itself could not be loaded.
struct HttpLoadStatus {
    bool ok = false;
    std::string library;   // the name the library was (or would be) loaded under
    std::string function;  // the missing function; empty for a missing library
};

// The error of the last failed step: a number and a short text. Numbers the transport gives:
// 12000 + the library's own error number for a failed connection, send or read, and the HTTP
// status for an answer outside 200-299.
struct HttpError {
    std::int32_t code = 0;
    std::string text;
};

// One implementation per internet library; the online services own one for the whole run.
// Used by one thread at a time (a registration runs on a worker thread of its own); every call
// blocks until the library returns (or its time-outs expire), except abort().
class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Loads the library and looks up its functions, unless an earlier call found them all. A
    // failed load is repeated (and fails the same way) at the next call. Nothing touches the
    // network here.
    virtual HttpLoadStatus load() = 0;

    // Opens the root session that later connections belong to, with the given user agent.
    // Requires a successful load(). False with lastError() set when it cannot.
    virtual bool openSession(std::string_view userAgent) = 0;

    // Makes `host` (a name or address) and `port` the target of the following posts, over TLS
    // when `tls` is set, with the server's certificate verified against the configured
    // authorities and its name. Requires an open session. A library that connects lazily only
    // checks its arguments here; the real connection failure is then reported by post().
    virtual bool connect(std::string_view host, std::uint16_t port, bool tls) = 0;

    // Sends one POST of `body` (unchanged, no terminating zero) to `path` on the connected host,
    // with `header` as the one extra header line (given without a line end), and returns at most
    // `maxReply` bytes of the answer's body. Nullopt, with lastError() set, when sending or
    // receiving failed or the HTTP status was outside 200-299.
    virtual std::optional<std::string> post(std::string_view path, std::string_view header,
                                            std::string_view body, std::size_t maxReply) = 0;

    // Ends the connection and then the session; harmless when neither is open.
    virtual void close() = 0;

    // From any thread: the post under way, and every post until the next openSession, fails
    // soon with lastError() code 12000 + 42 (aborted). Harmless when nothing is under way.
    virtual void abort() = 0;

    // The error of the last failed call (code 0 and an empty text when none failed yet).
    virtual HttpError lastError() const = 0;

    // The URL with characters that may not stand in a URL escaped (blanks, control and non-ASCII
    // bytes); existing escapes are kept. Nullopt when the library is not loaded or the text is no
    // URL it can parse.
    virtual std::optional<std::string> canonicalizeUrl(std::string_view url) = 0;
};

}  // namespace platform
