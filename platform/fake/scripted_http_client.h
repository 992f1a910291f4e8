// An HttpClient that answers from a script and records what was sent: no sockets, no library.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform::fake {

class ScriptedHttpClient : public HttpClient {
public:
    // One scripted outcome of a post: a reply, or a failure with its error.
    struct Outcome {
        bool ok = true;
        std::string reply;
        HttpError error;
    };
    struct Post {
        std::string host;
        std::uint16_t port = 0;
        bool tls = false;
        std::string userAgent;
        std::string path;
        std::string header;
        std::string body;
        std::size_t maxReply = 0;
    };

    // What load() reports; ok by default.
    HttpLoadStatus loadStatus{true, "fake-http", ""};
    // When false, openSession fails with `sessionError`.
    bool sessionOk = true;
    HttpError sessionError{12007, "name not resolved"};

    // Outcomes for the next posts, in order; once used up every post answers "0".
    void queue(Outcome outcome) { outcomes_.push_back(std::move(outcome)); }
    void queueReply(std::string reply) { queue({true, std::move(reply), {}}); }
    void queueFailure(std::int32_t code, std::string text) { queue({false, {}, {code, std::move(text)}}); }

    const std::vector<Post>& posts() const { return posts_; }
    int loadCalls() const { return loadCalls_; }
    int sessionsOpened() const { return sessionsOpened_; }
    bool open() const { return open_; }

    HttpLoadStatus load() override;
    bool openSession(std::string_view userAgent) override;
    bool connect(std::string_view host, std::uint16_t port, bool tls) override;
    std::optional<std::string> post(std::string_view path, std::string_view header, std::string_view body,
                                    std::size_t maxReply) override;
    void close() override;
    void abort() override { aborted_ = true; }
    bool aborted() const { return aborted_; }
    HttpError lastError() const override { return lastError_; }
    // Escapes blanks as %20 and bytes outside printable ASCII as %XX, like the real library.
    std::optional<std::string> canonicalizeUrl(std::string_view url) override;

private:
    std::deque<Outcome> outcomes_;
    std::vector<Post> posts_;
    HttpError lastError_;
    std::string userAgent_;
    std::string host_;
    std::uint16_t port_ = 0;
    bool tls_ = false;
    int loadCalls_ = 0;
    int sessionsOpened_ = 0;
    bool open_ = false;
    std::atomic<bool> aborted_{false};
};

}  // namespace platform::fake
