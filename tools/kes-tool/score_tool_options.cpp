// The options that kes-tool score-form and kes-tool register share.
#include "score_tool_options.h"

#include <charconv>
#include <cstdio>

#include "protocol/counter_cells.h"
#include "text/cp1252.h"

namespace kestool {

// Turns the arguments of the two score commands into one options struct. A loop walks them left to
// right; each option name selects a small reader that takes the next argument, checks it and
// stores it. The first problem is printed to standard error and ends the parse with false, leaving
// fields from earlier options already filled. The stored form of the score is computed after the
// loop, so it follows the last --score wherever that stands.
const char* const scoreOptionsUsage =
    "  --user NAME         user name (e-mail address), at most 64 characters\n"
    "  --password TEXT     password, at most 16 characters\n"
    "                      (both are taken in the locale's encoding and sent as Windows-1252;\n"
    "                      a character without a Windows-1252 form becomes '?')\n"
    "  --score N           the score (also the best score whose stored form is sent)\n"
    "  --game-time MS      play time of the game that made the score\n"
    "  --total-time MS     play time of all runs\n"
    "  --tampered          the tamper flag: the score is sent negated\n"
    "  --speed N           this speed figure instead of measuring one (3 to 4 s)\n"
    "  --program FILE      the program file whose checksum and length are sent (default: kes-tool)\n";

namespace {

// Succeeds only when the number fills the whole text: "12x" stops at the x and fails, though out
// already holds 12. Empty text, a leading space or plus sign, and 2147483648, one past the range,
// fail too.
bool parseInt(std::string_view text, std::int32_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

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
        // The user's login as the game keeps it: Windows-1252 from the locale's encoding, the
        // limit counted in those characters.
        auto login = [&](std::string& out, std::size_t limit) {
            auto v = value();
            if (!v) return false;
            std::optional<std::string> converted = text::cp1252FromLocale(*v);
            if (!converted) {
                std::fprintf(stderr, "kes-tool %s: %.*s: '%s' is not text in the locale's encoding\n",
                             command, int(a.size()), a.data(), v->c_str());
                return false;
            }
            if (converted->size() > limit) {
                std::fprintf(stderr, "kes-tool %s: %.*s: at most %zu characters\n", command, int(a.size()),
                             a.data(), limit);
                return false;
            }
            out = std::move(*converted);
            return true;
        };
        bool ok = true;
        if (a == "--tampered") {
            o.record.tampered = true;
        } else if (a == "--user") {
            ok = login(o.record.userName, 64);
        } else if (a == "--password") {
            ok = login(o.record.password, 16);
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
        } else if (forRegister && a == "--replay") {
            ok = text(o.replayPath, 4096);
        } else {
            std::fprintf(stderr, "kes-tool %s: unknown option '%.*s'\n", command, int(a.size()), a.data());
            return false;
        }
        if (!ok) return false;
    }
    // The best score travels in its stored form, as the game keeps it in the record.
    o.record.checks = protocol::CounterCells::encode(o.record.score);
    return true;
}

}  // namespace kestool
