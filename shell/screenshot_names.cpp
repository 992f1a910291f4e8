// Screenshot file names.
#include "shell/screenshot_names.h"

#include <chrono>
#include <filesystem>

namespace shell {

std::tm localNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string screenshotPath(std::string folder, const std::string& programName, const std::tm& when,
                           bool wholeWindow) {
    if (folder.empty()) folder = ".";
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    const std::string base = folder + "/" + programName + "-" + stamp + (wholeWindow ? "-window" : "");
    std::string path = base + ".png";
    std::error_code ec;
    // The plain name counts as the first shot, so numbering starts at 2: a taken base.png gives
    // base-2.png. The loop ends at the first free name. An error while looking goes to ec instead
    // of being thrown, and counts as a free name.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 100; ++n)
        path = base + "-" + std::to_string(n) + ".png";
    return path;
}

}  // namespace shell
