// The trusted-proxy rule: whose X-Forwarded-For and X-Forwarded-Proto are believed, and which of
// the forwarded addresses is the client.
#include <gtest/gtest.h>

#include "server/http_client_address.h"

using server::TrustedProxies;

namespace {

boost::asio::ip::address at(const char* text) { return boost::asio::ip::make_address(text); }

}  // namespace

TEST(TrustedProxies, TakeTheRightMostUntrustedForwardedAddressFromTrustedPeersOnly) {
    const TrustedProxies proxies("127.0.0.1, 10.0.0.0/8,fd00::/8");
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* proto;
        const char* client;
        bool https;
    };
    const Case cases[] = {
        // An untrusted peer's headers are not read at all.
        {"203.0.113.5", "198.51.100.1", "https", "203.0.113.5", false},
        {"127.0.0.2", "198.51.100.1", "https", "127.0.0.2", false},
        {"127.0.0.1", "198.51.100.1", "https", "198.51.100.1", true},
        {"127.0.0.1", "198.51.100.1", "http", "198.51.100.1", false},
        {"127.0.0.1", "198.51.100.1", "HTTPS", "198.51.100.1", true},
        // A client's own X-Forwarded-For is left of what the proxy appended.
        {"127.0.0.1", "6.6.6.6, 198.51.100.1", "", "198.51.100.1", false},
        // Proxies in a chain are skipped, right to left.
        {"10.1.2.3", "198.51.100.1, 10.9.9.9", "https", "198.51.100.1", true},
        {"::ffff:127.0.0.1", "2001:db8::7", "", "2001:db8::7", false},
        {"fd12::1", "198.51.100.1", "", "198.51.100.1", false},
        // No header, or nothing but proxies: the left-most address there is.
        {"127.0.0.1", "", "", "127.0.0.1", false},
        {"127.0.0.1", "10.0.0.1, 10.0.0.2", "", "10.0.0.1", false},
        // Text that is not an address ends the walk at the hop that wrote it.
        {"127.0.0.1", "198.51.100.1, <script>, 10.0.0.2", "", "10.0.0.2", false},
        {"127.0.0.1", "unknown", "", "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        server::ClientOrigin o = proxies.origin(at(c.peer), false, c.forwardedFor, c.proto);
        EXPECT_EQ(o.address, c.client) << c.peer << " / " << c.forwardedFor;
        EXPECT_EQ(o.https, c.https) << c.peer << " / " << c.proto;
    }
    EXPECT_TRUE(proxies.origin(at("203.0.113.5"), true, "", "http").https) << "TLS to the server itself";
    EXPECT_FALSE(TrustedProxies("").trusts(at("127.0.0.1")));
    EXPECT_TRUE(TrustedProxies("0.0.0.0/0").trusts(at("203.0.113.5")));
    EXPECT_FALSE(TrustedProxies("0.0.0.0/0").trusts(at("2001:db8::1"))) << "an IPv4 range holds no IPv6 peer";
    for (const char* bad : {"10.0.0.0/33", "::1/129", "10.0.0.0/", "10.0.0.0/x", "localhost", "10.0.0"})
        EXPECT_THROW(TrustedProxies{bad}, std::invalid_argument) << bad;
}
