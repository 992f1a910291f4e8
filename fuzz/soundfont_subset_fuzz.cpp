// SoundFont 2 files: cutting one down to a few presets stays inside its bytes, and what it makes
// is a file it can cut again that holds each of its samples as the original did. A reader of our
// own finds every sample of the cut in the original: the same name, rate, pitch and type, the
// same data from the first to the last frame its header names, and the same ends and loop
// points around it.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/sdl/soundfont_subset.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Sample {
    const std::uint8_t* header;
    std::uint32_t start, end, loopStart, loopEnd;
};

struct Samples {
    Bytes data;  // smpl
    std::vector<Sample> headers;
};

// The chunks of a RIFF list body, each as (id, body); nullopt when one runs past the end.
KES_FUZZ_UNCOVERED void chunks(Bytes body, auto each) {
    for (std::size_t at = 0; at + 8 <= body.size();) {
        const std::uint32_t size = le32(&body[at + 4]);
        if (size > body.size() - at - 8) return;
        each(std::string_view(reinterpret_cast<const char*>(&body[at]), 4), body.subspan(at + 8, size));
        at += 8 + size + (size & 1);
    }
}

// Only what the check needs, taken as the cut takes it: the RIFF's own length, the last smpl of
// the first sdta list and the first shdr of the first pdta list.
KES_FUZZ_UNCOVERED std::optional<Samples> samplesOf(Bytes sf2) {
    if (sf2.size() < 12 || le32(&sf2[4]) < 4) return std::nullopt;
    Samples out;
    bool haveSamples = false, haveHydra = false, haveHeaders = false;
    chunks(sf2.subspan(12, std::min<std::size_t>(le32(&sf2[4]), sf2.size() - 8) - 4),
           [&](std::string_view id, Bytes body) {
               if (id != "LIST" || body.size() < 4) return;
               const std::string_view list(reinterpret_cast<const char*>(body.data()), 4);
               if ((list == "sdta" && haveSamples) || (list == "pdta" && haveHydra)) return;
               haveSamples = haveSamples || list == "sdta";
               haveHydra = haveHydra || list == "pdta";
               chunks(body.subspan(4), [&](std::string_view part, Bytes b) {
                   if (list == "sdta" && part == "smpl") out.data = b;
                   if (list == "pdta" && part == "shdr" && !haveHeaders) {
                       haveHeaders = true;
                       for (std::size_t at = 0; at + 46 <= b.size(); at += 46)
                           out.headers.push_back({&b[at], le32(&b[at + 20]), le32(&b[at + 24]),
                                                  le32(&b[at + 28]), le32(&b[at + 32])});
                       if (!out.headers.empty()) out.headers.pop_back();  // the terminal record
                   }
               });
           });
    if (!haveHeaders) return std::nullopt;
    return out;
}

KES_FUZZ_UNCOVERED bool sameSample(const Samples& a, const Sample& x, const Samples& b, const Sample& y) {
    // Name, rate, pitch and correction; the type's link is renumbered.
    if (std::memcmp(x.header, y.header, 20) != 0 || std::memcmp(x.header + 36, y.header + 36, 6) != 0 ||
        std::memcmp(x.header + 44, y.header + 44, 2) != 0)
        return false;
    const std::int64_t xs = x.start, ys = y.start;
    if (x.end - xs != y.end - ys || x.loopStart - xs != y.loopStart - ys || x.loopEnd - xs != y.loopEnd - ys)
        return false;
    const std::uint32_t from = std::min(x.start, x.loopStart), to = std::max(x.end, x.loopEnd);
    const std::int64_t shift = ys - xs;
    if (std::int64_t{from} + shift < 0 || 2ull * to > a.data.size() ||
        2ull * static_cast<std::uint64_t>(std::int64_t{to} + shift) > b.data.size())
        return false;
    return std::equal(a.data.begin() + 2 * from, a.data.begin() + 2 * to,
                      b.data.begin() + 2 * (std::int64_t{from} + shift));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<platform::sdl::SoundfontPreset> keep{{0, 80}, {0, 89}, {128, 0}};
    auto cut = platform::sdl::subsetSoundfont({data, size}, keep);
    if (!cut) return 0;
    KES_FUZZ_CHECK(platform::sdl::subsetSoundfont(*cut, keep).has_value());
    const auto original = samplesOf({data, size}), kept = samplesOf(*cut);
    KES_FUZZ_CHECK(original && kept);
    for (const Sample& s : kept->headers)
        KES_FUZZ_CHECK(std::any_of(original->headers.begin(), original->headers.end(),
                                   [&](const Sample& o) { return sameSample(*kept, s, *original, o); }));
    return 0;
}
