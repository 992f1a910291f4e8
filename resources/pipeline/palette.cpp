// Palette source files: ramps of colours filled in order from index 0, 253 kept transparent.
#include "palette.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "canvas.h"
#include "keyword_lines.h"

namespace resgen {
namespace {

// Builds the 256-entry table from ramp lines and answers lookups by ramp name, by neighbouring
// shade and by colour. parse lays each ramp into consecutive entries and records its first index
// and length in ramps_; operator() and shift rely on that block being unbroken, and shift also on
// ramps not overlapping. A colour stop is six hex digits, such as ff8000 for 255, 128, 0.
std::optional<Rgb> hexColour(const std::string& s) {
    if (s.size() != 6) return std::nullopt;
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (*end != 0) return std::nullopt;
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
               static_cast<std::uint8_t>(v)};
}

}  // namespace

std::optional<Palette> Palette::parse(std::string_view text, std::string& error) {
    Palette p;
    for (auto& c : p.colours_) c = Rgb{0, 0, 0};
    p.colours_[transparentIndex] = Rgb{255, 0, 255};
    int next = 0;
    KeywordLines lines(text, error);
    while (lines.next()) {
        std::istringstream& words = lines.words();
        const std::string& kind = lines.key();
        if (kind != "ramp") return lines.fail("expected 'ramp', found '" + kind + "'");
        std::string name;
        int count = 0;
        if (!(words >> name >> count) || count < 1) return lines.fail("expected 'ramp NAME COUNT STOPS...'");
        std::vector<Rgb> stops;
        std::string hex;
        while (words >> hex) {
            auto c = hexColour(hex);
            if (!c) return lines.fail("bad colour '" + hex + "'");
            stops.push_back(*c);
        }
        if (stops.empty()) return lines.fail("ramp '" + name + "' has no colours");
        if (p.ramps_.count(name)) return lines.fail("ramp '" + name + "' defined twice");
        // A ramp must not straddle the transparent entry, so it moves past it as a whole: with
        // next at 252, two shades would need 252 and 253 and go to 254 and 255 instead. The
        // skipped entry 252 stays black.
        if (next <= transparentIndex && next + count > transparentIndex) next = transparentIndex + 1;
        if (next + count > 256) return lines.fail("more than 255 colours");
        p.ramps_[name] = Ramp{next, count};
        for (int i = 0; i < count; ++i) {
            float t = count == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1);
            float pos = t * static_cast<float>(stops.size() - 1);
            // k is the stop on the left. With 5 shades over 3 stops, shade 3 has pos 1.5 and mixes
            // stops 1 and 2 half and half. The last shade has pos 2, so k is held at 1 and f
            // becomes 1, which gives the last stop without reading past the end.
            std::size_t k = std::min(static_cast<std::size_t>(pos), stops.size() > 1 ? stops.size() - 2 : 0);
            float f = stops.size() > 1 ? pos - static_cast<float>(k) : 0.0f;
            const Rgb& a = stops[k];
            const Rgb& b = stops.size() > 1 ? stops[k + 1] : stops[k];
            auto mix = [f](std::uint8_t u, std::uint8_t v) {
                // v - u is an int and may be negative; adding 0.5 rounds to the nearest value.
                return static_cast<std::uint8_t>(u + (v - u) * f + 0.5f);
            };
            p.colours_[static_cast<std::size_t>(next + i)] = Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
        }
        next += count;
    }
    return p;
}

std::uint8_t Palette::operator()(const std::string& ramp, int shade) const {
    auto it = ramps_.find(ramp);
    if (it == ramps_.end()) {
        std::fprintf(stderr, "kes-resgen: the art asks for unknown ramp '%s'\n", ramp.c_str());
        std::abort();
    }
    int s = std::max(0, std::min(shade, it->second.count - 1));
    return static_cast<std::uint8_t>(it->second.first + s);
}

int Palette::shades(const std::string& ramp) const {
    auto it = ramps_.find(ramp);
    // Zero for an unknown name, where operator() would abort.
    return it == ramps_.end() ? 0 : it->second.count;
}

std::vector<std::uint8_t> Palette::ramp(const std::string& name, int from, int to) const {
    int n = shades(name);
    // With the default range an unknown name therefore gives an empty list. An end beyond the ramp
    // repeats its last shade.
    if (to < 0) to = n - 1;
    std::vector<std::uint8_t> out;
    for (int i = from; i <= to; ++i) out.push_back((*this)(name, i));
    return out;
}

std::uint8_t Palette::shift(std::uint8_t index, int k) const {
    for (const auto& [name, r] : ramps_)
        if (index >= r.first && index < r.first + r.count) {
            // In a ramp of 8 that starts at 16, index 22 shifted by 2 stops at 23.
            int s = std::max(0, std::min(index - r.first + k, r.count - 1));
            return static_cast<std::uint8_t>(r.first + s);
        }
    // In no ramp, like the transparent entry, so there is no neighbour to move to.
    return index;
}

std::uint8_t Palette::nearest(Rgb c) const {
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < 256; ++i) {
        if (i == transparentIndex) continue;
        const Rgb& o = colours_[static_cast<std::size_t>(i)];
        long dr = c.r - o.r, dg = c.g - o.g, db = c.b - o.b;
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // A tie keeps the lower index.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace resgen
