// The server's configuration file and command line: any file and flags give settings or one line
// of why not; settings that were read keep the rules every setting has (TLS only with its key,
// cookies Secure under TLS), and written back, as flags in either form and as a file, read as the
// very same settings.
//
// The input: the configuration file up to the first NUL byte (none: no file), then the
// arguments, separated by NUL bytes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "protocol/hex_text.h"
#include "server/core/config.h"

namespace {

using server::ServerConfig;

// Gives the count/seconds form a rate flag takes: a count of 5 in a window of 60 seconds becomes
// "5/60".
std::string rate(const server::RateLimit& r) {
    return std::to_string(r.count) + "/" + std::to_string(r.windowSeconds);
}

// Every setting as NAME and VALUE, in the form the reader takes.
std::vector<std::pair<std::string, std::string>> settingsOf(const ServerConfig& c) {
    std::string key, builds;
    // Two hex digits a byte, high half first, with leading zeros kept: the bytes 1, 2 give "0102".
    for (std::uint8_t b : c.scrambleKey) {
        key += protocol::hexDigits[b >> 4];
        key += protocol::hexDigits[b & 15];
    }
    // The comma goes in front of every pair but the first, so the pairs (10, 20) and (30, 40) give
    // "10:20,30:40", and no builds give an empty value.
    for (const auto& [crc, length] : c.releasedBuilds)
        builds += (builds.empty() ? "" : ",") + std::to_string(crc) + ":" + std::to_string(length);
    return {
        {"listen", c.listen},
        {"port", std::to_string(c.port)},
        {"database", (c.postgres() ? "" : "sqlite:") + c.database},
        {"database-password-file", c.databasePasswordFile},
        {"sync", c.syncFull ? "full" : "normal"},
        {"scramble-key", key},
        {"game-version", std::to_string(c.gameVersion)},
        {"released-builds", builds},
        {"tls-cert", c.tlsCert},
        {"tls-key", c.tlsKey},
        {"secure-cookies", c.secureCookies ? "true" : "false"},
        {"ovista-url", c.ovistaUrl},
        {"kelvara-url", c.kelvaraUrl},
        {"public-url", c.publicUrl},
        {"sendmail", c.sendmail},
        {"mail-from", c.mailFrom},
        {"threads", std::to_string(c.threads)},
        {"read-timeout", std::to_string(c.readTimeoutSeconds)},
        {"replay-workers", std::to_string(c.replayWorkers)},
        {"replay-queue", std::to_string(c.replayQueue)},
        {"hash-ops", std::to_string(c.hashOps)},
        {"hash-memory", std::to_string(c.hashMemoryKiB)},
        {"limit-register-account", rate(c.registerPerAccount)},
        {"limit-register-address", rate(c.registerPerAddress)},
        {"limit-signup-address", rate(c.signupPerAddress)},
        {"limit-login-address", rate(c.loginPerAddress)},
        {"limit-send-computer", rate(c.sendPerComputer)},
        {"limit-send-address", rate(c.sendPerAddress)},
        {"limit-reset-account", rate(c.resetPerAccount)},
    };
}

// Serves both as the file written back and as the measure of equality: two configurations count as
// the same when these texts match.
std::string written(const ServerConfig& c) {
    std::string text;
    for (const auto& [name, value] : settingsOf(c)) text += name + " = " + value + "\n";
    return text;
}

// A file line keeps no blanks at the ends of its value, and holds no line end.
bool fitsAFile(const std::string& value) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return value.find('\n') == std::string::npos &&
           (value.empty() || (!blank(value.front()) && !blank(value.back())));
}

const std::string& scratchFile() {
    // Worked out once per process; the process id in the name keeps fuzzers running side by side
    // from overwriting each other's file.
    static const std::string path = [] {
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec)
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        return (base / ("kes-server-config-" + std::to_string(getpid()))).string();
    }();
    return path;
}

// Truncates, so nothing of a longer earlier text stays behind a shorter one.
void writeFile(const std::string& text) {
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out << text;
    KES_FUZZ_CHECK(out.good());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    const std::size_t nul = input.find('\0');
    if (nul != std::string::npos) {
        writeFile(input.substr(0, nul));
        args = {"--config", scratchFile()};
        // The bound is <= so that a NUL at the very end still yields a last, empty argument: "a",
        // NUL, "b", NUL gives the file "a" and the arguments "b" and "".
        for (std::size_t start = nul + 1; start <= input.size();) {
            const std::size_t end = std::min(input.find('\0', start), input.size());
            args.push_back(input.substr(start, end - start));
            start = end + 1;
        }
    } else {
        // Without a NUL the whole input is the file's text, and it is named in the --config=PATH
        // form, so both forms of that flag get exercised.
        writeFile(input);
        args = {"--config=" + scratchFile()};
    }
    // Every load below starts from these same defaults, so two readings can differ only through
    // their arguments and files.
    ServerConfig defaults;
    defaults.scrambleKey = {1, 2, 3, 4, 5, 6, 7, 8};
    const server::ConfigResult result = server::loadConfig(args, defaults);
    if (result.help) return 0;
    // A refusal must explain itself, in a single line.
    if (!result.config) {
        KES_FUZZ_CHECK(!result.error.empty() && result.error.find('\n') == std::string::npos);
        return 0;
    }
    const ServerConfig& c = *result.config;
    // Comparing the two empty() results demands both certificate and key, or neither.
    KES_FUZZ_CHECK(c.tlsCert.empty() == c.tlsKey.empty() && (!c.tls() || c.secureCookies));
    KES_FUZZ_CHECK(c.port >= 0 && c.port <= 65535 && c.threads >= 1 && c.hashOps >= 1 &&
                   c.hashMemoryKiB >= 8);
    KES_FUZZ_CHECK(!c.listen.empty() && !c.database.empty());
    // Taken before the scratch file is overwritten further down; each later reading is held
    // against it.
    const std::string text = written(c);

    std::vector<std::string> joined, apart;
    bool fileFits = true;
    for (const auto& [name, value] : settingsOf(c)) {
        // For a port of 80, joined gets "--port=80" while apart gets "--port" and then "80".
        joined.push_back("--" + name + "=" + value);
        apart.push_back("--" + name);
        apart.push_back(value);
        // One value that a file line can't hold rules out just the file round trip; the flags are
        // still checked.
        fileFits = fileFits && fitsAFile(value);
    }
    // No --config here: the flags alone must carry every setting, empty values included.
    for (const auto& again : {joined, apart}) {
        const server::ConfigResult r = server::loadConfig(again, defaults);
        KES_FUZZ_CHECK(r.config && written(*r.config) == text &&
                       r.config->databasePassword == c.databasePassword);
    }
    if (fileFits) {
        // Replaces the input's own file, which is no longer needed once c is loaded. The first
        // line also checks that the reader skips a comment.
        writeFile("# written back\n" + text);
        const server::ConfigResult r = server::loadConfig({"--config", scratchFile()}, defaults);
        KES_FUZZ_CHECK(r.config && written(*r.config) == text &&
                       r.config->databasePassword == c.databasePassword);
    }
    return 0;
}
