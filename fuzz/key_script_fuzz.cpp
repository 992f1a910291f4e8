// Key scripts of the simulator: any text is read or refused with a reason, and a script that is
// read says the same when written out and read again.
#include <string>

#include "fuzz_check.h"
#include "sim/simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = sim::parseKeyScript({reinterpret_cast<const char*>(data), size}, error);
    if (!script) {
        KES_FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::string written;
    for (const auto& [tick, keys] : script->presses) {
        written += std::to_string(tick);
        for (platform::Key key : keys) {
            KES_FUZZ_CHECK(sim::keyFromName(sim::keyName(key)) == key);
            written += ' ';
            written += sim::keyName(key);
        }
        written += '\n';
    }
    auto again = sim::parseKeyScript(written, error);
    KES_FUZZ_CHECK(again && again->presses == script->presses);
    return 0;
}
