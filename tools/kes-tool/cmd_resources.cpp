// kes-tool resources: not built in yet.
#include <cstdio>

#include "commands.h"

namespace kestool {

int runResources(Args) {
    std::fprintf(stderr, "kes-tool: this command is not available in this build\n");
    return 1;
}

}  // namespace kestool
