// The answers' statuses by name; the HTTP adapter sends their numbers.
#pragma once

namespace server {

enum class Status {
    ok = 200,
    found = 302,     // the redirect service's targets
    seeOther = 303,  // after a log-in, a log-out, a login code
    badRequest = 400,
    forbidden = 403,
    notFound = 404,
    methodNotAllowed = 405,
    conflict = 409,
    payloadTooLarge = 413,
    tooManyRequests = 429,
    unavailable = 503,  // the database, the mail program or the replay workers
};

constexpr int httpStatus(Status status) { return static_cast<int>(status); }

}  // namespace server
