// Palettes: the default ramp, gradients and the colour tables of palette bitmaps.
#include "scene/palette.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace scene {

namespace {

std::uint32_t readLE(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    for (std::size_t i = size; i-- > 0;) v = v << 8 | b[at + i];
    return v;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint8_t buffer[4096];
    std::size_t n;
    // Palette bitmaps are tiny; a cap keeps a wrong file name from reading a huge file.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && out.size() < (1u << 24))
        out.insert(out.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok && !out.empty();
}

}  // namespace

Palette::Palette() { setGradient(0, 236, 255, 255, 255, 0, 0, 0); }

void Palette::setGradient(int first, int count, std::uint8_t red0, std::uint8_t green0, std::uint8_t blue0,
                          std::uint8_t red1, std::uint8_t green1, std::uint8_t blue1) {
    std::int64_t n = std::llabs(static_cast<std::int64_t>(count));
    if (n > 256) n = 256;
    if (n == 0) return;
    const float fn = static_cast<float>(n);
    const float stepR = (static_cast<float>(red1) - static_cast<float>(red0)) / fn;
    const float stepG = (static_cast<float>(green1) - static_cast<float>(green0)) / fn;
    const float stepB = (static_cast<float>(blue1) - static_cast<float>(blue0)) / fn;
    for (int i = 0; i < n; ++i) {
        const std::int64_t entry = static_cast<std::int64_t>(first) + i;
        if (entry < 0 || entry > 255) continue;
        const float fi = static_cast<float>(i);
        Colour& c = colours_[static_cast<std::size_t>(entry)];
        c.r = static_cast<std::uint8_t>(red0 + static_cast<int>(std::trunc(fi * stepR)));
        c.g = static_cast<std::uint8_t>(green0 + static_cast<int>(std::trunc(fi * stepG)));
        c.b = static_cast<std::uint8_t>(blue0 + static_cast<int>(std::trunc(fi * stepB)));
    }
    ++version_;
}

bool Palette::loadFromBitmap(const platform::ResourceSource& resources, int bitmapId) {
    auto found = resources.find(platform::ResourceType::Bitmap, bitmapId);
    return found && loadFromBitmap(*found);
}

bool Palette::loadFromBitmap(const platform::ResourceSource& resources, std::string_view name) {
    auto found = resources.find(platform::ResourceType::Bitmap, name);
    if (found && loadFromBitmap(*found)) return true;
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    std::vector<std::uint8_t> bytes;
    return readFile(std::string(name), bytes) && loadFromBitmap(std::span<const std::uint8_t>(bytes));
}

bool Palette::loadFromBitmap(std::span<const std::uint8_t> bmp) {
    // A bitmap resource starts with its info header; a .bmp file has a 14-byte file header first.
    std::size_t base = 0;
    if (bmp.size() >= 14 && bmp[0] == 'B' && bmp[1] == 'M') base = 14;
    if (bmp.size() < base + 12) return false;
    const std::uint32_t headerSize = readLE(bmp, base, 4);
    bool core = false;
    std::uint32_t bitCount = 0, compression = 0, used = 0;
    if (headerSize == 12) {
        core = true;
        bitCount = readLE(bmp, base + 10, 2);
    } else if (headerSize >= 40 && headerSize <= bmp.size() - base) {
        bitCount = readLE(bmp, base + 14, 2);
        compression = readLE(bmp, base + 16, 4);
        used = readLE(bmp, base + 32, 4);
    } else {
        return false;
    }
    // Only paletted bitmaps carry a colour table that describes their pixels.
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return false;
    const std::uint32_t maxEntries = 1u << bitCount;
    std::uint32_t entries = (used == 0 || used > maxEntries) ? maxEntries : used;
    std::size_t table = base + headerSize;
    // BI_BITFIELDS with the short header puts three masks before the table.
    if (!core && headerSize == 40 && compression == 3) table += 12;
    const std::size_t entrySize = core ? 3 : 4;
    if (table >= bmp.size()) return false;
    // A table cut short is a damaged file: keep the colours rather than take half of it.
    if ((bmp.size() - table) / entrySize < entries) return false;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = table + i * entrySize;
        colours_[i] = Colour{bmp[at + 2], bmp[at + 1], bmp[at]};
    }
    ++version_;
    return true;
}

}  // namespace scene
