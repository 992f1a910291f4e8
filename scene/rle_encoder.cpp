// Encoding 8-bit images as "vmq/rle" records that keep every property the game's readers assume.
#include "scene/rle_encoder.h"

#include <array>
#include <cstring>

#include "scene/rle.h"

namespace scene::rle {

namespace {

// Shorter stretches are cheaper (or no dearer) as literals; the game's pictures were made so.
constexpr std::size_t minRun = 4;
// The count of a run is stored in a single byte.
constexpr std::size_t maxRun = 255;

// High byte first, the order in which the reader takes the image count, width and height.
void putU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

// Works stretch by stretch of equal pixels. With marker 0, the pixels 5 5 5 5 5 9 become 0, then
// the run 0 5 5, then the literal 9. No pixels give the marker alone, which decode() still
// requires.
std::vector<std::uint8_t> encodeRuns(std::span<const std::uint8_t> pixels, std::uint8_t marker) {
    std::vector<std::uint8_t> out;
    out.reserve(pixels.size() / 2 + 16);
    out.push_back(marker);
    const std::size_t n = pixels.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t v = pixels[i];
        std::size_t len = 1;
        while (i + len < n && pixels[i + len] == v) ++len;
        std::size_t left = len;
        while (left > 0) {
            // A value equal to the marker can only be written as a run.
            if (left >= minRun || v == marker) {
                // The rest of a long stretch is judged anew: 258 equal pixels become a run of 255
                // and three literals, or a second run of 3 if the value is the marker.
                std::size_t k = left < maxRun ? left : maxRun;
                out.push_back(marker);
                out.push_back(v);
                out.push_back(static_cast<std::uint8_t>(k));
                left -= k;
            } else {
                out.insert(out.end(), left, v);
                left = 0;
            }
        }
        i += len;
    }
    return out;
}

// Writes the image count, then for each image the magic, width, height and run codes. One unusable
// image fails the whole call; an empty list gives just the two count bytes.
Encoded encode(std::span<const SourceImage> images) {
    Encoded result;
    auto fail = [&](std::string why) {
        // Drops the records already written, so an error never comes with partial output.
        result.bytes.clear();
        result.error = std::move(why);
        return result;
    };
    if (images.size() > 0xFFFF) return fail("more than 65535 images");
    std::vector<std::uint8_t>& out = result.bytes;
    putU16(out, static_cast<unsigned>(images.size()));
    for (std::size_t index = 0; index < images.size(); ++index) {
        const SourceImage& image = images[index];
        const std::string which = "image " + std::to_string(index) + ": ";
        if (image.width < 0 || image.height < 0 || image.width > 0xFFFF || image.height > 0xFFFF)
            return fail(which + "width and height must be 0 to 65535");
        const std::size_t count =
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
        // The same limit at which the reader reports TooLarge.
        if (count >= (std::size_t{1} << 31)) return fail(which + "too many pixels");
        if (image.pixels.size() != count) return fail(which + "pixel data does not match its size");
        std::array<bool, 256> used{};
        for (std::uint8_t p : image.pixels) used[p] = true;
        // Takes the lowest value that no pixel uses, so pixels 0, 1 and 3 give marker 2. Every
        // short stretch can then be written as literals.
        int marker = -1;
        for (std::size_t v = 0; v < used.size() && marker < 0; ++v)
            if (!used[v]) marker = static_cast<int>(v);
        if (marker < 0) return fail(which + "uses all 256 pixel values, no run marker is free");
        // sizeof counts the terminating zero, which the reader expects after the text.
        out.insert(out.end(), magic, magic + sizeof magic);
        putU16(out, static_cast<unsigned>(image.width));
        putU16(out, static_cast<unsigned>(image.height));
        std::vector<std::uint8_t> runs = encodeRuns(image.pixels, static_cast<std::uint8_t>(marker));
        out.insert(out.end(), runs.begin(), runs.end());
    }
    return result;
}

}  // namespace scene::rle
