/*
 * Reduces a client's address to a text key and a count of failures to a wait in milliseconds. An
 * address with a colon is parsed into eight groups, and the first four are spelled out again at
 * fixed width, so different spellings of one network give the same key. Neither function keeps
 * state: the count comes from the caller.
 */
#include "server/core/limits.h"

#include <algorithm>
#include <array>
#include <optional>

#include "protocol/hex_text.h"

namespace server {

namespace {

constexpr std::int64_t freeFailures = 3;
constexpr Millis longestWait = 60 * 60 * 1000;

// The eight 16-bit groups of an IPv6 address in text (RFC 4291, section 2.2); nullopt when it is
// not one. A trailing dotted IPv4 part fills the last two groups.
std::optional<std::array<std::uint32_t, 8>> ipv6Groups(std::string_view text, std::string& dotted) {
    // Groups before "::" collect in head and later ones in tail, because the tail's place is known
    // only once all groups are counted.
    std::array<std::uint32_t, 8> head{}, tail{};
    std::size_t heads = 0, tails = 0;
    bool gap = false;
    std::size_t i = 0;
    if (text.starts_with("::")) {
        gap = true;
        i = 2;
    }
    while (i < text.size()) {
        std::size_t end = text.find(':', i);
        std::string_view part =
            text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (part.find('.') != std::string_view::npos && end == std::string_view::npos) {
            dotted = std::string(part);
            break;
        }
        if (part.empty() || part.size() > 4) return std::nullopt;
        std::uint32_t v = 0;
        for (char c : part) {
            const int d = protocol::hexDigitValue(c);
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        if (heads + tails == 8) return std::nullopt;  // a ninth group
        (gap ? tail[tails++] : head[heads++]) = v;
        if (end == std::string_view::npos) break;
        i = end + 1;
        if (i < text.size() && text[i] == ':') {
            if (gap) return std::nullopt;
            gap = true;
            ++i;
        }
    }
    const std::size_t taken = heads + tails + (dotted.empty() ? 0 : 2);
    // "::" stands for at least one group of zeros.
    if (gap ? taken >= 8 : taken != 8) return std::nullopt;
    std::array<std::uint32_t, 8> groups{};
    std::copy_n(head.begin(), heads, groups.begin());
    // Right-aligns the tail: "2001:db8::1" has heads 2 and taken 3, so the 1 lands in group 7 and
    // groups 2 to 6 stay zero. After a dotted part the last two groups stay zero too; its text is
    // handed back in `dotted`.
    std::copy_n(tail.begin(), tails, groups.end() - static_cast<std::ptrdiff_t>(taken - heads));
    return groups;
}

std::string hex4(std::uint32_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(v >> shift) & 0xF]);
    return out;
}

}  // namespace

std::string networkOf(std::string_view address) {
    if (address.find(':') == std::string_view::npos) return std::string(address);
    std::string_view bare = address.substr(0, address.find('%'));  // a zone names a link, not a party
    std::string dotted;
    const auto groups = ipv6Groups(bare, dotted);
    if (!groups) return std::string(address);
    const bool mapped =
        !dotted.empty() &&
        std::all_of(groups->begin(), groups->begin() + 5, [](std::uint32_t g) { return g == 0; }) &&
        (*groups)[5] == 0xFFFF;
    if (mapped) return dotted;
    std::string net;
    // "2001:db8::1" becomes "2001:0db8:0000:0000::/64".
    for (std::size_t g = 0; g < 4; ++g) net += hex4((*groups)[g]) + ":";
    return net + ":/64";
}

Millis failureWait(std::int64_t failures) {
    if (failures < freeFailures) return 0;
    // Three failures wait 1 s, four 2 s, fourteen 2048 s; fifteen would give 4096 s and are cut to
    // 3600 s. The limit of 12 keeps the shift from overflowing on large counts.
    const std::int64_t doublings = std::min<std::int64_t>(failures - freeFailures, 12);
    return std::min<Millis>(Millis{1000} << doublings, longestWait);
}

}  // namespace server
