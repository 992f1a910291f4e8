// The scripted HttpClient.
#include "platform/fake/scripted_http_client.h"

#include <cstdio>

namespace platform::fake {

// Plays the server's part from a queue of outcomes and keeps each post with the connection details
// in force at that moment. The usual order is openSession, connect, post, close. An abort sticks
// until the next session opens, and failures leave their reason in the last error.
HttpLoadStatus ScriptedHttpClient::load() {
    ++loadCalls_;
    return loadStatus;
}

bool ScriptedHttpClient::openSession(std::string_view userAgent) {
    if (!loadStatus.ok || !sessionOk) {
        lastError_ = sessionError;
        return false;
    }
    ++sessionsOpened_;
    aborted_ = false;
    userAgent_ = userAgent;
    open_ = true;
    return true;
}

bool ScriptedHttpClient::connect(std::string_view host, std::uint16_t port, bool tls) {
    if (!open_) return false;
    host_ = host;
    port_ = port;
    tls_ = tls;
    return true;
}

std::optional<std::string> ScriptedHttpClient::post(std::string_view path, std::string_view header,
                                                    std::string_view body, std::size_t maxReply) {
    // Recorded before the abort check, so aborted posts are listed too, but they use up no queued
    // outcome.
    posts_.push_back({host_, port_, tls_, userAgent_, std::string(path), std::string(header),
                      std::string(body), maxReply});
    if (aborted_) {
        lastError_ = {12042, "aborted"};
        return std::nullopt;
    }
    Outcome outcome;
    outcome.reply = "0";
    if (!outcomes_.empty()) {
        outcome = std::move(outcomes_.front());
        outcomes_.pop_front();
    }
    if (!outcome.ok) {
        lastError_ = outcome.error;
        return std::nullopt;
    }
    // A long reply is cut, not refused: "12345" with a limit of 3 gives "123".
    if (outcome.reply.size() > maxReply) outcome.reply.resize(maxReply);
    return outcome.reply;
}

void ScriptedHttpClient::close() { open_ = false; }

std::optional<std::string> ScriptedHttpClient::canonicalizeUrl(std::string_view url) {
    if (!loadStatus.ok) return std::nullopt;
    std::string out;
    // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits: "a
    // b" becomes "a%20b". A percent sign passes unchanged, so existing escapes are not escaped
    // twice.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F) {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", c);
            out += esc;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace platform::fake
