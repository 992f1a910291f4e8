// kes-tool register: a score registration posted by the game's own code, through the real
// internet library, to the configured score server.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "commands.h"
#include "online/endpoints.h"
#include "platform/curl/curl_http_client.h"
#include "score_tool_options.h"

namespace kestool {

namespace {

// Posts one score form to the score server and prints the answer. runRegister parses the options,
// settles host and HTTP client, loads an optional recording into the record and hands that record
// to registerScore; the output and the exit status are then read from the same record. Bad
// options, missing credentials or an unreadable recording end with status 1 before registerScore
// runs.
int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: kes-tool register [OPTIONS]\n\n"
                 "Posts the score form (see score-form) to the score server and prints the result\n"
                 "code, the version number, the message and the login code when the server sent\n"
                 "one. Exit status 0 when the score was recorded (code 0 or 1), 2 for any other\n"
                 "outcome.\n\n%s"
                 "  --host [https://|http://]NAME[:PORT]\n"
                 "                      the score server (default: $KES_SCORE_HOST, else the build's);\n"
                 "                      https unless NAME is a loopback host. $KES_CA_FILE names the\n"
                 "                      authorities its certificate must chain to\n"
                 "  --curl-library SO   the internet library to load (default libcurl.so.4, then\n"
                 "                      libcurl-gnutls.so.4)\n"
                 "  --replay FILE       a game's recording (kes-tool sim --record), sent as the game\n"
                 "                      sends its own after a recorded answer with a login code\n",
                 scoreOptionsUsage);
    return 1;
}

}  // namespace

int runRegister(Args args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        // usage() returns 1 for either stream, so its result is dropped here and help that was
        // asked for ends with 0.
        usage(stdout);
        return 0;
    }
    ScoreToolOptions o;
    if (!parseScoreToolOptions("register", args, true, o)) return usage();
    if (o.record.userName.empty() || o.record.password.empty()) {
        std::fprintf(stderr, "kes-tool register: --user and --password are needed, as in the game\n");
        return 1;
    }
    // A host from the options wins; an empty one means the configured host is used.
    std::string host = o.host.empty() ? online::Endpoints::configured().scoreHost : o.host;

    platform::curl::CurlOptions curl;
    curl.caFile = online::configuredCaFile();
    // Replaces the whole list of candidates, so the named library is the only one left in it.
    if (!o.curlLibrary.empty()) curl.libraries = {o.curlLibrary};
    // Declared before the tool that is built with it, and so destroyed after it.
    platform::curl::CurlHttpClient http(curl);
    ToolRegistration tool(o, http, host);

    // A reference, not a copy: the recording goes in through r, and the answer is read back
    // through it.
    online::RegistrationRecord& r = o.record;
    if (!o.replayPath.empty()) {
        // Binary mode keeps the recording's bytes as they are, where text mode may translate line
        // ends.
        std::ifstream in(o.replayPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kes-tool register: cannot read the recording '%s'\n", o.replayPath.c_str());
            return 1;
        }
        r.replayFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    tool.registration.registerScore(r);
    std::printf("result code: %d\nversion: %d\nmessage: %s\n", r.resultCode, r.version, r.message.c_str());
    // The one-time code the game would open the user's page with; only the caller sees it.
    if (!r.loginCode.empty()) std::printf("login code: %s\n", r.loginCode.c_str());
    // The server's code is mapped, not passed on: 0 and 1 both give status 0, and a code of 5
    // gives 2. Status 1 stays reserved for runs that stopped before the registration.
    return r.resultCode == online::resultcode::recorded || r.resultCode == online::resultcode::recordedToo
               ? 0
               : 2;
}

}  // namespace kestool
