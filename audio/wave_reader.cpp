// The RIFF WAVE reader.
#include "audio/wave_reader.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

// Finds the format and the samples of a WAVE resource without copying the samples. The numbers are
// put together byte by byte, low byte first, so neither alignment nor the machine's byte order
// matters. The reader walks the chunks, bounded by the smaller of the stated and the real size,
// until it has both parts.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::optional<WaveSound> readWave(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size counts from byte 8; a size larger than the resource is bounded by the resource.
    std::uint64_t end = std::min<std::uint64_t>(8ull + le32(bytes.data() + 4), bytes.size());

    std::optional<platform::WaveFormat> format;
    std::optional<std::span<const std::uint8_t>> samples;
    std::uint64_t pos = 12;
    // Eight bytes must remain for a chunk's tag and size; the two wanted chunks may come in either
    // order.
    while (!(format && samples) && pos + 8 <= end) {
        const std::uint8_t* header = bytes.data() + pos;
        // Held in 64 bits so that adding a size near the 32-bit limit cannot wrap past the bounds
        // check.
        std::uint64_t size = le32(header + 4);
        std::uint64_t body = pos + 8;
        if (body + size > end) return std::nullopt;
        const std::uint8_t* data = bytes.data() + body;
        if (!format && std::memcmp(header, "fmt ", 4) == 0) {
            if (size < 14) return std::nullopt;
            platform::WaveFormat f;
            f.formatTag = le16(data);
            f.channels = le16(data + 2);
            f.samplesPerSecond = le32(data + 4);
            f.averageBytesPerSecond = le32(data + 8);
            f.blockAlign = le16(data + 12);
            // A 14-byte format lacks the sample width, so it is derived: block align 4 with 2
            // channels gives 16 bits.
            if (size >= 16)
                f.bitsPerSample = le16(data + 14);
            else if (f.channels != 0)
                f.bitsPerSample = static_cast<std::uint16_t>(f.blockAlign * 8 / f.channels);
            format = f;
        } else if (!samples && std::memcmp(header, "data", 4) == 0) {
            samples = bytes.subspan(static_cast<std::size_t>(body), static_cast<std::size_t>(size));
        }
        // An odd size is followed by a pad byte: a 5-byte body moves on by 6.
        pos = body + size + (size & 1);
    }
    if (!format || !samples) return std::nullopt;
    return WaveSound{*format, *samples};
}

}  // namespace audio
