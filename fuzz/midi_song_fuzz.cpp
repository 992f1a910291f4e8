// Standard MIDI Files: the reader stays inside the bytes, and a song it accepts plays through the
// music player and the real sequencer's render loop into a synthesiser that checks every call.
// Beside that, a small model: a song made from the input (tracks of channel messages and tempos,
// with running status where the input says, system exclusive and other meta events between) is
// written as a file, and the reader must give exactly its events, in time order with ties in
// track and file order, as delta times.
#include <algorithm>
#include <variant>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "fuzz_check.h"
#include "platform/sdl/midi_stream.h"

namespace {

class CheckingSynth : public platform::sdl::MidiSynth {
public:
    std::size_t messages = 0;
    void send(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) override {
        KES_FUZZ_CHECK(status >= 0x80 && status < 0xF0 && d1 < 0x80 && d2 < 0x80);
        ++messages;
    }
    void render(std::int16_t* out, int frames) override {
        KES_FUZZ_CHECK(frames > 0 && frames <= maxFrames);
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0;
        rendered += static_cast<std::uint64_t>(frames);
    }
    void allSoundsOff() override {}
    void reset() override {}
    static constexpr int maxFrames = 512;
    std::uint64_t rendered = 0;
};

void putQuantity(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t groups[5];
    int n = 0;
    do groups[n++] = v & 0x7F;
    while ((v >>= 7) != 0);
    while (n-- > 1) out.push_back(groups[n] | 0x80);
    out.push_back(groups[0]);
}

struct Timed {
    std::uint32_t time, event;
};

// The file, and the events it holds in the order they were written.
KES_FUZZ_UNCOVERED std::vector<std::uint8_t> songFrom(kesfuzz::Taker& in, std::vector<Timed>& written) {
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    const int tracks = 1 + in.byte() % 4;
    out.insert(out.end(), {0, static_cast<std::uint8_t>(tracks), 0, 96});
    std::uint8_t running = 0;  // one running status for the whole file, as the reader keeps it
    for (int t = 0; t < tracks; ++t) {
        std::vector<std::uint8_t> body;
        std::uint32_t time = 0;
        for (int e = 0, events = in.byte() % 24; e < events; ++e) {
            const std::uint8_t kind = in.byte();
            const std::uint32_t delta = kind & 0x40 ? in.u16() : in.byte() % 4;
            putQuantity(body, delta);
            time += delta;
            switch (kind % 8) {
            case 0: {  // tempo
                const std::uint32_t tempo = static_cast<std::uint32_t>(in.u16()) << 8 | in.byte();
                body.insert(body.end(),
                            {0xFF, 0x51, 3, static_cast<std::uint8_t>(tempo >> 16),
                             static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)});
                running = 0xFF;
                written.push_back({time, platform::midiEventTempo << 24 | tempo});
                break;
            }
            case 1:  // a text event, stepped over
                body.insert(body.end(), {0xFF, 0x01, 2, 'h', 'i'});
                running = 0xFF;
                break;
            case 2:  // system exclusive, stepped over
                body.insert(body.end(), {0xF0, 3, 0x7E, 0x01, 0xF7});
                running = 0xF0;
                break;
            default: {  // a channel message, with running status when it may and the input says
                const auto status = static_cast<std::uint8_t>(0x80 | (in.byte() % 0x70));
                const std::uint8_t d1 = in.byte() & 0x7F, d2 = in.byte() & 0x7F;
                if (status != running || !(kind & 0x80)) body.push_back(status);
                running = status;
                body.push_back(d1);
                const bool one = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0;
                if (!one) body.push_back(d2);
                written.push_back(
                    {time, status | std::uint32_t{d1} << 8 | (one ? 0 : std::uint32_t{d2} << 16)});
            }
            }
        }
        body.insert(body.end(), {0, 0xFF, 0x2F, 0});
        running = 0xFF;
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

KES_FUZZ_UNCOVERED void checkAgainstModel(kesfuzz::Taker& in) {
    std::vector<Timed> written;
    const std::vector<std::uint8_t> file = songFrom(in, written);
    auto read = audio::readMidiSong(file);
    if (written.empty()) {
        KES_FUZZ_CHECK(std::holds_alternative<audio::MidiReadError>(read));
        return;
    }
    const auto* song = std::get_if<audio::MidiSong>(&read);
    KES_FUZZ_CHECK(song && song->events.size() == written.size() && song->division == 96);
    std::stable_sort(written.begin(), written.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        KES_FUZZ_CHECK(song->events[i].deltaTime == written[i].time - previous);
        KES_FUZZ_CHECK(song->events[i].event == written[i].event);
        previous = written[i].time;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kesfuzz::Taker model(data, size);
    checkAgainstModel(model);
    std::span<const std::uint8_t> bytes(data, size);
    auto read = audio::readMidiSong(bytes);
    if (auto* song = std::get_if<audio::MidiSong>(&read)) {
        KES_FUZZ_CHECK(!song->events.empty());
        std::uint64_t last = 0;
        for (const auto& e : song->events) last += e.deltaTime;
        KES_FUZZ_CHECK(last <= 0xFFFFFFFFu);
    } else {
        KES_FUZZ_CHECK(!std::get<audio::MidiReadError>(read).message.empty());
    }

    CheckingSynth synth;
    platform::sdl::MidiStream stream(&synth, 44100);
    audio::MusicPlayer player(bytes, stream);
    player.play();
    // A few callbacks of the audio thread: every frame is rendered, whatever the song holds.
    std::vector<std::int16_t> out(2 * CheckingSynth::maxFrames);
    constexpr int callbacks = 8;
    for (int i = 0; i < callbacks; ++i) stream.render(out.data(), CheckingSynth::maxFrames);
    if (player.state() == audio::MusicPlayer::State::Playing)
        KES_FUZZ_CHECK(synth.rendered == std::uint64_t{callbacks} * CheckingSynth::maxFrames);
    player.stop();
    const std::size_t sent = synth.messages;
    stream.render(out.data(), CheckingSynth::maxFrames);
    KES_FUZZ_CHECK(synth.messages == sent);
    return 0;
}
