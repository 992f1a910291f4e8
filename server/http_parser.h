// One request read under the front end's limits: Beast's HTTP/1 parser, fed by the connection,
// keeping only what the service reads.
#pragma once

#include <boost/beast/http/basic_parser.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace server {

struct HttpLimits {
    std::size_t headerBytes = 16384;  // request line and fields together
    std::size_t headerFields = 100;
    std::size_t formBody = 16384;  // any body that is not application/octet-stream
};

// What the parser failed on, as the answer it earns.
enum class ParseRefusal { none, headerTooLarge, bodyTooLarge, malformed };

class RequestParser : public boost::beast::http::basic_parser<true> {
public:
    // `routeLimit` gives the body limit of a method and path; a body that is not
    // application/octet-stream is held to `limits.formBody` as well.
    using RouteLimit = std::function<std::size_t(std::string_view method, std::string_view path)>;

    RequestParser(const HttpLimits& limits, const RouteLimit& routeLimit);

    // Feeds what has arrived; returns the bytes taken. `refusal` is set once the request cannot be
    // read, and is none while more is needed or when done (is_done()).
    std::size_t feed(const char* data, std::size_t size, ParseRefusal& refusal);

    const std::string& method() const { return method_; }
    const std::string& target() const { return target_; }
    std::string takeBody() { return std::move(body_); }
    const std::string& cookie() const { return cookie_; }
    const std::string& forwardedFor() const { return forwardedFor_; }
    const std::string& forwardedProto() const { return forwardedProto_; }
    const std::string& originHeader() const { return origin_; }
    const std::string& host() const { return host_; }
    bool expectsContinue() const { return expectContinue_; }
    bool head() const { return method_ == "HEAD"; }

private:
    void on_request_impl(boost::beast::http::verb, boost::beast::string_view method,
                         boost::beast::string_view target, int version,
                         boost::beast::error_code& ec) override;
    void on_response_impl(int, boost::beast::string_view, int, boost::beast::error_code&) override {}
    void on_field_impl(boost::beast::http::field name, boost::beast::string_view nameText,
                       boost::beast::string_view value, boost::beast::error_code& ec) override;
    void on_header_impl(boost::beast::error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                           boost::beast::error_code& ec) override;
    std::size_t on_body_impl(boost::beast::string_view data, boost::beast::error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t, boost::beast::string_view, boost::beast::error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view data,
                                   boost::beast::error_code& ec) override;
    void on_finish_impl(boost::beast::error_code&) override {}
    void setBodyLimit(std::size_t limit);
    void keep(boost::beast::string_view data);

    const HttpLimits& limits_;
    const RouteLimit& routeLimit_;
    std::size_t routeBody_ = 0;
    std::size_t bodyLimit_ = 0;
    std::size_t fields_ = 0;
    bool tooManyFields_ = false;
    bool expectContinue_ = false;
    std::string method_, target_, body_, cookie_, forwardedFor_, forwardedProto_, origin_, host_;
};

}  // namespace server
