// Standard MIDI Files: the reader stays inside the bytes, and a song it accepts plays through the
// music player and the real sequencer's render loop into a synthesiser that checks every call.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
