// Loading only a song's presets of a soundfont: what stays, that it sounds the same, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <variant>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "crafted_audio.h"
#include "platform/sdl/audio_backend.h"
#include "platform/sdl/fluid_synth.h"
#include "platform/sdl/midi_stream.h"
#include "platform/sdl/soundfont_subset.h"
#include "resources/embedded.h"

using audiotest::Bytes;
using platform::MidiStreamEvent;
using platform::sdl::FluidSynth;
using platform::sdl::SoundfontPreset;

namespace {

// Generator numbers of the SoundFont 2 format, each paired with a 16-bit amount in the zones
// below.
constexpr std::uint16_t startOffset = 0, pan = 17, instrument = 41, sampleId = 53, sampleModes = 54;

// A sawtooth that repeats after `period` frames, its values shuffled by `step`. Period 50 and step
// 1 climb from -1000 to 960 in steps of 40; the differing steps and periods give each sample its
// own sound, so a mix-up shows.
std::vector<std::int16_t> wave(std::size_t n, int period, int step) {
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::int16_t>(((static_cast<int>(i) * step) % period - period / 2) * 40);
    return out;
}

// Three presets over three instruments over four samples. The pad plays a stereo pair whose
// global zone starts 100 frames before the samples, in the sample before (which is not kept).
struct FontParts {
    // Each item gives name, program, bank and zones, so the lead is program 80 on bank 0. The sole
    // generator names the instrument by its index in the list below.
    std::vector<audiotest::SfItem> presets{
        {"lead", 80, 0, {{{{instrument, 0}}}}},
        {"pad", 89, 0, {{{{instrument, 1}}}}},
        {"kit", 0, 128, {{{{instrument, 2}}}}},
    };
    // The first zone of "pair" names no sample, which makes it global: its offset holds for both
    // zones after it. Amounts are 16-bit, so -100 is stored as 65436 and read back as signed.
    std::vector<audiotest::SfItem> instruments{
        {"saw", 0, 0, {{{{sampleModes, 1}, {sampleId, 0}}}}},
        {"pair",
         0,
         0,
         {{{{startOffset, static_cast<std::uint16_t>(-100)}}},
          {{{pan, static_cast<std::uint16_t>(-500)}, {sampleModes, 1}, {sampleId, 1}}},
          {{{pan, 500}, {sampleModes, 1}, {sampleId, 2}}}}},
        {"noise", 0, 0, {{{{sampleId, 3}}}}},
    };
    // Samples 1 and 2 are the stereo pair, each linked to the other by index. Sample 0 belongs to
    // the lead alone, so a cut without the lead still needs some of its last frames for the pad's
    // early start.
    std::vector<audiotest::SfSample> samples{
        {wave(200, 50, 1), 50, 150},
        {wave(300, 60, 7), 20, 280, 4, 2},
        {wave(300, 60, 11), 20, 280, 2, 1},
        {wave(400, 97, 31)},
    };
    Bytes bytes() const { return audiotest::soundfont(presets, instruments, samples); }
};

std::string writeFile(const Bytes& bytes, const std::string& name) {
    std::string path = std::string(KES_BINARY_DIR) + "/" + name + "_" + std::to_string(getpid()) + ".sf2";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A note of `program` on `channel`, held and released: what the synthesiser makes of it.
std::vector<std::int16_t> playNote(FluidSynth& synth, int channel, int program) {
    std::vector<std::int16_t> out(2 * 6000);
    // Clears what an earlier note left behind, so results from two synthesisers can be compared.
    synth.reset();
    synth.send(static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program), 0);
    synth.send(static_cast<std::uint8_t>(0x90 | channel), 60, 100);
    synth.render(out.data(), 3000);
    synth.send(static_cast<std::uint8_t>(0x80 | channel), 60, 0);
    synth.render(out.data() + 6000, 3000);
    return out;
}

std::optional<std::string> systemSoundfont() { return platform::sdl::AudioBackend::findSoundfont(); }

}  // namespace

TEST(SoundfontSubset, KeepsTheNamedPresetsAndTheyPlayAsFromTheWholeFile) {
    std::string path = writeFile(FontParts{}.bytes(), "subset_font");
    // Bank first, then program, the reverse of the order in FontParts: pad and kit stay, lead
    // goes.
    const std::vector<SoundfontPreset> keep{{0, 89}, {128, 0}};
    auto whole = FluidSynth::create(path, 44100, 0.3);
    auto cut = FluidSynth::create(path, 44100, 0.3, keep);
    // Removed before the assertion, so that a failure leaves no file behind, and before any note
    // is played.
    std::remove(path.c_str());
    ASSERT_TRUE(whole && cut);
    EXPECT_EQ(whole->presetCount(), 3);
    EXPECT_EQ(cut->presetCount(), 2);
    // Channel and program. Channel 9, counted from 0, is the percussion channel, so program 0
    // there is the kit on bank 128.
    const std::pair<int, int> notes[] = {{0, 89}, {9, 0}};
    for (auto [channel, program] : notes) {
        SCOPED_TRACE(program);
        auto expected = playNote(*whole, channel, program);
        // Two silent synthesisers would agree as well; the peak shows that there is something to
        // compare.
        EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 100);
        EXPECT_EQ(playNote(*cut, channel, program), expected);
    }
    auto dropped = playNote(*cut, 0, 80);
    EXPECT_NE(playNote(*whole, 0, 80), dropped) << "the lead is not in the cut file";
}

TEST(SoundfontSubset, DamagedOrUnsupportedFilesAreNotCut) {
    const std::vector<SoundfontPreset> keep{{0, 80}, {0, 89}, {128, 0}};
    ASSERT_TRUE(platform::sdl::subsetSoundfont(FontParts{}.bytes(), keep)) << "the sound file is cut";
    // Changes the parts before the file is built, so the fault lies in the one entry and not in
    // the layout of the chunks.
    auto variant = [](auto change) {
        FontParts parts;
        change(parts);
        return parts.bytes();
    };
    // Two bytes at `at` from the start of the chunk's body (negative: into its header).
    auto patched = [](const char* tag, std::ptrdiff_t at, std::uint16_t value) {
        Bytes b = FontParts{}.bytes();
        auto it = std::search(b.begin(), b.end(), tag, tag + 4);
        // Four letters of tag and four bytes of size come before the body, hence the 8. For "smpl"
        // at -6 that is two bytes after the start of the tag, which turns it into "sm24".
        auto pos = static_cast<std::size_t>(it - b.begin() + 8 + at);
        b[pos] = static_cast<std::uint8_t>(value);
        b[pos + 1] = static_cast<std::uint8_t>(value >> 8);
        return b;
    };
    Bytes whole = FontParts{}.bytes();
    // The offsets count whole records: 38 bytes to a phdr entry, 4 to a pbag, 46 to a shdr. So 38
    // * 3 + 24 is the bag index of the closing entry after three presets, and 46 * 3 + 24 the end
    // of sample 3, whose lower half becomes 65535.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"only the RIFF header", Bytes(whole.begin(), whole.begin() + 12)},
        {"cut short by one byte", Bytes(whole.begin(), whole.end() - 1)},
        {"cut in half", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2))},
        {"not a soundfont", patched("RIFF", 0, 'x' | 'x' << 8)},
        {"24-bit samples", patched("smpl", -6, '2' | '4' << 8)},
        {"a bag index past the bags", patched("phdr", 38 * 3 + 24, 40)},
        {"bags out of order", patched("pbag", 4 * 1, 9)},
        {"an instrument that is not there",
         variant([](FontParts& p) { p.presets[0].zones[0].gens[0].second = 7; })},
        {"a sample that is not there",
         variant([](FontParts& p) { p.instruments[2].zones[0].gens[0].second = 9; })},
        {"a compressed sample", variant([](FontParts& p) { p.samples[3].type = 0x11; })},
        {"a stereo link that is not there", variant([](FontParts& p) { p.samples[1].link = 30; })},
        {"a sample past the data", patched("shdr", 46 * 3 + 24, 0xFFFF)},
        {"a kept preset the file lacks", variant([](FontParts& p) { p.presets[1].program = 90; })},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(platform::sdl::subsetSoundfont(bytes, keep)) << name;
}

TEST(SoundfontSubset, PresetsOfASongAreItsProgramsOnTheirBanks) {
    auto shortEvent = [](std::uint8_t status, std::uint8_t d1, std::uint8_t d2 = 0) {
        return MidiStreamEvent{0, 0, static_cast<std::uint32_t>(status | d1 << 8 | d2 << 16)};
    };
    const MidiStreamEvent tempo{0, 0, platform::midiEventTempo << 24 | 500000};
    // Channels start on program 0 without being told, so these two lead each list that is not
    // empty: bank 0 for melody, 128 for percussion.
    const std::vector<SoundfontPreset> startingOnes{{0, 0}, {128, 0}};
    struct Case {
        const char* name;
        std::vector<MidiStreamEvent> events;
        std::vector<SoundfontPreset> presets;
    };
    // In the second case program 80 comes on two channels and is listed once, in the order of
    // first use; 25 on channel 10 goes to bank 128. A bank select makes the list empty, which
    // stands for every preset.
    const Case cases[] = {
        {"no program change", {tempo, shortEvent(0x90, 60, 100)}, startingOnes},
        {"each program once, percussion on channel 10",
         {shortEvent(0xC0, 80), shortEvent(0xC3, 11), shortEvent(0xC1, 80), shortEvent(0xC9, 25), tempo},
         {{0, 0}, {128, 0}, {0, 80}, {0, 11}, {128, 25}}},
        {"controllers other than bank select",
         {shortEvent(0xB0, 7, 100), shortEvent(0xB2, 91, 40), shortEvent(0xC2, 5)},
         {{0, 0}, {128, 0}, {0, 5}}},
        {"a bank select (every preset)", {shortEvent(0xC0, 80), shortEvent(0xB1, 0, 1)}, {}},
        {"a fine bank select (every preset)", {shortEvent(0xB4, 32, 1)}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::sdl::presetsSelectedBy(c.events), c.presets) << c.name;
}

TEST(SoundfontSubset, TheGamesSongSoundsSampleForSampleAsFromTheWholeSoundfont) {
    auto font = systemSoundfont();
    auto song = resources::embedded().find(platform::ResourceType::RcData, 393);
    if (!font || !song) GTEST_SKIP() << "needs a General MIDI soundfont";
    auto read = audio::readMidiSong(*song);
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(read));
    auto presets = platform::sdl::presetsSelectedBy(std::get<audio::MidiSong>(read).events);
    auto whole = FluidSynth::create(*font, 44100, 0.3);
    auto cut = FluidSynth::create(*font, 44100, 0.3, presets);
    ASSERT_TRUE(whole && cut);
    // Shows that something was really cut; otherwise the comparison below would set the whole font
    // against itself.
    EXPECT_LT(cut->presetCount(), whole->presetCount());
    EXPECT_LE(cut->presetCount(), static_cast<int>(presets.size()));
    // Every instrument of the song has played within its first 20 seconds.
    auto render = [&](FluidSynth& synth) {
        platform::sdl::MidiStream stream(&synth, 44100);
        audio::MusicPlayer player(*song, stream);
        player.play();
        std::vector<std::int16_t> out(2 * 44100 * 20);
        // Pieces of 1024 frames are 2048 values. The 1764000 values make 861 full pieces, and the
        // last is cut to the 336 frames left.
        for (std::size_t at = 0; at < out.size(); at += 2 * 1024)
            stream.render(out.data() + at,
                          static_cast<int>(std::min<std::size_t>(1024, (out.size() - at) / 2)));
        return out;
    };
    auto expected = render(*whole);
    auto got = render(*cut);
    ASSERT_EQ(got.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) differing += got[i] != expected[i];
    EXPECT_EQ(differing, 0u);
}
