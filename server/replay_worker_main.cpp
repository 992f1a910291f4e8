// kes-replay-worker: checks one recorded game for the score server; not for people.
#include "server/replay_child.h"

int main() { return server::runReplayWorker(); }
