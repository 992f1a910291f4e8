// The trusted-proxy rule for client addresses and schemes.
#include "server/http_client_address.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

namespace server {

namespace ip = boost::asio::ip;

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Puts both families into one 128-bit form, so one byte-wise comparison serves for ranges and
// peers alike, and an IPv4 peer that a dual-stack socket reports as mapped still matches an IPv4
// range.
ip::address_v6 asV6(const ip::address& a) {
    return a.is_v4() ? ip::make_address_v6(ip::v4_mapped, a.to_v4()) : a.to_v6();
}

std::optional<ip::address> parsed(std::string_view text) {
    boost::system::error_code ec;
    ip::address a = ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    return a;
}

}  // namespace

// Undoes the mapping for text, so one IPv4 client gets the same string whether it arrives as plain
// IPv4 or as mapped IPv6; limits keyed on the string then count it once.
std::string addressText(const ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, a.to_v6()).to_string();
    return a.to_string();
}

TrustedProxies::TrustedProxies(std::string_view list) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view item = trimmed(list.substr(0, comma));
        // The rest is cut off before the item is looked at, so the `continue` below, taken for an
        // empty item as in "a,,b", still moves the loop on.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (item.empty()) continue;
        std::string_view addressPart = item.substr(0, item.find('/'));
        std::optional<ip::address> a = parsed(addressPart);
        if (!a)
            throw std::invalid_argument("not an address in --trusted-proxies: '" + std::string(item) + "'");
        Range r{asV6(*a), 128};
        const unsigned most = a->is_v4() ? 32 : 128;
        unsigned bits = most;
        if (std::size_t slash = item.find('/'); slash != std::string_view::npos) {
            std::string_view b = item.substr(slash + 1);
            auto [end, ec] = std::from_chars(b.data(), b.data() + b.size(), bits);
            // Parsing must use up the whole text: "8x" stops early, "-1" is no unsigned number,
            // and 33 is too long for an IPv4 address.
            if (b.empty() || ec != std::errc() || end != b.data() + b.size() || bits > most)
                throw std::invalid_argument("bad prefix length in --trusted-proxies: '" + std::string(item) +
                                            "'");
        }
        // The mapped form puts 96 fixed bits before the IPv4 ones, so an IPv4 /12 is kept as 108.
        r.bits = bits + (a->is_v4() ? 96 : 0);
        ranges_.push_back(r);
    }
}

// Compares the leading bits of the peer with each range, a byte at a time; a range of 0 bits skips
// the loop and matches every peer.
bool TrustedProxies::trusts(const ip::address& peer) const {
    const ip::address_v6::bytes_type p = asV6(peer).to_bytes();
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& r) {
        const ip::address_v6::bytes_type b = r.base.to_bytes();
        unsigned left = r.bits;
        for (std::size_t i = 0; i < p.size() && left > 0; ++i) {
            const unsigned take = std::min(left, 8u);
            // The low byte keeps the top `take` bits: 8 gives 0xFF, 4 gives 0xF0. For 108 bits, 13
            // bytes are compared whole and the next under 0xF0.
            const auto mask = static_cast<unsigned char>(0xFF00u >> take);
            if ((p[i] & mask) != (b[i] & mask)) return false;
            left -= take;
        }
        return true;
    });
}

ClientOrigin TrustedProxies::origin(const ip::address& peer, bool tls, std::string_view forwardedFor,
                                    std::string_view forwardedProto) const {
    ClientOrigin o{addressText(peer), tls};
    if (!trusts(peer)) return o;
    std::string_view proto = trimmed(forwardedProto.substr(0, forwardedProto.find(',')));
    // Without a forwarded scheme the socket's own `tls` stands; any value other than "https", in
    // whatever case, counts as not https.
    if (!proto.empty())
        o.https = proto.size() == 5 && std::equal(proto.begin(), proto.end(), "https",
                                                  [](char a, char b) { return (a | 0x20) == b; });
    // Right to left: each trusted hop names the one before it, the first untrusted is the client.
    while (!forwardedFor.empty()) {
        std::size_t comma = forwardedFor.rfind(',');
        std::string_view item =
            trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
        forwardedFor = comma == std::string_view::npos ? std::string_view{} : forwardedFor.substr(0, comma);
        if (item.empty()) continue;
        std::optional<ip::address> a = parsed(item);
        if (!a) break;
        o.address = addressText(*a);
        // With "client, proxy" forwarded and the proxy trusted, the first pass sets the proxy and
        // the second the client, where the walk stops. If every hop is trusted, the left-most one
        // stays.
        if (!trusts(*a)) break;
    }
    return o;
}

}  // namespace server
