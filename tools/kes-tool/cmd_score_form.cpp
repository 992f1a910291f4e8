// kes-tool score-form: not built in yet.
#include <cstdio>

#include "commands.h"

namespace kestool {

int runScoreForm(Args) {
    std::fprintf(stderr, "kes-tool: this command is not available in this build\n");
    return 1;
}

}  // namespace kestool
