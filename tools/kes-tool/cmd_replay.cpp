// kes-tool replay: a recorded game played again headless; its score, level, time and digests.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "sim/replayer.h"
#include "sim/simulator.h"

namespace kestool {

namespace {

// Replays one recording headless and reports the outcome as JSON on standard output. The arguments
// are settled first, then the file is read into memory with a size cap, decoded through zlib, and
// handed to the replayer together with the resources linked into the tool. Tick timing is computed
// separately from the decoded recording, not from the replay. Trace lines, when asked for, precede
// the result object, so the last line is the summary.
void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: kes-tool replay FILE [--trace]\n"
                 "  FILE     a recording, as the game sends it or kes-tool sim --record writes it\n"
                 "  --trace  one JSON object per tick on standard output, as kes-tool sim prints\n"
                 "Prints the result as one JSON object. Exit status 2 when the recording does not\n"
                 "replay (the game read something other than was recorded).\n");
}

}  // namespace

int runReplay(Args args) {
    std::string path;
    bool trace = false;
    for (std::string_view a : args) {
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--trace") {
            trace = true;
        } else if (path.empty() && !a.starts_with("--")) {
            path = std::string(a);
        } else {
            // A string_view carries no terminating zero, so the length is passed along with the
            // pointer.
            std::fprintf(stderr, "kes-tool replay: unexpected argument '%.*s'\n", static_cast<int>(a.size()),
                         a.data());
            usage(stderr);
            return 1;
        }
    }
    if (path.empty()) {
        usage(stderr);
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kes-tool replay: cannot read '%s'\n", path.c_str());
        return 1;
    }
    // One byte past the limit is enough to refuse an oversized file without reading all of it.
    std::vector<std::uint8_t> bytes(replay::maxFileBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer puts the stream into a failed state, yet gcount still tells
    // how many bytes arrived. Cutting the vector to that count keeps zero padding away from the
    // decoder; an empty file gives an empty vector.
    bytes.resize(static_cast<std::size_t>(in.gcount()));

    platform::zlib::ZlibCompressor zlib;
    std::string error;
    auto recording = replay::decode(bytes, zlib, error);
    if (!recording) {
        std::fprintf(stderr, "kes-tool replay: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    auto eachTick = [](const game::Game& g, std::uint32_t tick, bool drawn) {
        std::printf("%s\n", sim::traceLine(g, tick, drawn, 0).c_str());
    };
    // The callback is passed only when tracing, so a plain replay formats no trace lines.
    const sim::ReplayResult r = trace ? sim::replayGame(*recording, resources::embedded(), eachTick)
                                      : sim::replayGame(*recording, resources::embedded());
    const sim::TickTiming timing = sim::tickTiming(*recording);
    std::printf(
        "{\"ok\":%s,\"finished\":%s,\"score\":%d,\"level\":%d,\"playTime\":%u,\"ticks\":%u,"
        "\"tickSpan\":%u,\"shortestTickGap\":%u,\"longestTickGap\":%u,\"levels\":[",
        r.ok ? "true" : "false", r.finished ? "true" : "false", r.score, r.level, r.playTime, r.ticks,
        timing.span, timing.shortestGap, timing.longestGap);
    // A comma goes before each entry except the first, so an empty list still prints as valid
    // "[]".
    for (std::size_t i = 0; i < r.levels.size(); ++i)
        std::printf("%s{\"level\":%d,\"tick\":%u,\"score\":%d,\"digest\":\"%016llx\"}", i ? "," : "",
                    r.levels[i].level, r.levels[i].tick, r.levels[i].score,
                    static_cast<unsigned long long>(r.levels[i].digest));
    std::printf("]%s%s%s}\n", r.ok ? "" : ",\"error\":\"", r.ok ? "" : r.error.c_str(), r.ok ? "" : "\"");
    // Status 2 is kept for a recording that was decoded but did not replay; bad arguments,
    // unreadable files and decoding errors give 1.
    return r.ok ? 0 : 2;
}

}  // namespace kestool
