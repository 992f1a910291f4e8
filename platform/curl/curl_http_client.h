// platform::HttpClient over libcurl, loaded with dlopen on first need.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform::curl {

struct CurlOptions {
    CurlOptions() = default;
    // The libraries and the two limits of one step, as tests give them; the rest as the game's.
    CurlOptions(std::vector<std::string> libraryNames, std::uint32_t connectMs, std::uint32_t idleMs)
        : libraries(std::move(libraryNames)), connectTimeoutMs(connectMs), idleTimeoutMs(idleMs) {}

    // The names dlopen is given, in order, until one has every function: the OpenSSL build (the
    // header the client is built against), then the GnuTLS build, which has the same interface.
    // Tests pass missing names or another library.
    std::vector<std::string> libraries = {"libcurl.so.4", "libcurl-gnutls.so.4"};
    // 60 s to connect, 30 s without a byte moving either way once connected (headers and TLS
    // records count), and a limit for the whole exchange, so a server that trickles bytes cannot
    // hold a registration for ever.
    std::uint32_t connectTimeoutMs = 60000;
    std::uint32_t idleTimeoutMs = 30000;
    std::uint32_t overallTimeoutMs = 90000;
    // The authorities an https server's certificate must chain to (a PEM file), instead of the
    // system's store; empty for the system's.
    std::string caFile;
};

class CurlHttpClient : public platform::HttpClient {
public:
    explicit CurlHttpClient(CurlOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    platform::HttpLoadStatus load() override;
    bool openSession(std::string_view userAgent) override;
    bool connect(std::string_view host, std::uint16_t port, bool tls) override;
    std::optional<std::string> post(std::string_view path, std::string_view header, std::string_view body,
                                    std::size_t maxReply) override;
    void close() override;
    void abort() override;
    platform::HttpError lastError() const override;
    std::optional<std::string> canonicalizeUrl(std::string_view url) override;

    struct Api;

private:
    void fail(std::int32_t code, std::string text);

    CurlOptions options_;
    void* library_ = nullptr;  // kept open for the rest of the process once complete
    std::string libraryLoaded_;
    std::unique_ptr<Api> api_;
    void* easy_ = nullptr;
    std::string userAgent_;
    std::string host_;
    std::uint16_t port_ = 0;
    bool tls_ = false;
    platform::HttpError lastError_;
    std::atomic<bool> aborted_{false};
};

}  // namespace platform::curl
