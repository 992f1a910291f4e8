// Who a request comes from: the socket's peer, or behind a trusted reverse proxy the address and
// scheme the proxy forwards.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct ClientOrigin {
    std::string address;  // as the service keys its limits on it
    bool https = false;
};

class TrustedProxies {
public:
    // "ADDRESS[/BITS],..." of IPv4 and IPv6 addresses; blanks around items are allowed, an empty
    // list trusts no peer. Throws std::invalid_argument naming the first bad item.
    explicit TrustedProxies(std::string_view list);

    bool trusts(const boost::asio::ip::address& peer) const;

    // From an untrusted peer: the peer and `tls`. From a trusted one: the right-most address of
    // `forwardedFor` (every X-Forwarded-For field, joined by commas) that is not itself a trusted
    // proxy, and the scheme of X-Forwarded-Proto; a malformed item ends the walk at the proxy
    // before it, so a forged text never becomes a client address.
    ClientOrigin origin(const boost::asio::ip::address& peer, bool tls, std::string_view forwardedFor,
                        std::string_view forwardedProto) const;

private:
    struct Range {
        boost::asio::ip::address_v6 base;  // IPv4 as mapped into IPv6
        unsigned bits = 128;
    };
    std::vector<Range> ranges_;
};

// The text form of `a`, IPv4-mapped IPv6 addresses as plain IPv4.
std::string addressText(const boost::asio::ip::address& a);

}  // namespace server
