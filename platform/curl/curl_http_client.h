// platform::HttpClient over libcurl, loaded with dlopen on first need.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/http.h"

namespace curlplatform {

struct CurlOptions {
    // The name dlopen is given; tests pass a missing name or another library.
    std::string libraryName = "libcurl.so.4";
    // The defaults of the Windows internet library the game was made for: 60 s to connect and
    // 30 s without a received byte before a request counts as failed.
    std::uint32_t connectTimeoutMs = 60000;
    std::uint32_t receiveTimeoutMs = 30000;
};

class CurlHttpClient : public platform::HttpClient {
public:
    explicit CurlHttpClient(CurlOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    platform::HttpLoadStatus load() override;
    bool openSession(std::string_view userAgent) override;
    bool connect(std::string_view host, std::uint16_t port) override;
    std::optional<std::string> post(std::string_view path, std::string_view header,
                                    std::string_view body, std::size_t maxReply) override;
    void close() override;
    void abort() override;
    platform::HttpError lastError() const override;
    std::optional<std::string> canonicalizeUrl(std::string_view url) override;

    struct Api;

private:
    void fail(std::int32_t code, std::string text);

    CurlOptions options_;
    void* library_ = nullptr;  // kept open for the rest of the process once complete
    std::unique_ptr<Api> api_;
    void* easy_ = nullptr;
    std::string userAgent_;
    std::string host_;
    std::uint16_t port_ = 0;
    platform::HttpError lastError_;
    std::atomic<bool> aborted_{false};
};

}  // namespace curlplatform
