// The replay worker's side: the program kes-replay-worker, which the server starts for each
// recording it checks. It links the game's rules and nothing of the server, so it starts fast.
#pragma once

namespace server {

// A recording on `input`, one result line (replay_line.h) on `output`: the program's standard
// input and output, others for the fuzz target. Returns the exit status.
int runReplayWorker(int input = 0, int output = 1);

}  // namespace server
