// Recordings replayed in a child process (kes-replay-worker), with limits on CPU time, address
// space and wall-clock time, so a hostile recording costs a bounded amount and can crash nothing
// but the child.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "server/core/replay_check.h"
#include "server/replay_line.h"

namespace server {

struct WorkerLimits {
    int cpuSeconds = 20;
    long addressSpaceMiB = 1024;  // not applied under AddressSanitizer, which reserves far more
    int wallSeconds = 30;
    int concurrent = 4;  // replays at once
    // Replays that wait for one of those to end, each for at most wallSeconds; one more, or one
    // that waits longer, is answered busy.
    int queued = 16;
};

class ProcessReplayWorker : public ReplayWorker {
public:
    // `program` is run without arguments, the recording on its standard input.
    explicit ProcessReplayWorker(std::string program, WorkerLimits limits = {});
    ReplayOutcome replay(std::string_view recording) override;

private:
    ReplayOutcome run(std::string_view recording);

    std::string program_;
    WorkerLimits limits_;
    std::mutex mutex_;
    std::condition_variable slotFree_;
    int running_ = 0;
    int waiting_ = 0;
};

// The worker program for a server running as `self`: beside it (a build tree), else in
// ../libexec/kes-server/ (an installed package). Empty when neither is there.
std::string findReplayWorker(const std::string& self);

}  // namespace server
