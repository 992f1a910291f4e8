// kes-tool score-form: the body a score registration would post, built by the game's own code,
// and the reading of such a body back into its fields (for score-server operators).
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "build_config.h"
#include "commands.h"
#include "platform/fake/scripted_http_client.h"
#include "protocol/score_form_reader.h"
#include "score_tool_options.h"

namespace kestool {

namespace {

int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: kes-tool score-form [OPTIONS]\n"
                 "       kes-tool score-form --decode BODY|-\n\n"
                 "Prints the form a score registration would post, with this machine's identity\n"
                 "and fingerprint and the build's scramble key. --decode prints the fields of a\n"
                 "posted body (or of standard input for -) unscrambled, one a line.\n\n%s",
                 scoreOptionsUsage);
    return 1;
}

int decode(std::string body) {
    if (body == "-") body.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    protocol::FormFields read = protocol::readFormFields(body, buildconfig::scrambleKey);
    if (!read.ok()) {
        std::fprintf(stderr, "kes-tool score-form: %s\n", read.error.c_str());
        return 1;
    }
    for (const auto& f : read.fields) std::printf("%s=%s\n", f.name.c_str(), f.value.c_str());
    return 0;
}

}  // namespace

int runScoreForm(Args args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--decode") {
        if (args.size() != 2) return usage();
        return decode(std::string(args[1]));
    }
    ScoreToolOptions o;
    if (!parseScoreToolOptions("score-form", args, false, o)) return usage();

    // The same identity the game uses on this machine (created now if the game never ran).
    platform::fake::ScriptedHttpClient unused;
    ToolRegistration tool(o, unused, "");
    tool.identity.ensure();
    std::printf("%s\n", tool.registration.form(o.record).c_str());
    return 0;
}

}  // namespace kestool
