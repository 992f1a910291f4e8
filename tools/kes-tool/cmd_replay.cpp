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

// Plays a recorded game again without a window and prints what came of it as JSON on standard
// output, while complaints go to standard error. The file is read up to a size limit, decoded, and
// stepped tick by tick until the replayer stops, with optional lines per tick on the way. The
// summary comes last and is printed for a failed replay too. Status 1 stands for bad arguments or
// an unusable file, 2 for a recording that was decoded but did not replay.
void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: kes-tool replay FILE [--trace] [--frames]\n"
                 "  FILE     a recording, as the game sends it or kes-tool sim --record writes it\n"
                 "  --trace  one JSON object per tick on standard output, as kes-tool sim prints\n"
                 "  --frames one JSON object per tick with the digest of the frame it left (its\n"
                 "           pixels and the colours they are shown through), as the web viewer\n"
                 "           computes it\n"
                 "Prints the result as one JSON object. Exit status 2 when the recording does not\n"
                 "replay (the game read something other than was recorded).\n");
}

}  // namespace

int runReplay(Args args) {
    std::string path;
    bool trace = false;
    bool frames = false;
    for (std::string_view a : args) {
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--frames") {
            frames = true;
        } else if (path.empty() && !a.starts_with("--")) {
            path = std::string(a);
        } else {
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
    // A file shorter than the buffer leaves the stream in a failed state, which is the normal case
    // here; gcount() tells how much really arrived.
    bytes.resize(static_cast<std::size_t>(in.gcount()));

    platform::zlib::ZlibCompressor zlib;
    std::string error;
    auto recording = replay::decode(bytes, zlib, error);
    if (!recording) {
        std::fprintf(stderr, "kes-tool replay: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    sim::Replayer replayer(*recording, resources::embedded());
    while (replayer.step()) {
        // ticks() is read after the step, so one less is the number of the tick just played,
        // starting from 0.
        const std::uint32_t tick = replayer.ticks() - 1;
        // With both options a tick gives two lines, the trace before the frame digest.
        if (trace)
            std::printf("%s\n", sim::traceLine(replayer.game(), tick, replayer.lastTickDrawn(), 0).c_str());
        if (frames)
            std::printf(
                "{\"tick\":%u,\"drawn\":%s,\"frame\":\"%016llx\"}\n", tick,
                replayer.lastTickDrawn() ? "true" : "false",
                static_cast<unsigned long long>(sim::frameDigest(replayer.frame(), replayer.palette())));
    }
    // Taken once the loop has ended, so it covers all ticks that were played.
    const sim::ReplayResult r = replayer.result();
    // The timing is computed from the recording, not from the replay, so it does not depend on how
    // far the replay came.
    const sim::TickTiming timing = sim::tickTiming(*recording);
    std::printf(
        "{\"ok\":%s,\"finished\":%s,\"score\":%d,\"level\":%d,\"playTime\":%u,\"ticks\":%u,"
        "\"tickSpan\":%u,\"shortestTickGap\":%u,\"longestTickGap\":%u,\"levels\":[",
        r.ok ? "true" : "false", r.finished ? "true" : "false", r.score, r.level, r.playTime, r.ticks,
        timing.span, timing.shortestGap, timing.longestGap);
    // The comma goes before each level but the first, and no levels leave a valid empty array.
    for (std::size_t i = 0; i < r.levels.size(); ++i)
        std::printf("%s{\"level\":%d,\"tick\":%u,\"score\":%d,\"digest\":\"%016llx\"}", i ? "," : "",
                    r.levels[i].level, r.levels[i].tick, r.levels[i].score,
                    static_cast<unsigned long long>(r.levels[i].digest));
    // The error field appears only for a failed replay; otherwise the three strings are empty and
    // the line is just "]}".
    std::printf("]%s%s%s}\n", r.ok ? "" : ",\"error\":\"", r.ok ? "" : r.error.c_str(), r.ok ? "" : "\"");
    // The exit status repeats the ok field, so a script can tell a failed replay without parsing
    // the JSON.
    return r.ok ? 0 : 2;
}

}  // namespace kestool
