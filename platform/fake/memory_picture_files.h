// Screenshots kept in memory: the folder a test names and every picture written, as written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture_files.h"

namespace platform::fake {

// Copies each picture into the `written` list, in order of writing, so a test can inspect it after
// the caller's pixels are gone. While `fail` is set, a write returns an error text and leaves the
// list as it was.
class MemoryPictureFiles : public PictureFiles {
public:
    struct Picture {
        std::string path;
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;  // width x height, without gaps
        std::array<std::uint32_t, 256> colours{};
    };

    std::string picturesFolder() override { return folder; }
    bool writeIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                         int pitch, const std::array<std::uint32_t, 256>& colours,
                         std::string& error) override {
        if (fail) {
            error = "disk full";
            return false;
        }
        Picture p{path, width, height, {}, colours};
        // Rows start `pitch` bytes apart but only `width` bytes of each are kept: with width 3 and
        // pitch 4, bytes 0-2 and 4-6 are copied.
        for (int y = 0; y < height; ++y)
            p.pixels.insert(p.pixels.end(), pixels + static_cast<std::ptrdiff_t>(y) * pitch,
                            pixels + static_cast<std::ptrdiff_t>(y) * pitch + width);
        written.push_back(std::move(p));
        return true;
    }

    std::string folder = "/pictures";
    bool fail = false;
    std::vector<Picture> written;
};

}  // namespace platform::fake
