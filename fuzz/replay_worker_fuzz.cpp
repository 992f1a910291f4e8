// The replay worker as the server starts it, a recording on its input and one result line on its
// output, here over two memory files: it always ends well and writes exactly one line that the
// server reads as a replay when the recording reads and as unreadable, with a reason, when not.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz_check.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "server/replay_child.h"
#include "server/replay_line.h"

namespace {

constexpr std::size_t maxOps = 50000;

int memoryFile(const char* name) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    KES_FUZZ_CHECK(fd >= 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::zlib::ZlibCompressor zlib;
    std::string error;
    const auto recording = replay::decode({data, size}, zlib, error);
    // A longer game only costs time, which the worker's CPU limit bounds; each input stays quick.
    if (recording && recording->ops.size() > maxOps) return 0;

    static const int input = memoryFile("recording"), output = memoryFile("result");
    KES_FUZZ_CHECK(ftruncate(input, 0) == 0 && ftruncate(output, 0) == 0);
    KES_FUZZ_CHECK(pwrite(input, data, size, 0) == static_cast<ssize_t>(size));
    KES_FUZZ_CHECK(lseek(input, 0, SEEK_SET) == 0 && lseek(output, 0, SEEK_SET) == 0);

    KES_FUZZ_CHECK(server::runReplayWorker(input, output) == 0);

    std::string line(8192, '\0');
    const ssize_t n = pread(output, line.data(), line.size(), 0);
    KES_FUZZ_CHECK(n > 0);
    line.resize(static_cast<std::size_t>(n));
    KES_FUZZ_CHECK(line.find('\n') == line.size() - 1);
    line.pop_back();
    const server::ReplayOutcome outcome = server::parseOutcome(line);

    const bool readable = recording.has_value();
    KES_FUZZ_CHECK(outcome.kind == (readable ? server::ReplayOutcome::Kind::replayed
                                             : server::ReplayOutcome::Kind::unreadable));
    if (!readable) KES_FUZZ_CHECK(outcome.error == error && !error.empty());
    if (outcome.kind == server::ReplayOutcome::Kind::replayed)
        KES_FUZZ_CHECK(outcome.ok || !outcome.error.empty());
    // The line is the one the worker's own writer makes of what it found.
    KES_FUZZ_CHECK(server::formatOutcome(outcome) == line + "\n");
    return 0;
}
