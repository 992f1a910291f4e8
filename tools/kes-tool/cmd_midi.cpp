// kes-tool midi: what the game's own reader makes of a Standard MIDI File.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "commands.h"
#include "resources/embedded.h"

namespace kestool {

namespace {

// Reads a MIDI file, or the song embedded in the program, through the audio reader and prints its
// figures. runMidi picks the subcommand and passes the remaining arguments to runInfo, which loads
// the bytes, parses them and works out playing time and buffer split from the stored events.
// Failures are reported on stderr with status 1, while help that was asked for goes to stdout with
// status 0.
int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: kes-tool midi info FILE\n"
                 "       kes-tool midi info --builtin     the song linked into the game (RCDATA 393)\n");
    return out == stderr ? 1 : 0;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file still counts as read, with out empty; judging the content is left to the MIDI
    // reader.
    return !in.bad();
}

int runInfo(Args args) {
    if (args.size() != 1) return usage();
    std::string name(args[0]);
    std::vector<std::uint8_t> bytes;
    if (name == "--builtin") {
        auto song = resources::embedded().find(platform::ResourceType::RcData, 393);
        if (!song) {
            std::fprintf(stderr, "kes-tool midi: this build carries no RCDATA 393\n");
            return 1;
        }
        bytes.assign(song->begin(), song->end());
    } else if (!readFile(name, bytes)) {
        std::fprintf(stderr, "kes-tool midi: %s: cannot read the file\n", name.c_str());
        return 1;
    }
    auto read = audio::readMidiSong(bytes);
    if (auto* e = std::get_if<audio::MidiReadError>(&read)) {
        std::fprintf(stderr, "kes-tool midi: %s: %s; the game would play no music\n", name.c_str(),
                     e->message.c_str());
        return 1;
    }
    const auto& song = std::get<audio::MidiSong>(read);

    // Playing time from the tempo map, as the stream's sequencer counts it.
    double seconds = 0;
    // The default tempo holds until the first tempo event. A firstTempo of 0 means none was seen
    // and selects the other output line below.
    std::uint32_t tempo = 500000, firstTempo = 0;
    for (const auto& e : song.events) {
        // The delta is the wait before this event, so it is counted at the old tempo, before the
        // event's own tempo takes over. With division 96, 192 ticks at 500000 us add 192 * 500000
        // / 1e6 / 96 = 1 second.
        seconds += double(e.deltaTime) * tempo / 1e6 / song.division;
        // The top byte is the event type; the low 24 bits hold the microseconds per quarter note.
        if (e.event >> 24 == platform::midiEventTempo) {
            tempo = e.event & 0xFFFFFF;
            if (!firstTempo) firstTempo = tempo;
        }
    }
    std::uint32_t lastTime = 0;
    for (const auto& e : song.events) lastTime += e.deltaTime;

    std::printf("format         %u\n", song.format);
    std::printf("tracks         %u\n", song.trackCount);
    std::printf("division       %u ticks per quarter note\n", song.division);
    if (firstTempo)
        std::printf("tempo events   %zu (first: %u us per quarter note, %.1f beats per minute)\n",
                    song.tempoEvents, firstTempo, 60e6 / firstTempo);
    else
        std::printf("tempo events   0 (the stream's default of 500000 us per quarter note applies)\n");
    std::printf("stored events  %zu\n", song.events.size());
    // Seconds are padded to two digits and one decimal, so 65.5 seconds print as 1:05.5.
    std::printf("total ticks    %u (last stored event at tick %u, %d:%04.1f)\n", song.totalTicks, lastTime,
                int(seconds) / 60, seconds - 60 * (int(seconds) / 60));
    std::size_t per = audio::MusicPlayer::eventsPerBuffer;
    // Rounds up so that a partly filled last buffer counts: at 100 events per buffer, 250 events
    // give (250 + 99) / 100 = 3, listed as 100 100 50.
    std::size_t count = (song.events.size() + per - 1) / per;
    std::printf("buffers        %zu of up to %zu events:", count, per);
    for (std::size_t first = 0; first < song.events.size(); first += per)
        std::printf(" %zu", std::min(per, song.events.size() - first));
    std::printf("\n");
    return 0;
}

}  // namespace

int runMidi(Args args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return usage(stdout);
    if (args.empty()) return usage();
    if (args[0] == "info") return runInfo(args.subspan(1));
    return usage();
}

}  // namespace kestool
