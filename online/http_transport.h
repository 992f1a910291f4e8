// The score server's transport: loads the internet library on first need, one connection per
// registration, one form POST with one bounded read, errors written into the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "online/registration_record.h"
#include "platform/http.h"

namespace online {

// Lives for the whole run (owned by OnlineServices). One thread at a time; every call blocks,
// except abort().
class HttpTransport {
public:
    static constexpr std::string_view userAgent = "SpelHttp";
    static constexpr std::string_view formHeader = "Content-Type: application/x-www-form-urlencoded";
    // A recording is raw bytes, read by the server under a limit of its own.
    static constexpr std::string_view recordingHeader = "Content-Type: application/octet-stream";
    static constexpr std::size_t maxReply = 16383;
    static constexpr std::size_t errorTextLimit = 127;

    // `scoreHost` is "[https://|http://]name[:port]" as parseHost reads it. The client is not
    // owned.
    HttpTransport(platform::HttpClient& client, std::string scoreHost);

    // Loads the library if needed and connects to the score server. On failure the record's
    // result code and message say why: -1 and "Kunde inte hitta ..." for a missing library or
    // function (nothing reaches the network then), else the client's last error.
    bool openConnection(RegistrationRecord& record);

    // POSTs `body` unchanged to `path` with the form header and returns at most maxReply bytes
    // of the answer; nullopt (and the error in the record) when any step failed. Only between
    // openConnection and closeConnection.
    std::optional<std::string> postForm(RegistrationRecord& record, std::string_view path,
                                        std::string_view body) {
        return post(record, path, formHeader, body);
    }
    // The same with `header` in place of the form header.
    std::optional<std::string> post(RegistrationRecord& record, std::string_view path,
                                    std::string_view header, std::string_view body);

    void closeConnection();

    // From any thread: makes the request under way fail soon (see platform::HttpClient::abort).
    void abort() { client_.abort(); }

    // The client's last error into the record: its number as the result code, at most the
    // first 127 characters of its text as the message. A number that would read as an answer of
    // the server (-1 to 3) becomes transportBase.
    void recordLastError(RegistrationRecord& record);

    // The URL with unsafe characters escaped; nullopt when the library cannot be loaded.
    std::optional<std::string> canonicalizeUrl(std::string_view url);

private:
    platform::HttpClient& client_;
    std::string scoreHost_;
};

}  // namespace online
