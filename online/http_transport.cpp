// The score server's transport over platform::HttpClient.
#include "online/http_transport.h"

#include "online/endpoints.h"

namespace online {

// Keeps the host as plain text and parses it only in openConnection, so a host that cannot be used
// shows up as a failed registration in the record, not here. A registration runs openConnection,
// then post, then closeConnection, and each step that fails leaves its reason in the record.
HttpTransport::HttpTransport(platform::HttpClient& client, std::string scoreHost)
    : client_(client), scoreHost_(std::move(scoreHost)) {}

bool HttpTransport::openConnection(RegistrationRecord& record) {
    platform::HttpLoadStatus status = client_.load();
    if (!status.ok) {
        // An empty function name means the library itself was not found; otherwise the library is
        // there but lacks that function.
        record.resultCode = resultcode::libraryMissing;
        record.message = status.function.empty()
                             ? "Kunde inte hitta " + status.library
                             : "Kunde inte hitta funktionen " + status.function + " i " + status.library;
        return false;
    }
    if (!client_.openSession(userAgent)) {
        recordLastError(record);
        return false;
    }
    std::optional<HostPort> host = parseHost(scoreHost_);
    if (!host) {
        // The session is already open here, so it is closed before the failure is returned; the
        // caller has no connection to close.
        client_.close();
        record.resultCode = resultcode::transportBase + 3;  // the library's "malformed URL"
        record.message = "invalid score server host";
        return false;
    }
    if (!client_.connect(host->name, host->port, host->tls)) {
        // The error is read before close(), while it still belongs to the failed connect.
        recordLastError(record);
        client_.close();
        return false;
    }
    return true;
}

std::optional<std::string> HttpTransport::post(RegistrationRecord& record, std::string_view path,
                                               std::string_view header, std::string_view body) {
    std::optional<std::string> reply = client_.post(path, header, body, maxReply);
    if (!reply) {
        recordLastError(record);
        return std::nullopt;
    }
    // Holds the limit of 16383 bytes here too, whatever length the client hands back.
    if (reply->size() > maxReply) reply->resize(maxReply);
    return reply;
}

void HttpTransport::closeConnection() { client_.close(); }

void HttpTransport::recordLastError(RegistrationRecord& record) {
    platform::HttpError error = client_.lastError();
    // A failure must never read as an answer of the server (or as the missing library).
    bool looksLikeAnswer =
        error.code >= resultcode::libraryMissing && error.code <= resultcode::wrongPassword;
    // A client error numbered 2, for example, lies within -1 to 3 and is recorded as
    // transportBase; its text is still kept as the message.
    record.resultCode = looksLikeAnswer ? resultcode::transportBase : error.code;
    record.message = error.text.substr(0, errorTextLimit);
}

std::optional<std::string> HttpTransport::canonicalizeUrl(std::string_view url) {
    // Needs the library but no session, so it loads the library itself and works without
    // openConnection.
    if (!client_.load().ok) return std::nullopt;
    return client_.canonicalizeUrl(url);
}

}  // namespace online
