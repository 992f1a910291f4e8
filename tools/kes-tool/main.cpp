// kes-tool: one entry point, one subcommand per concern.
#include <clocale>
#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

struct Command {
    std::string_view name;
    int (*run)(kestool::Args);
    std::string_view summary;
};

const Command commands[] = {
    {"rle", kestool::runRle, "info|decode|encode run-length image resources"},
    {"resources", kestool::runResources, "list|extract|sheet the resources linked into the game"},
    {"sim", kestool::runSim, "run the real game headless with a fake clock"},
    {"replay", kestool::runReplay, "play a recorded game again and print its score"},
    {"midi", kestool::runMidi, "info about a Standard MIDI File, from the game's reader"},
    {"score-form", kestool::runScoreForm, "print the form a score registration would post"},
    {"register", kestool::runRegister, "post a score registration to the score server"},
};

void usage(std::FILE* out) {
    std::fprintf(out, "usage: kes-tool COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : commands)
        std::fprintf(out, "  %-11.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.summary.size()), c.summary.data());
}

}  // namespace

int main(int argc, char** argv) {
    // Text arguments (a login) come in the locale's encoding; only character handling follows it.
    std::setlocale(LC_CTYPE, "");
    if (argc < 2) {
        usage(stderr);
        return 1;
    }
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        usage(stdout);
        return 0;
    }
    std::vector<std::string_view> args(argv + 2, argv + argc);
    // "--help" anywhere asks for the command's usage, so "rle info --help" is not taken as a file.
    for (auto a : args)
        if (a == "--help" || a == "-h") args = {"--help"};
    for (const auto& c : commands)
        if (c.name == name) return c.run(args);
    std::fprintf(stderr, "kes-tool: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 1;
}
