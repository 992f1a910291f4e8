// Deterministic damage for parser tests: truncations, bit flips, byte changes, inserted and deleted
// bytes, and length fields set to huge values, all drawn from a seeded generator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kestest {

using Bytes = std::vector<std::uint8_t>;

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}

    // One damaged copy of `good`: one to four damages of random kinds. `fields` are offsets of
    // length or count fields in `good`, which get huge values more often than other places.
    Bytes damage(const Bytes& good, const std::vector<std::size_t>& fields = {}) {
        Bytes bad = good;
        for (int n = 1 + static_cast<int>(below(4)); n > 0; --n) damageOnce(bad, fields);
        return bad;
    }

    std::string damage(const std::string& good) {
        Bytes bytes(good.begin(), good.end());
        Bytes bad = damage(bytes);
        return std::string(bad.begin(), bad.end());
    }

    std::size_t below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

private:
    void damageOnce(Bytes& b, const std::vector<std::size_t>& fields) {
        switch (below(7)) {
        case 0:  // one bit
            if (!b.empty()) b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1:  // one byte
            if (!b.empty()) b[below(b.size())] = static_cast<std::uint8_t>(rng_());
            break;
        case 2:  // inserted bytes
            for (std::size_t n = 1 + below(8), at = below(b.size() + 1); n > 0; --n)
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng_()));
            break;
        case 3: {  // deleted bytes
            if (b.empty()) break;
            std::size_t at = below(b.size());
            std::size_t n = std::min<std::size_t>(1 + below(8), b.size() - at);
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                    b.begin() + static_cast<std::ptrdiff_t>(at + n));
            break;
        }
        case 4:  // cut short
            b.resize(below(b.size() + 1));
            break;
        default: {  // a huge or extreme value in a 16- or 32-bit field, either byte order
            static constexpr std::uint32_t values[] = {
                0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x0000FFFFu, 0xFFFF0000u, 0x00010000u, 0};
            const std::uint32_t v = values[below(std::size(values))];
            const std::size_t width = below(2) ? 4 : 2;
            if (b.size() < width) break;
            std::size_t at = !fields.empty() && below(2) ? fields[below(fields.size())] : below(b.size());
            if (at > b.size() - width) at = b.size() - width;
            const bool big = below(2) != 0;
            for (std::size_t i = 0; i < width; ++i) {
                const std::size_t shift = 8 * (big ? width - 1 - i : i);
                b[at + i] = static_cast<std::uint8_t>(v >> shift);
            }
            break;
        }
        }
    }

    std::mt19937 rng_;
};

// Lengths to cut `good` at: every length when it is small, else every length of the first and
// last `edge` bytes and `spread` lengths evenly between.
inline std::vector<std::size_t> cutLengths(std::size_t size, std::size_t edge = 512,
                                           std::size_t spread = 256) {
    std::vector<std::size_t> out;
    if (size <= 2 * edge + spread) {
        for (std::size_t n = 0; n < size; ++n) out.push_back(n);
        return out;
    }
    for (std::size_t n = 0; n < edge; ++n) out.push_back(n);
    for (std::size_t i = 0; i < spread; ++i) out.push_back(edge + (size - 2 * edge) * i / spread);
    for (std::size_t n = size - edge; n < size; ++n) out.push_back(n);
    return out;
}

}  // namespace kestest
