// kes-tool score-form: the body a score registration would post, built by the game's own code,
// and the reading of such a body back into its fields (for score-server operators).
#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "build_config.h"
#include "commands.h"
#include "online/http_transport.h"
#include "online/machine_identity.h"
#include "online/score_form.h"
#include "online/score_registration.h"
#include "platform/fake/scripted_http_client.h"
#include "platform/posix/file_store.h"
#include "platform/posix/posix_system_info.h"
#include "scene/counter.h"

namespace kestool {

// What the score commands share: the record given as options and this machine's facts.
struct ScoreToolOptions {
    online::RegistrationRecord record;
    std::optional<std::int32_t> speed;  // fixed instead of measured
    std::string program;                // the file whose checksum is sent; empty: kes-tool itself
    std::string host;                   // register: overrides the configured score server
    std::string curlLibrary = "libcurl.so.4";
};

const char* scoreOptionsUsage =
    "  --user NAME         user name (e-mail address), at most 64 characters\n"
    "  --password TEXT     password, at most 16 characters\n"
    "  --score N           the score (also the best score whose stored form is sent)\n"
    "  --game-time MS      play time of the game that made the score\n"
    "  --total-time MS     play time of all runs\n"
    "  --tampered          the tamper flag: the score is sent negated\n"
    "  --speed N           this speed figure instead of measuring one (3 to 4 s)\n"
    "  --program FILE      the program file whose checksum and length are sent (default: kes-tool)\n";

namespace {

// This machine, with another program's file for the checksum when one is named.
class ToolSystemInfo : public platform::posix::PosixSystemInfo {
public:
    explicit ToolSystemInfo(std::string program) : program_(std::move(program)) {}
    std::string programPath() override { return program_.empty() ? PosixSystemInfo::programPath() : program_; }

private:
    std::string program_;
};

int usage() {
    std::fprintf(stderr,
                 "usage: kes-tool score-form [OPTIONS]\n"
                 "       kes-tool score-form --decode BODY|-\n\n"
                 "Prints the form a score registration would post, with this machine's identity\n"
                 "and fingerprint and the build's scramble key. --decode prints the fields of a\n"
                 "posted body (or of standard input for -) unscrambled, one a line.\n\n%s",
                 scoreOptionsUsage);
    return 1;
}

bool parseInt(std::string_view text, std::int32_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int decode(std::string body) {
    if (body == "-") body.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    const auto& key = buildconfig::scrambleKey;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string part = body.substr(start, end - start);
        std::size_t eq = part.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "kes-tool score-form: '%s' is no field (no '=')\n", part.c_str());
            return 1;
        }
        std::string name = part.substr(0, eq), value = part.substr(eq + 1), plain;
        if (name == "f2") {
            plain = value;
        } else {
            if (value.size() % 2 != 0) {
                std::fprintf(stderr, "kes-tool score-form: field %s: odd number of digits\n", name.c_str());
                return 1;
            }
            for (std::size_t i = 0; i < value.size(); i += 2) {
                int hi = hexValue(value[i]), lo = hexValue(value[i + 1]);
                if (hi < 0 || lo < 0) {
                    std::fprintf(stderr, "kes-tool score-form: field %s: not hexadecimal\n", name.c_str());
                    return 1;
                }
                plain.push_back(static_cast<char>((hi * 16 + lo) ^ key[(i / 2) % key.size()]));
            }
        }
        std::printf("%s=%s\n", name.c_str(), plain.c_str());
        start = end + 1;
    }
    return 0;
}

}  // namespace

// Shared with kes-tool register. Prints the problem and returns false on bad input.
bool parseScoreToolOptions(const char* command, Args args, bool forRegister, ScoreToolOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "kes-tool %s: %.*s needs a value\n", command, int(a.size()), a.data());
                return std::nullopt;
            }
            return std::string(args[++i]);
        };
        auto number = [&](std::int32_t& out) {
            auto v = value();
            if (!v) return false;
            if (!parseInt(*v, out)) {
                std::fprintf(stderr, "kes-tool %s: %.*s: '%s' is not a 32-bit integer\n", command,
                             int(a.size()), a.data(), v->c_str());
                return false;
            }
            return true;
        };
        auto text = [&](std::string& out, std::size_t limit) {
            auto v = value();
            if (!v) return false;
            if (v->size() > limit) {
                std::fprintf(stderr, "kes-tool %s: %.*s: at most %zu characters\n", command, int(a.size()),
                             a.data(), limit);
                return false;
            }
            out = *v;
            return true;
        };
        bool ok = true;
        if (a == "--tampered") {
            o.record.tampered = true;
        } else if (a == "--user") {
            ok = text(o.record.userName, 64);
        } else if (a == "--password") {
            ok = text(o.record.password, 16);
        } else if (a == "--program") {
            ok = text(o.program, 4096);
        } else if (a == "--score") {
            ok = number(o.record.score);
        } else if (a == "--game-time") {
            ok = number(o.record.gameTime);
        } else if (a == "--total-time") {
            ok = number(o.record.totalTime);
        } else if (a == "--speed") {
            std::int32_t s = 0;
            ok = number(s);
            o.speed = s;
        } else if (forRegister && a == "--host") {
            ok = text(o.host, 300);
        } else if (forRegister && a == "--curl-library") {
            ok = text(o.curlLibrary, 4096);
        } else {
            std::fprintf(stderr, "kes-tool %s: unknown option '%.*s'\n", command, int(a.size()), a.data());
            return false;
        }
        if (!ok) return false;
    }
    // The best score travels in its stored form, as the game keeps it in the record.
    o.record.checks = scene::Counter::encode(o.record.score);
    return true;
}

int runScoreForm(Args args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        usage();
        return 0;
    }
    if (!args.empty() && args[0] == "--decode") {
        if (args.size() != 2) return usage();
        return decode(std::string(args[1]));
    }
    ScoreToolOptions o;
    if (!parseScoreToolOptions("score-form", args, false, o)) return usage();

    // The same identity the game uses on this machine (created now if the game never ran).
    platform::posix::FileStore store(platform::posix::FileStore::defaultRoot());
    ToolSystemInfo system(o.program);
    platform::fake::ScriptedHttpClient unused;
    online::HttpTransport transport(unused, "");
    online::MachineIdentity identity(store, system);
    identity.ensure();
    online::ScoreRegistration registration(transport, identity, system, buildconfig::scrambleKey);
    registration.setFixedSpeed(o.speed);
    std::printf("%s\n", registration.form(o.record).c_str());
    return 0;
}

}  // namespace kestool
