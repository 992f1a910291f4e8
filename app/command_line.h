// The game's command line: every option with its help text in one table, parsed before any
// display is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct CommandLine {
    bool help = false;
    bool version = false;
    std::optional<bool> fullScreen;        // --fullscreen true, --windowed false
    int scale = 0;                         // --scale N, 1 to 4; 0 when not given
    std::optional<std::int32_t> language;  // --lang: the "language" setting's value
    bool noSound = false;
    std::string soundfont;  // --soundfont FILE; empty when not given
};

// The options in argv[1..argc-1]. False, with a one-line reason in `error`, for an unknown
// option, a missing or bad value.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

// The usage line, then one line per option: plain and stable, the manual page is made from it.
std::string helpText(const std::string& program);

}  // namespace app
