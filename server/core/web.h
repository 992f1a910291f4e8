// A request and its answer as the service sees them, free of any HTTP library's types.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

using Params = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query
    Params query;        // decoded
    std::string body;
    std::string cookieHeader;
    std::string clientAddress;
    std::string origin;          // the Origin header: empty when absent
    std::string host;            // the Host header
    std::string acceptLanguage;  // the Accept-Language header
};

struct WebResponse {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    Params headers;  // Location, Set-Cookie, ...
};

// The first value of `name`, or empty.
std::string param(const Params& params, std::string_view name);
bool hasParam(const Params& params, std::string_view name);
// An application/x-www-form-urlencoded text ("a=1&b=x%20y") as decoded pairs.
Params parseUrlEncoded(std::string_view text);
// The value of cookie `name` in a Cookie header, or empty.
std::string cookieValue(std::string_view header, std::string_view name);
// Text for an HTML page: & < > " ' escaped.
std::string escapeHtml(std::string_view text);

}  // namespace server
