// The replay worker's result line, written by the child and read by the server: any outcome the
// child can write reads back as itself (its text on one line, as the line carries it), and any
// line at all reads as an outcome that writes back to a line reading the same.
#include <string>

#include "fuzz_check.h"
#include "server/replay_line.h"

namespace {

using server::ReplayOutcome;

bool same(const ReplayOutcome& a, const ReplayOutcome& b) {
    return a.kind == b.kind && a.error == b.error && a.ok == b.ok && a.finished == b.finished &&
           a.score == b.score && a.playTime == b.playTime && a.ticks == b.ticks && a.tickSpan == b.tickSpan;
}

std::uint32_t u32(kesfuzz::Taker& in) { return static_cast<std::uint32_t>(in.u16()) << 16 | in.u16(); }

// The text as the line carries it: line ends become blanks, and the blanks in front of it go.
std::string carried(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any line: read, written and read again, it is the same outcome.
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const ReplayOutcome read = server::parseOutcome(line);
    if (read.kind != ReplayOutcome::Kind::failed) {
        const std::string again = server::formatOutcome(read);
        KES_FUZZ_CHECK(again.find('\n') == again.size() - 1);
        ReplayOutcome expected = read;
        expected.error = carried(read.error);
        KES_FUZZ_CHECK(same(server::parseOutcome(again.substr(0, again.size() - 1)), expected));
    }

    // What the child writes: a replay's figures, or why there was none.
    kesfuzz::Taker in(data, size);
    ReplayOutcome o;
    const std::uint8_t shape = in.byte();
    o.kind = shape & 1 ? ReplayOutcome::Kind::replayed : ReplayOutcome::Kind::unreadable;
    if (o.kind == ReplayOutcome::Kind::replayed) {
        o.ok = shape & 2;
        o.finished = shape & 4;
        o.score = static_cast<std::int32_t>(u32(in));
        o.playTime = u32(in);
        o.ticks = u32(in);
        o.tickSpan = u32(in);
    }
    o.error.assign(reinterpret_cast<const char*>(in.data()), in.size());
    const std::string written = server::formatOutcome(o);
    KES_FUZZ_CHECK(written.find('\n') == written.size() - 1);
    ReplayOutcome expected = o;
    expected.error = carried(o.error);
    KES_FUZZ_CHECK(same(server::parseOutcome(written.substr(0, written.size() - 1)), expected));
    return 0;
}
