// The replay worker's side: the program kes-replay-worker, which the server starts for each
// recording it checks. It links the game's rules and nothing of the server, so it starts fast.
#pragma once

namespace server {

// A recording on standard input, one result line (replay_line.h) on standard output. Returns the
// exit status.
int runReplayWorker();

}  // namespace server
