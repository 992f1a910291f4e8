// 256 colours, from the default ramp, a gradient, or the colour table of a 1 x 1 8-bit bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {
class ResourceSource;
}

namespace scene {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Colour&) const = default;
};

// No OS handle: a presenter turns the colours into what it needs and compares version() to tell
// whether they changed since it last looked. Main thread only.
class Palette {
public:
    // The default ramp: setGradient(0, 236, white, black); entries 236 to 255 black.
    Palette();
    virtual ~Palette() = default;

    // Entries first ... first + |count| - 1 (|count| at most 256) run from c0 towards c1 with a
    // per-channel float step (c1 - c0) / n, truncated. Entries outside 0 ... 255 are skipped.
    void setGradient(int first, int count, std::uint8_t red0, std::uint8_t green0, std::uint8_t blue0,
                     std::uint8_t red1, std::uint8_t green1, std::uint8_t blue1);

    // Replaces the colours with the colour table of a bitmap: the BITMAP resource of this id; by
    // name, that resource or else the file of that name; or the
    // bytes of a BMP (with or without its 14-byte file header). Returns whether the colours were
    // replaced; a missing bitmap, or one without a colour table, leaves them unchanged. A table
    // shorter than 256 entries replaces only its own entries.
    bool loadFromBitmap(const platform::ResourceSource& resources, int bitmapId);
    bool loadFromBitmap(const platform::ResourceSource& resources, std::string_view name);
    bool loadFromBitmap(std::span<const std::uint8_t> bmp);

    const Colour& operator[](int index) const { return colours_[static_cast<std::uint8_t>(index)]; }
    const std::array<Colour, 256>& colours() const { return colours_; }

    // Increases whenever the colours change.
    std::uint32_t version() const { return version_; }

private:
    std::array<Colour, 256> colours_{};
    std::uint32_t version_ = 0;
};

}  // namespace scene
