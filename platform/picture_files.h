// The player's screenshots: the folder they go to and the PNG files they are written as.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// Main thread only.
class PictureFiles {
public:
    virtual ~PictureFiles() = default;

    // The folder for the player's pictures: the desktop's pictures folder when it names one that
    // exists, else the home folder; empty when neither is known.
    virtual std::string picturesFolder() = 0;

    // Writes `height` rows of `width` palette indices, rows `pitch` bytes apart, as an indexed PNG
    // with these colours (0xFFRRGGBB per index). The file appears whole or not at all. False,
    // with the reason in `error`, on failure.
    virtual bool writeIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                                 int pitch, const std::array<std::uint32_t, 256>& colours,
                                 std::string& error) = 0;
};

}  // namespace platform
