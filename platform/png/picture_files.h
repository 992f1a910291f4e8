// Screenshots on the desktop: the XDG pictures folder and indexed PNGs through libpng.
#pragma once

#include <functional>
#include <string>

#include "platform/picture_files.h"

namespace platform::png {

class PictureFiles : public platform::PictureFiles {
public:
    // `askDesktop` gives the desktop's pictures folder (empty when it has none); the default runs
    // `xdg-user-dir PICTURES`. Asked once, at the first screenshot.
    explicit PictureFiles(std::function<std::string()> askDesktop = {});

    std::string picturesFolder() override;
    bool writeIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                         int pitch, const std::array<std::uint32_t, 256>& colours,
                         std::string& error) override;

    // What `xdg-user-dir PICTURES` prints, without its line end; empty when it cannot run.
    static std::string askXdgUserDir();

private:
    std::function<std::string()> askDesktop_;
    std::string folder_;
    bool asked_ = false;
};

}  // namespace platform::png
