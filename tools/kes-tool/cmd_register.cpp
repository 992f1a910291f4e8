// kes-tool register: a score registration posted by the game's own code, through the real
// internet library, to the configured score server.
#include <cstdio>
#include <string>

#include "build_config.h"
#include "commands.h"
#include "online/endpoints.h"
#include "online/http_transport.h"
#include "online/machine_identity.h"
#include "online/score_registration.h"
#include "platform/curl/curl_http_client.h"
#include "platform/posix/file_store.h"
#include "platform/posix/posix_system_info.h"
#include "score_tool_options.h"

namespace kestool {

namespace {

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
                 "                      libcurl-gnutls.so.4)\n",
                 scoreOptionsUsage);
    return 1;
}

}  // namespace

int runRegister(Args args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    ScoreToolOptions o;
    if (!parseScoreToolOptions("register", args, true, o)) return usage();
    if (o.record.userName.empty() || o.record.password.empty()) {
        std::fprintf(stderr, "kes-tool register: --user and --password are needed, as in the game\n");
        return 1;
    }
    std::string host = o.host.empty() ? online::Endpoints::configured().scoreHost : o.host;

    platform::posix::FileStore store(platform::posix::FileStore::defaultRoot());
    ToolSystemInfo system(o.program);
    platform::curl::CurlOptions curl;
    curl.caFile = online::configuredCaFile();
    if (!o.curlLibrary.empty()) curl.libraries = {o.curlLibrary};
    platform::curl::CurlHttpClient http(curl);
    online::HttpTransport transport(http, host);
    online::MachineIdentity identity(store, system);
    online::ScoreRegistration registration(transport, identity, system, buildconfig::scrambleKey);
    registration.setFixedSpeed(o.speed);

    online::RegistrationRecord& r = o.record;
    registration.registerScore(r);
    std::printf("result code: %d\nversion: %d\nmessage: %s\n", r.resultCode, r.version, r.message.c_str());
    // The one-time code the game would open the user's page with; only the caller sees it.
    if (!r.loginCode.empty()) std::printf("login code: %s\n", r.loginCode.c_str());
    return r.resultCode == online::resultcode::recorded || r.resultCode == online::resultcode::recordedToo
               ? 0
               : 2;
}

}  // namespace kestool
