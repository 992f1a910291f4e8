// kes-tool midi: what the game's own reader makes of a Standard MIDI File.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "commands.h"
#include "platform/sdl/audio_backend.h"
#include "platform/sdl/fluid_synth.h"
#include "platform/sdl/song_recording.h"
#include "platform/sdl/soundfont_subset.h"
#include "resources/embedded.h"

namespace kestool {

namespace {

// Implements two subcommands on a song that readSong() takes from a file or from the embedded
// resources. One prints the song's figures, its playing time and how its events split into
// buffers. The other records the song through the synthesiser into a temporary file, reads the
// playback back, checks that it repeats at the loop points, and only then writes a WAV file and
// prints those points. runMidi() picks between them, and failures end in exit status 1 with a
// message or the usage text on standard error.
int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: kes-tool midi info FILE\n"
                 "       kes-tool midi info --builtin     the song linked into the game (RCDATA 393)\n"
                 "       kes-tool midi render FILE|--builtin OUT.wav [--soundfont SF2] [--rate HZ]\n"
                 "                the song as the game plays it from its recording, up to one pass\n"
                 "                past the head's seam, 16-bit stereo; prints the frames to loop\n"
                 "                between as JSON\n");
    // Help that was asked for counts as success and help after a wrong call as failure, so callers
    // can return usage() directly.
    return out == stderr ? 1 : 0;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as read and leaves out empty; judging the content is left to
    // readMidiSong().
    return !in.bad();
}

// The song of FILE, or the linked one for --builtin; a message on standard error when neither reads.
std::optional<audio::MidiSong> readSong(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (name == "--builtin") {
        auto song = resources::embedded().find(platform::ResourceType::RcData, 393);
        if (!song) {
            std::fprintf(stderr, "kes-tool midi: this build carries no RCDATA 393\n");
            return std::nullopt;
        }
        bytes.assign(song->begin(), song->end());
    } else if (!readFile(name, bytes)) {
        std::fprintf(stderr, "kes-tool midi: %s: cannot read the file\n", name.c_str());
        return std::nullopt;
    }
    auto read = audio::readMidiSong(bytes);
    if (auto* e = std::get_if<audio::MidiReadError>(&read)) {
        std::fprintf(stderr, "kes-tool midi: %s: %s; the game would play no music\n", name.c_str(),
                     e->message.c_str());
        return std::nullopt;
    }
    return std::get<audio::MidiSong>(std::move(read));
}

void putLe(std::ofstream& out, std::uint32_t v, int bytes) {
    // Lowest byte first, and bytes above the count are dropped: 48000 (0xBB80) in 4 bytes goes out
    // as 80 BB 00 00.
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
}

// The desktop game's recording of the song, made by the same synthesiser, soundfont, gain and
// sequencer, as the game plays it back, laid out for a player that loops one buffer between two
// points: the head and its seam into the loop, then one pass, whose end leads back into its
// start through the seam the game plays there.
int runRender(Args args) {
    std::string name, out, font;
    int rate = 48000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string a(args[i]);
        if ((a == "--soundfont" || a == "--rate") && i + 1 < args.size()) {
            const std::string value(args[++i]);
            if (a == "--soundfont")
                font = value;
            else
                rate = std::atoi(value.c_str());
        } else if (name.empty()) {
            // Arguments that are not taken as options fill the input first and the output second;
            // one more is an error.
            name = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return usage();
        }
    }
    // atoi gives 0 for text that is no number, so the lower bound refuses that too.
    if (name.empty() || out.empty() || rate < 8000 || rate > 192000) return usage();
    auto song = readSong(name);
    if (!song) return 1;
    // A path given by the user wins. One still empty after this means that none was found, which
    // the message below tells apart from a named one that failed.
    if (font.empty()) font = platform::sdl::AudioBackend::findSoundfont().value_or("");
    // The song has to be read before this point, because its events determine the presets handed
    // to the synthesiser.
    auto synth = platform::sdl::FluidSynth::create(font, rate, platform::sdl::AudioBackend::musicGain,
                                                   platform::sdl::presetsSelectedBy(song->events));
    if (!synth) {
        std::fprintf(stderr, "kes-tool midi: no soundfont to play the song with (%s)\n",
                     font.empty() ? "none found" : font.c_str());
        return 1;
    }
    platform::sdl::RecordingRequest request;
    request.path = out + ".recording";
    // The key depends on the division and the events alone; the sample rate travels in its own
    // field.
    request.key = platform::sdl::Digest().add(song->division).add(song->events).value();
    request.sampleRate = rate;
    request.division = song->division;
    request.events = song->events;
    const std::atomic<bool> cancel{false};
    // The recording is opened only if it was made completely, with the same request that made it.
    // Nothing sets cancel, so it runs to its end.
    auto recording = platform::sdl::recordSong(*synth, request, cancel)
                         ? platform::sdl::SongRecording::open(request)
                         : nullptr;
    // Done on success and failure alike, so no temporary file is left beside the output. The reads
    // below therefore rely on what open() holds, not on the path.
    std::remove(request.path.c_str());
    if (!recording) {
        std::fprintf(stderr, "kes-tool midi: the song could not be recorded\n");
        return 1;
    }
    // What the game plays from the recording, up to one pass past the head's seam: looped from
    // there, it goes on as the game's playback does, the seam at every pass's end included.
    const auto layout = recording->layout();
    // Reads in chunks, since the reader takes its count as an int: 40000 frames become 16384,
    // 16384 and 7232. Offsets into pcm are doubled because a frame is two samples. One failed
    // chunk empties the whole result, which is how callers notice.
    auto play = [&recording](std::uint64_t from, std::uint64_t frames) {
        std::vector<std::int16_t> pcm(2 * frames);
        constexpr std::uint64_t chunk = 16384;
        for (std::uint64_t at = 0; at < frames; at += chunk)
            if (!recording->read(from + at, pcm.data() + 2 * at,
                                 static_cast<int>(std::min(chunk, frames - at))))
                return std::vector<std::int16_t>();
        return pcm;
    };
    // Both are frame positions from the start of the song, with loopEnd exclusive: head 1000, fade
    // 200 and loop 5000 give 1200 and 6200.
    const std::uint64_t loopStart = layout.head + layout.fade, loopEnd = loopStart + layout.loop;
    const std::vector<std::int16_t> pcm = play(0, loopEnd);
    // The playback must repeat itself from there on, or the loop points would click.
    const std::uint64_t probe = std::min<std::uint64_t>(layout.loop, 4096);
    const std::vector<std::int16_t> again = play(loopEnd, probe);
    // The size is tested before the comparison, because an empty result from a failed read would
    // compare equal to anything.
    bool ok =
        !pcm.empty() && again.size() == 2 * probe &&
        std::equal(again.begin(), again.end(), pcm.begin() + static_cast<std::ptrdiff_t>(2 * loopStart));
    if (!ok) {
        std::fprintf(stderr, "kes-tool midi: the song's recording does not loop where its layout says\n");
        return 1;
    }

    // Opened only after the loop check, so a recording that fails it leaves an existing output
    // file as it was.
    std::ofstream wav(out, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    wav.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header, then the samples. 6200 frames are 24800 bytes, so 24836 is written.
    putLe(wav, 36 + bytes, 4);
    wav.write("WAVEfmt ", 8);
    putLe(wav, 16, 4);
    // Format 1 is uncompressed PCM; the next field is the channel count.
    putLe(wav, 1, 2);
    putLe(wav, 2, 2);
    putLe(wav, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, at 4 bytes a frame (two channels of 2 bytes): 192000 for a rate of 48000.
    // The same 4 follows as the block size.
    putLe(wav, static_cast<std::uint32_t>(rate) * 4, 4);
    putLe(wav, 4, 2);
    putLe(wav, 16, 2);
    wav.write("data", 4);
    putLe(wav, bytes, 4);
    // A negative sample keeps its two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
    for (std::int16_t s : pcm) putLe(wav, static_cast<std::uint16_t>(s), 2);
    // Stream errors stick, so this one test after the flush covers the writes above as well.
    if (!ok || !wav.flush()) {
        std::fprintf(stderr, "kes-tool midi: %s: cannot write the song\n", out.c_str());
        return 1;
    }
    std::printf("{\"rate\":%d,\"loopStart\":%llu,\"loopEnd\":%llu}\n", rate,
                static_cast<unsigned long long>(loopStart), static_cast<unsigned long long>(loopEnd));
    return 0;
}

int runInfo(Args args) {
    if (args.size() != 1) return usage();
    std::string name(args[0]);
    auto read = readSong(name);
    if (!read) return 1;
    const auto& song = *read;

    // Playing time from the tempo map, as the stream's sequencer counts it.
    double seconds = 0;
    // The default holds until the first tempo event; a firstTempo of 0 means that none has been
    // seen.
    std::uint32_t tempo = 500000, firstTempo = 0;
    for (const auto& e : song.events) {
        // The delta is charged at the old tempo, before the event can change it, as that time
        // passed under the old one. At division 480, 960 ticks at 500000 us make 1.0 second.
        seconds += double(e.deltaTime) * tempo / 1e6 / song.division;
        // The top byte holds the event's type and the lower 24 bits the tempo in microseconds per
        // quarter note.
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
    // The seconds are split into minutes and a padded rest: 125.5 prints as 2:05.5.
    std::printf("total ticks    %u (last stored event at tick %u, %d:%04.1f)\n", song.totalTicks, lastTime,
                int(seconds) / 60, seconds - 60 * (int(seconds) / 60));
    std::size_t per = audio::MusicPlayer::eventsPerBuffer;
    // Rounds up so that a partly filled last buffer counts: with 100 per buffer, 250 events make
    // 3, listed below as 100, 100 and 50. A song without events has 0.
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
    // The subcommand's name is cut off, so each handler sees only its own arguments.
    if (args[0] == "info") return runInfo(args.subspan(1));
    if (args[0] == "render") return runRender(args.subspan(1));
    return usage();
}

}  // namespace kestool
