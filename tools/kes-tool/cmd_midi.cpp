// kes-tool midi: not built in yet.
#include <cstdio>

#include "commands.h"

namespace kestool {

int runMidi(Args) {
    std::fprintf(stderr, "kes-tool: this command is not available in this build\n");
    return 1;
}

}  // namespace kestool
