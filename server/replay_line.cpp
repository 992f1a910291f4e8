// The worker's result line, both ways.
#include "server/replay_line.h"

#include <sstream>

namespace server {

namespace {

// Turns an outcome into one line of text and back. The kind comes first, then for a replayed
// recording the figures in a fixed order, the machine identity and the error. formatOutcome and
// parseOutcome must list the fields in the same order, for nothing in the line names them. Blanks
// part the fields, so only the last may hold blanks, and its line breaks are made blanks to keep
// it one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The machine identity as one word: "-" for none; an identity is a GUID's text, with no blank.
std::string machineToken(const std::string& id) {
    // An empty word would vanish between the blanks, and the first word of the error would be read
    // as the identity.
    if (id.empty()) return "-";
    std::string word = id;
    // One character for one, so "a b" goes out as "a?b" and the fields after it keep their places.
    for (char& c : word)
        if (c <= ' ' || c > '~') c = '?';
    return word;
}

}  // namespace

std::string formatOutcome(const ReplayOutcome& o) {
    switch (o.kind) {
    case ReplayOutcome::Kind::unreadable: return "unreadable " + oneLine(o.error) + "\n";
    case ReplayOutcome::Kind::replayed:
        return "replayed " + std::to_string(o.ok) + " " + std::to_string(o.finished) + " " +
               std::to_string(o.score) + " " + std::to_string(o.playTime) + " " + std::to_string(o.ticks) +
               " " + std::to_string(o.tickSpan) + " " + std::to_string(o.level) + " " +
               std::to_string(o.gaps) + " " + std::to_string(o.commonGapShare) + " " +
               std::to_string(o.gapSpread) + " " + std::to_string(o.presses) + " " +
               std::to_string(o.commonPressShare) + " " + machineToken(o.machineId) + " " + oneLine(o.error) +
               "\n";
    default: return "failed " + oneLine(o.error) + "\n";
    }
}

ReplayOutcome parseOutcome(std::string_view line) {
    ReplayOutcome o;
    std::istringstream in{std::string(line)};
    std::string kind;
    in >> kind;
    auto rest = [&] {
        std::string text;
        // A line that ends before any text leaves the error empty.
        std::getline(in >> std::ws, text);
        return text;
    };
    if (kind == "unreadable") {
        o.kind = ReplayOutcome::Kind::unreadable;
        o.error = rest();
    } else if (kind == "replayed" && in >> o.ok >> o.finished >> o.score >> o.playTime >> o.ticks >>
                                         o.tickSpan >> o.level >> o.gaps >> o.commonGapShare >> o.gapSpread >>
                                         o.presses >> o.commonPressShare >> o.machineId) {
        o.kind = ReplayOutcome::Kind::replayed;
        if (o.machineId == "-") o.machineId.clear();
        o.error = rest();
    } else {
        // Also reached by a "failed" line, whose own text is dropped, and by a replayed line with
        // a figure missing or malformed.
        o.kind = ReplayOutcome::Kind::failed;
        o.error = "the worker gave no result";
    }
    return o;
}

}  // namespace server
