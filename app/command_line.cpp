// The option table and its parser.
#include "app/command_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace app {

namespace {

// Turns the program's arguments into the fields of CommandLine and builds the help text from the
// same table, so an option's spelling, argument and description stand in one place. The parser
// looks each argument up by name, settles where its value comes from, then switches on the Option
// to check and store it. The first bad argument ends the parse with a message, and fields stored
// before it stay set. A new option needs an enumerator, a table row and a case in the switch.
enum class Option { Help, Version, FullScreen, Windowed, Scale, Lang, NoSound, Soundfont };

struct OptionEntry {
    Option option;
    std::string_view name;
    std::string_view argument;  // empty: the option takes none
    std::string_view help;
};

constexpr OptionEntry options[] = {
    {Option::FullScreen, "--fullscreen", "", "start in full screen"},
    {Option::Windowed, "--windowed", "", "start in a window (the default)"},
    {Option::Scale, "--scale", "N", "enlarge the window N times, 1 to 4, for this run"},
    {Option::Lang, "--lang", "en|sv", "show the texts in English or Swedish for this run"},
    {Option::NoSound, "--nosound", "", "play no music and no sound effects"},
    {Option::Soundfont, "--soundfont", "FILE", "play the music with this General MIDI soundfont"},
    {Option::Help, "--help", "", "show this help and exit"},
    {Option::Version, "--version", "", "show the version and exit"},
};

const OptionEntry* find(std::string_view name) {
    // The short form has no row of its own, so the help text does not list it.
    if (name == "-h") name = "--help";
    for (const auto& entry : options)
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool inlineValue = false;
        // Split at the first '=' only: --soundfont=a=b gives the file a=b. Without the leading
        // dashes the argument stays whole.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionEntry* entry = find(arg);
        if (!entry) {
            error = "unknown option '" + std::string(argv[i]) + "'";
            return false;
        }
        // Tests the flag and not the value, so --help= is refused although nothing follows the
        // '='.
        if (entry->argument.empty() && inlineValue) {
            error = "option " + std::string(entry->name) + " takes no value";
            return false;
        }
        if (!entry->argument.empty() && !inlineValue) {
            if (i + 1 >= argc) {
                error = "option " + std::string(entry->name) + " needs " + std::string(entry->argument);
                return false;
            }
            // Taken whatever it looks like: --lang --help reports --help as a bad language. Moving
            // i on keeps the value from being read as an option.
            value = argv[++i];
        }
        switch (entry->option) {
        case Option::Help: out.help = true; break;
        case Option::Version: out.version = true; break;
        case Option::FullScreen: out.fullScreen = true; break;
        case Option::Windowed: out.fullScreen = false; break;
        case Option::NoSound: out.noSound = true; break;
        case Option::Scale:
            // The length test comes first, so the empty value of --scale= never reaches value[0],
            // and 10 is refused.
            if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
                error = "--scale takes 1, 2, 3 or 4, not '" + std::string(value) + "'";
                return false;
            }
            out.scale = value[0] - '0';
            break;
        case Option::Lang:
            if (value == "en")
                out.language = 1;
            else if (value == "sv")
                out.language = 0;
            else {
                error = "--lang takes en or sv, not '" + std::string(value) + "'";
                return false;
            }
            break;
        case Option::Soundfont:
            if (value.empty()) {
                error = "--soundfont needs a file";
                return false;
            }
            out.soundfont = std::string(value);
            break;
        }
    }
    return true;
}

std::string helpText(const std::string& program) {
    std::size_t width = 0;
    // The widest left column, with one space before an argument: --soundfont FILE gives 11 + 1 + 4
    // = 16, so --help is followed by 12 spaces.
    for (const auto& entry : options)
        width = std::max(width, entry.name.size() + (entry.argument.empty() ? 0 : entry.argument.size() + 1));
    std::string text = "Usage: " + program + " [OPTION]...\n";
    for (const auto& entry : options) {
        std::string left(entry.name);
        if (!entry.argument.empty()) left += " " + std::string(entry.argument);
        text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(entry.help) + "\n";
    }
    return text;
}

}  // namespace app
