// A game recording as the score server receives it. Two round trips: any bytes are refused or read
// into a recording whose file form is the one read (header and payload alike, so one recording has
// one form), and a recording made from the input writes and reads back whole. A small one replays
// without harm.
#include <algorithm>

#include "fuzz_check.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "sim/replayer.h"

namespace {

constexpr std::size_t headerBytes = 10;

std::uint32_t payloadSize(const std::vector<std::uint8_t>& file) {
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<std::uint32_t>(file[6 + static_cast<std::size_t>(i)]) << (8 * i);
    return size;
}

// Any recording, valid or not as a game: the file form does not judge the play.
replay::Recording madeFrom(kesfuzz::Taker& in) {
    replay::Recording r;
    const std::uint8_t flags = in.byte();
    r.createdInTick = flags & 1;
    r.startRequestAtCreation = flags & 2;
    r.finished = flags & 4;
    for (int i = 0; i < game::maxTenants; ++i) {
        r.carry.roomKind[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(in.byte() % 5);
        r.carry.floor[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(in.byte() % 7);
        r.carry.pauseTicks[static_cast<std::size_t>(i)] = in.byte();
    }
    r.carry.drawCount = static_cast<std::uint32_t>(in.u16()) << 16 | in.u16();
    r.carry.houseDrawCount = in.u16();
    r.carry.facingRight = in.byte() & 1;
    std::uint32_t time = static_cast<std::uint32_t>(in.u16()) << 16 | in.u16();
    while (in.size() > 0) {
        std::uint8_t b = in.byte();
        if (!replay::op::valid(b)) b = replay::op::time;
        r.ops.push_back(b);
        if (b == replay::op::time) {
            // Mostly small steps forward, now and then any 32-bit jump.
            const std::uint8_t step = in.byte();
            time += step < 0xF0 ? step : static_cast<std::uint32_t>(in.u16()) << 16 | in.u16();
            r.times.push_back(time);
        }
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::zlib::ZlibCompressor zlib;
    std::string error;
    kesfuzz::Taker taker(data, size);
    const replay::Recording made = madeFrom(taker);
    const std::vector<std::uint8_t> file = replay::encode(made, zlib);
    const auto back = replay::decode(file, zlib, error);
    KES_FUZZ_CHECK(back && *back == made);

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
    const std::vector<std::uint8_t> again = replay::encode(*recording, zlib);
    KES_FUZZ_CHECK(std::equal(again.begin(), again.begin() + headerBytes, data));
    const auto readPayload = zlib.decompress({data + headerBytes, size - headerBytes}, payloadSize(again));
    const auto writtenPayload = zlib.decompress(std::span(again).subspan(headerBytes), payloadSize(again));
    KES_FUZZ_CHECK(readPayload && writtenPayload && *readPayload == *writtenPayload);
    auto reread = replay::decode(again, zlib, error);
    KES_FUZZ_CHECK(reread && *reread == *recording);
    // What the server's worker does next; bounded so that each input stays quick.
    if (recording->ops.size() <= 20000) {
        const sim::ReplayResult r = sim::replayGame(*recording, resources::embedded());
        KES_FUZZ_CHECK(r.ok || !r.error.empty());
    }
    return 0;
}
