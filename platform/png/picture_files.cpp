// The pictures folder from xdg-user-dir (else $HOME) and the screenshot PNGs.
#include "platform/png/picture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/png/png_io.h"

namespace platform::png {

// Finds the folder for screenshots and writes indexed pixels out as PNG files. The folder comes
// from askDesktop_, or from HOME when that gives no usable directory, and the answer is kept in
// folder_ for later calls. Writing packs the rows, turns the colours into RGB triples and leaves
// the encoding to writeIndexed. An empty askDesktop is replaced by askXdgUserDir.
PictureFiles::PictureFiles(std::function<std::string()> askDesktop)
    : askDesktop_(askDesktop ? std::move(askDesktop) : std::function<std::string()>(askXdgUserDir)) {}

std::string PictureFiles::askXdgUserDir() {
    // A fixed command line without any outside input; stderr is dropped so a missing program
    // prints nothing of its own.
    FILE* pipe = ::popen("xdg-user-dir PICTURES 2>/dev/null", "r");
    if (!pipe) return {};
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string PictureFiles::picturesFolder() {
    if (asked_) return folder_;
    // Set before asking, so an empty result is remembered too and the command is not run again.
    asked_ = true;
    std::error_code ec;
    std::string desktop = askDesktop_();
    if (!desktop.empty() && desktop.front() == '/' && std::filesystem::is_directory(desktop, ec)) {
        folder_ = desktop;
        return folder_;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') folder_ = home;
    return folder_;
}

bool PictureFiles::writeIndexedPng(const std::string& path, int width, int height, const std::uint8_t* pixels,
                                   int pitch, const std::array<std::uint32_t, 256>& colours,
                                   std::string& error) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width) {
        error = "no picture";
        return false;
    }
    // writeIndexed wants exactly width * height bytes, so the padding between rows is dropped:
    // with width 3 and pitch 4, row 1 is read from offset 4 and lands at offset 3.
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch, width,
                    packed.begin() + static_cast<std::ptrdiff_t>(y) * width);
    std::vector<Rgb> palette(colours.size());
    // The casts keep the low byte after each shift: 0xFF102030 becomes r 0x10, g 0x20, b 0x30, and
    // the top byte is lost.
    for (std::size_t i = 0; i < colours.size(); ++i)
        palette[i] = {static_cast<std::uint8_t>(colours[i] >> 16), static_cast<std::uint8_t>(colours[i] >> 8),
                      static_cast<std::uint8_t>(colours[i])};
    return writeIndexed(path, width, height, packed, palette, error);
}

}  // namespace platform::png
