// Reading a request: what Beast's parser reports, kept within the limits.
#include "server/http_parser.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

namespace server {

namespace http = boost::beast::http;

namespace {

// Compares without regard to ASCII case: the bit 0x20 turns 'A' (0x41) into 'a' (0x61), while '-'
// and '/' have it set already and stay as they are.
bool sameText(std::string_view a, std::string_view b) {
    // Equal lengths are what keeps b[i] within range in the loop.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

// Joins a repeated field into one list in order of arrival: X-Forwarded-For sent as "a" and then
// "b" becomes "a, b".
void append(std::string& to, std::string_view value) {
    if (!to.empty()) to += ", ";
    to.append(value.data(), value.size());
}

}  // namespace

// Both arguments are kept as references and read during parsing, so they must outlive the parser.
// A lambda passed directly as the route limit would become a temporary std::function and leave a
// dangling reference.
RequestParser::RequestParser(const HttpLimits& limits, const RouteLimit& routeLimit)
    : limits_(limits), routeLimit_(routeLimit) {
    header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    // Lets one put() go on from the header into the body; without it the parser would stop after
    // each piece.
    eager(true);
}

void RequestParser::on_request_impl(http::verb, boost::beast::string_view method,
                                    boost::beast::string_view target, int, boost::beast::error_code&) {
    method_.assign(method.data(), method.size());
    target_.assign(target.data(), target.size());
    std::string_view path(target_);
    path = path.substr(0, path.find('?'));
    // Kept as the route's full allowance, so that on_field_impl can go back to it after the lower
    // form limit has been set.
    routeBody_ = routeLimit_(method_, path);
    // Content-Length is checked against this before the fields are handed on; a raw body's
    // Content-Type raises it again below.
    setBodyLimit(std::min(routeBody_, limits_.formBody));
}

// Beast enforces the limit; the copy is there for keep(), which sizes its buffer by it.
void RequestParser::setBodyLimit(std::size_t limit) {
    bodyLimit_ = limit;
    body_limit(limit);
}

// With a limit of 16384, a full buffer of 10000 bytes and 1000 more arriving, 11000 are needed and
// doubling would give 20000; the limit cuts the reservation to 16384.
void RequestParser::keep(boost::beast::string_view data) {
    // Grown by doubling but never past the limit: a body at its limit holds no more than it.
    if (body_.size() + data.size() > body_.capacity())
        body_.reserve(std::min(std::max(body_.capacity() * 2, body_.size() + data.size()),
                               std::max(bodyLimit_, body_.size() + data.size())));
    body_.append(data.data(), data.size());
}

void RequestParser::on_field_impl(http::field name, boost::beast::string_view nameText,
                                  boost::beast::string_view value, boost::beast::error_code& ec) {
    // With the default of 100, the hundredth field still passes and the next one fails. Beast's
    // own header error is reused, so feed() reports it like a header with too many bytes.
    if (++fields_ > limits_.headerFields) {
        tooManyFields_ = true;
        ec = http::error::header_limit;
        return;
    }
    const std::string_view v(value.data(), value.size());
    switch (name) {
    case http::field::cookie: append(cookie_, v); break;
    case http::field::content_type: {
        // Parameters are cut off before comparing: "text/plain; charset=utf-8" leaves
        // "text/plain".
        std::string_view type = v.substr(0, v.find(';'));
        while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
        // For a route allowing 100000 bytes, an octet-stream may use them all and a form 16384;
        // for a route allowing 1000, both stop at 1000.
        setBodyLimit(sameText(type, "application/octet-stream") ? routeBody_
                                                                : std::min(routeBody_, limits_.formBody));
        break;
    }
    case http::field::expect: expectContinue_ = sameText(v, "100-continue"); break;
    // The first of each, as a browser sends one.
    case http::field::origin:
        if (origin_.empty()) origin_ = v;
        break;
    case http::field::host:
        if (host_.empty()) host_ = v;
        break;
    default: {
        const std::string_view n(nameText.data(), nameText.size());
        if (sameText(n, "X-Forwarded-For"))
            append(forwardedFor_, v);
        else if (sameText(n, "X-Forwarded-Proto") && forwardedProto_.empty())
            forwardedProto_ = v;
    }
    }
}

// A chunked body has no length and reserves nothing here; keep() makes the room as data comes.
void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>& length,
                                      boost::beast::error_code&) {
    // The limit has been checked against the length already; a client that only announces a
    // long body gets no more room than it sends.
    if (length) body_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, 64 * 1024)));
}

std::size_t RequestParser::on_body_impl(boost::beast::string_view data, boost::beast::error_code&) {
    keep(data);
    return data.size();
}

std::size_t RequestParser::on_chunk_body_impl(std::uint64_t, boost::beast::string_view data,
                                              boost::beast::error_code&) {
    keep(data);
    return data.size();
}

// The count returned can be less than the size given: an unfinished header line is left untaken
// and must be offered again with more data behind it, and bytes after a finished request belong to
// the next one.
std::size_t RequestParser::feed(const char* data, std::size_t size, ParseRefusal& refusal) {
    refusal = ParseRefusal::none;
    std::size_t taken = 0;
    while (!is_done() && taken < size) {
        boost::beast::error_code ec;
        const std::size_t n = put(boost::asio::const_buffer(data + taken, size - taken), ec);
        taken += n;
        // Not a failure: the refusal stays none and the caller reads on.
        if (ec == http::error::need_more) break;
        if (ec == http::error::header_limit) {
            refusal = ParseRefusal::headerTooLarge;
            break;
        }
        if (ec == http::error::body_limit) {
            refusal = ParseRefusal::bodyTooLarge;
            break;
        }
        if (ec) {
            refusal = ParseRefusal::malformed;
            break;
        }
        // No progress and no error would otherwise repeat the same call forever.
        if (n == 0) break;
    }
    return taken;
}

}  // namespace server
