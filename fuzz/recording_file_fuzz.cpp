// A game recording as the score server receives it: any bytes are refused or read into a
// consistent recording that writes back to the same one, and a small one replays without harm.
#include <algorithm>

#include "fuzz_check.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "sim/replayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::zlib::ZlibCompressor zlib;
    std::string error;
    auto recording = replay::decode({data, size}, zlib, error);
    if (!recording) {
        KES_FUZZ_CHECK(!error.empty());
        return 0;
    }
    KES_FUZZ_CHECK(recording->ops.size() <= replay::maxEvents);
    KES_FUZZ_CHECK(std::all_of(recording->ops.begin(), recording->ops.end(), replay::op::valid));
    KES_FUZZ_CHECK(
        recording->times.size() ==
        static_cast<std::size_t>(std::count(recording->ops.begin(), recording->ops.end(), replay::op::time)));
    auto again = replay::decode(replay::encode(*recording, zlib), zlib, error);
    KES_FUZZ_CHECK(again && again->ops == recording->ops && again->times == recording->times &&
                   again->finished == recording->finished);
    // What the server's worker does next; bounded so that each input stays quick.
    if (recording->ops.size() <= 20000) {
        const sim::ReplayResult r = sim::replayGame(*recording, resources::embedded());
        KES_FUZZ_CHECK(r.ok || !r.error.empty());
    }
    return 0;
}
