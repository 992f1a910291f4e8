// Screenshot files: the PNG holds the frame's indices and the palette's colours as given, and the
// pictures folder falls back to the home folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/png/picture_files.h"
#include "platform/png/png_io.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    TempDir() {
        char name[] = "/tmp/kes-pictures-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string path;
};

}  // namespace

TEST(PictureFiles, TheIndexedPngReadsBackAsTheFrameThroughThePalette) {
    TempDir dir;
    // A frame with gaps between its rows, as the window's frame buffer may have.
    constexpr int width = 332, height = 440, pitch = 340;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(pitch) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame[static_cast<std::size_t>(y * pitch + x)] = static_cast<std::uint8_t>(x ^ (y * 5));
    std::array<std::uint32_t, 256> colours{};
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = 0xFF000000u | (i * 0x010305u & 0xFFFFFFu);

    platform::png::PictureFiles files([] { return std::string(); });
    std::string error;
    const std::string path = dir.path + "/shot.png";
    ASSERT_TRUE(files.writeIndexedPng(path, width, height, frame.data(), pitch, colours, error)) << error;

    auto picture = platform::png::read(path, error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->width, width);
    ASSERT_EQ(picture->height, height);
    ASSERT_EQ(picture->palette.size(), 256u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = picture->pixels[static_cast<std::size_t>(y * width + x)];
            ASSERT_EQ(index, frame[static_cast<std::size_t>(y * pitch + x)]) << x << "," << y;
            const auto& rgb = picture->palette[index];
            ASSERT_EQ(0xFF000000u | rgb.r << 16 | rgb.g << 8 | rgb.b, colours[index]);
        }

    // A folder that cannot be written leaves no file and says why.
    EXPECT_FALSE(files.writeIndexedPng(dir.path + "/missing/shot.png", width, height, frame.data(), pitch,
                                       colours, error));
    EXPECT_FALSE(error.empty());
}

TEST(PictureFiles, TheDesktopsFolderWhenItExistsElseHome) {
    TempDir dir;
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/player", 1);
    struct Case {
        std::string desktop, folder;
    } cases[] = {
        {dir.path, dir.path},
        {dir.path + "/Pictures", "/home/player"},  // named, but not there
        {"", "/home/player"},
        {"Pictures", "/home/player"},  // not an absolute path
    };
    for (const Case& c : cases) {
        int asked = 0;
        platform::png::PictureFiles files([&] {
            ++asked;
            return c.desktop;
        });
        EXPECT_EQ(files.picturesFolder(), c.folder) << c.desktop;
        EXPECT_EQ(files.picturesFolder(), c.folder);
        EXPECT_EQ(asked, 1) << "asked once";
    }
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}
