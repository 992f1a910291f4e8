// Tiny stand-ins for the game's pictures and palettes: flat colours that tell each picture apart.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fake/memory_resources.h"
#include "scene/rle_encoder.h"

namespace gametest {

struct Flat {
    int width, height;
    std::uint8_t value;
};

inline std::vector<std::uint8_t> encodeFlat(const std::vector<Flat>& images) {
    std::vector<std::vector<std::uint8_t>> pixels;
    std::vector<scene::rle::SourceImage> sources;
    for (const auto& f : images) pixels.emplace_back(static_cast<std::size_t>(f.width) * f.height, f.value);
    for (std::size_t i = 0; i < images.size(); ++i)
        sources.push_back({images[i].width, images[i].height, pixels[i]});
    return scene::rle::encode(sources).bytes;
}

// A 1 x 1, 8-bit bitmap (info header first, as a resource holds it) whose colour 0 is `red`.
inline std::vector<std::uint8_t> paletteBitmap(std::uint8_t red) {
    std::vector<std::uint8_t> bmp(40 + 256 * 4 + 4, 0);
    bmp[0] = 40;
    bmp[4] = 1;   // width
    bmp[8] = 1;   // height
    bmp[12] = 1;  // planes
    bmp[14] = 8;  // bits per pixel
    bmp[40 + 2] = red;
    return bmp;
}

// Picture values: dark house 10, lit house 20, bulb 30, panel 40, meter frame 50 (its left
// column only), meter filling 51, bar 60, hero 70 to 73, Fiddler 80 to 83, markers 90 to 92,
// digit d 100 + d, title 1 to 4, quiz 5 to 8 (its English twins 15, 16), tenants 110 to 112 (left column 200 to 202). Palettes: colour 0 is red 139,
// 140 or 141 after the bitmap's id.
inline void addCraftedArt(platform::fake::MemoryResources& r) {
    using platform::ResourceType;
    r.add(ResourceType::RcData, 563,
          encodeFlat({{332, 440, 10}, {332, 440, 20}, {14, 20, 30}, {197, 110, 40}}));
    r.add(ResourceType::RcData, 247,
          encodeFlat({{332, 440, 1}, {332, 440, 2}, {332, 440, 3}, {332, 440, 4}}));
    r.add(ResourceType::RcData, 248,
          encodeFlat({{332, 440, 5},
                      {332, 440, 6},
                      {332, 440, 7},
                      {332, 440, 8},
                      {752, 14, 120},
                      {332, 440, 15},
                      {332, 440, 16}}));
    r.add(ResourceType::RcData, 249, encodeFlat({{24, 30, 70}, {24, 30, 71}, {24, 30, 72}, {24, 30, 73}}));
    r.add(ResourceType::RcData, 385, encodeFlat({{31, 43, 80}, {31, 43, 81}, {31, 43, 82}, {31, 43, 83}}));
    r.add(ResourceType::RcData, 384, encodeFlat({{16, 19, 90}, {16, 19, 91}, {16, 19, 92}}));
    r.add(ResourceType::RcData, 383, encodeFlat({{97, 12, 60}}));
    r.add(ResourceType::RcData, 246, encodeFlat({{752, 14, 120}}));
    std::vector<Flat> digits;
    for (int d = 0; d < 10; ++d) digits.push_back({7, 10, static_cast<std::uint8_t>(100 + d)});
    r.add(ResourceType::RcData, 250, encodeFlat(digits));
    // Tenant image i is 110 + i with a left column of 200 + i, so mirrors can be told apart.
    std::vector<std::vector<std::uint8_t>> walk(3);
    std::vector<scene::rle::SourceImage> walkImages;
    for (int i = 0; i < 3; ++i) {
        walk[i].assign(22 * 43, static_cast<std::uint8_t>(110 + i));
        for (int y = 0; y < 43; ++y)
            walk[i][static_cast<std::size_t>(y) * 22] = static_cast<std::uint8_t>(200 + i);
        walkImages.push_back({22, 43, walk[i]});
    }
    for (int i = 0; i < 4; ++i) r.add(ResourceType::RcData, 378 + i, scene::rle::encode(walkImages).bytes);

    // The meter frame is transparent but for its left column.
    std::vector<std::uint8_t> frame(12 * 48, 253), filling(12 * 48, 51);
    for (int y = 0; y < 48; ++y) frame[static_cast<std::size_t>(y) * 12] = 50;
    const scene::rle::SourceImage meter[] = {{12, 48, frame}, {12, 48, filling}};
    r.add(ResourceType::RcData, 382, scene::rle::encode(meter).bytes);

    for (int id : {139, 140, 141})
        r.add(ResourceType::Bitmap, id, paletteBitmap(static_cast<std::uint8_t>(id)));
}

}  // namespace gametest
