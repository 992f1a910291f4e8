// The worker: the recording read from standard input, the game's rules played over it without
// drawing, the outcome written as one line.
#include "server/replay_child.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "server/replay_line.h"
#include "server/replay_rhythm.h"
#include "sim/replayer.h"

namespace server {

// Takes one recording in whole, decodes it, lets the simulator play it and writes a single outcome
// line. Refused and replayed recordings alike end with status 0: the verdict is in the line, and
// the status tells only whether the line got out. Nothing is written before the outcome is
// complete, so the reader gets no half-made verdict.
static_assert(maxRecordingBytes == replay::maxFileBytes, "the server takes what the reader reads");

int runReplayWorker(int input, int output) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    ssize_t n;
    while ((n = read(input, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // One chunk past the limit settles the matter, so at most one buffer more than the limit
        // is taken in and the rest stays unread.
        if (bytes.size() > replay::maxFileBytes) break;
    }
    ReplayOutcome o;
    platform::zlib::ZlibCompressor zlib;
    std::string error;
    if (bytes.size() > replay::maxFileBytes) {
        o.kind = ReplayOutcome::Kind::unreadable;
        o.error = "longer than " + std::to_string(replay::maxFileBytes) + " bytes";
    } else if (auto recording = replay::decode(bytes, zlib, error)) {
        const sim::ReplayResult r = sim::checkGame(*recording, resources::embedded());
        const sim::TickTiming timing = sim::tickTiming(*recording);
        o.kind = ReplayOutcome::Kind::replayed;
        o.ok = r.ok;
        o.error = r.error;
        o.finished = r.finished;
        o.score = r.score;
        o.playTime = r.playTime;
        o.ticks = timing.ticks;
        o.tickSpan = timing.span;
        o.machineId = recording->machineId;
        o.level = r.level;
        measureRhythm(*recording, o);
    } else {
        o.kind = ReplayOutcome::Kind::unreadable;
        o.error = error;
    }
    const std::string line = formatOutcome(o);
    // A pipe may take part of the line, so each write goes on from `done`. An interrupted write is
    // repeated; another failure gives status 1, which the server's side reports as a failed
    // worker.
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t w = write(output, line.data() + done, line.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return 1;
        done += static_cast<std::size_t>(w);
    }
    return 0;
}

}  // namespace server
