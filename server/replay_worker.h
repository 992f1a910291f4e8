// Recordings replayed in a child process: kes-server itself in its replay-worker mode, with
// limits on CPU time, address space and wall-clock time, so a hostile recording costs a bounded
// amount and can crash nothing but the child.
#pragma once

#include <atomic>
#include <string>

#include "server/core/replay_check.h"

namespace server {

struct WorkerLimits {
    int cpuSeconds = 20;
    long addressSpaceMiB = 1024;  // not applied under AddressSanitizer, which reserves far more
    int wallSeconds = 30;
    int concurrent = 4;  // replays at once; more are answered busy
};

class ProcessReplayWorker : public ReplayWorker {
public:
    // `program` is run as `program replay-worker`.
    explicit ProcessReplayWorker(std::string program, WorkerLimits limits = {});
    ReplayOutcome replay(std::string_view recording) override;

private:
    std::string program_;
    WorkerLimits limits_;
    std::atomic<int> running_{0};
};

// The child's side: a recording on `input`, one result line on `output` (the worker process's
// standard input and output; others for the fuzz target). Returns the exit status.
int runReplayWorker(int input = 0, int output = 1);

// The result line, both ways.
std::string formatOutcome(const ReplayOutcome& outcome);
ReplayOutcome parseOutcome(std::string_view line);

}  // namespace server
