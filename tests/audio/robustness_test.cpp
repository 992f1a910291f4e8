// Damaged copies of the game's sounds and song: the readers stay inside the bytes, refuse what
// they cannot read, and what they accept holds together; the music player survives a bad song.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "audio/wave_reader.h"
#include "crafted_audio.h"
#include "platform/fake/silent_audio.h"
#include "resources/embedded.h"
#include "tests/mutations.h"

using audiotest::Smf;
using kestest::Bytes;

namespace {

Bytes resourceBytes(platform::ResourceType type, int id) {
    auto found = resources::embedded().find(type, id);
    if (!found) return {};
    return Bytes(found->begin(), found->end());
}

Bytes prefix(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

// The offsets of the RIFF size and of every chunk's size, for the mutator to aim at.
std::vector<std::size_t> waveSizeFields(const Bytes& wave) {
    std::vector<std::size_t> fields = {4};
    for (std::size_t pos = 12; pos + 8 <= wave.size();) {
        fields.push_back(pos + 4);
        std::uint32_t size = wave[pos + 4] | wave[pos + 5] << 8 | wave[pos + 6] << 16 |
                             static_cast<std::uint32_t>(wave[pos + 7]) << 24;
        pos += 8 + size + (size & 1);
    }
    return fields;
}

void checkWave(const Bytes& bytes) {
    const auto sound = audio::readWave(bytes);
    if (!sound) return;
    // The samples are a view into the given bytes, never past them.
    const std::uint8_t* begin = bytes.data();
    const std::uint8_t* end = begin + bytes.size();
    if (!sound->samples.empty()) {
        EXPECT_GE(sound->samples.data(), begin);
        EXPECT_LE(sound->samples.data() + sound->samples.size(), end);
        EXPECT_GE(sound->samples.data(), begin + 20);  // behind at least RIFF, WAVE and a chunk header
    }
}

void checkSong(const Bytes& bytes) {
    const auto read = audio::readMidiSong(bytes);
    if (const auto* error = std::get_if<audio::MidiReadError>(&read)) {
        EXPECT_FALSE(error->message.empty());
        return;
    }
    const auto& song = std::get<audio::MidiSong>(read);
    ASSERT_FALSE(song.events.empty());
    EXPECT_EQ(song.trackCount, bytes[10] << 8 | bytes[11]);
    EXPECT_EQ(song.division, bytes[12] << 8 | bytes[13]);
    // Every stored event took at least two bytes of the file: a delta and a data byte.
    EXPECT_LE(song.events.size(), bytes.size() / 2);
    std::size_t tempos = 0;
    for (const auto& e : song.events) {
        const std::uint32_t kind = e.event >> 24;
        if (kind == platform::midiEventTempo) {
            ++tempos;
        } else {
            ASSERT_EQ(kind, 0u);
            const std::uint8_t status = e.event & 0xFF;
            EXPECT_GE(status, 0x80);
            EXPECT_LT(status, 0xF0);
        }
    }
    EXPECT_EQ(tempos, song.tempoEvents);
}

// A small song with every kind of event the reader handles, for cuts at every length.
Bytes craftedSong() {
    Smf s(96);
    s.track().tempo(0, 500000).event(0, {0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g'}).endTrack();
    s.track()
        .event(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})
        .event(0, {0xC0, 5})
        .event(0, {0x90, 60, 100})
        .event(48, {62, 90})  // running status
        .event(0, {0xD0, 40})
        .event(0, {0xE0, 0, 64})
        .event(200, {0xB0, 7, 100})
        .event(0, {0xF8})
        .tempo(10, 400000)
        .event(96, {0x80, 60, 0})
        .endTrack(5);
    return s.bytes();
}

}  // namespace

// Every sound effect the game ships, damaged in every way the mutator knows.
TEST(AudioRobustness, DamagedWavesAreRefusedOrReadInsideTheirBytes) {
    kestest::Mutator mutator(386);
    for (int id : {386, 387, 388, 389, 391, 392}) {
        SCOPED_TRACE("WAVE " + std::to_string(id));
        const Bytes good = resourceBytes(platform::ResourceType::Wave, id);
        ASSERT_TRUE(audio::readWave(good).has_value());
        for (std::size_t n : kestest::cutLengths(good.size())) checkWave(prefix(good, n));
        const auto fields = waveSizeFields(good);
        for (int trial = 0; trial < 2000; ++trial) checkWave(mutator.damage(good, fields));
    }
}

// Sizes at their extremes in the chunks' headers: neither the RIFF size nor a chunk size may take
// the walk outside the bytes.
TEST(AudioRobustness, HugeWaveSizes) {
    const Bytes good = resourceBytes(platform::ResourceType::Wave, 391);
    const auto fields = waveSizeFields(good);
    for (std::size_t at : fields)
        for (std::uint32_t v : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF8u}) {
            Bytes bad = good;
            for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
            checkWave(bad);
            if (at != 4) {
                EXPECT_FALSE(audio::readWave(bad).has_value()) << "size field at " << at;
            }
        }
}

TEST(AudioRobustness, DamagedSongsAreRefusedWithAReasonOrReadWhole) {
    // Header length, track count, division, the first track's length.
    const std::vector<std::size_t> fields = {4, 10, 12, 18};
    kestest::Mutator mutator(393);
    const Bytes crafted = craftedSong();
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(audio::readMidiSong(crafted)));
    for (std::size_t n = 0; n < crafted.size(); ++n) checkSong(prefix(crafted, n));
    for (int trial = 0; trial < 3000; ++trial) checkSong(mutator.damage(crafted, fields));

    const Bytes game = resourceBytes(platform::ResourceType::RcData, 393);
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(audio::readMidiSong(game)));
    for (std::size_t n : kestest::cutLengths(game.size(), 256, 128)) checkSong(prefix(game, n));
    for (int trial = 0; trial < 300; ++trial) checkSong(mutator.damage(game, fields));
}

// A long variable-length number, a meta length past the end, and 65535 tracks declared in a
// short file: each is an error with a reason, found without reading past the bytes.
TEST(AudioRobustness, SongLengthsAtTheirExtremes) {
    Bytes longDelta = craftedSong();
    longDelta.insert(longDelta.begin() + 22, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    Bytes longMeta = craftedSong();
    longMeta.resize(22);
    longMeta.insert(longMeta.end(), {0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'x'});
    Bytes manyTracks = craftedSong();
    manyTracks[10] = manyTracks[11] = 0xFF;
    for (const Bytes& bad : {longDelta, longMeta, manyTracks}) {
        const auto read = audio::readMidiSong(bad);
        ASSERT_TRUE(std::holds_alternative<audio::MidiReadError>(read));
        EXPECT_FALSE(std::get<audio::MidiReadError>(read).message.empty());
    }
}

// The player over damaged songs: failed and silent, or ready with every event in its buffers; a
// good song afterwards plays again.
TEST(AudioRobustness, MusicPlayerLoadsDamagedSongs) {
    const struct {
        Bytes song;
        int trials;
    } songs[] = {{craftedSong(), 1500}, {resourceBytes(platform::ResourceType::RcData, 393), 100}};
    kestest::Mutator mutator(7);
    platform::fake::SilentMidiOutput midi;
    for (const auto& [good, trials] : songs) {
        audio::MusicPlayer player(good, midi);
        ASSERT_EQ(player.state(), audio::MusicPlayer::State::Ready);
        for (int trial = 0; trial < trials; ++trial) {
            const Bytes bad = mutator.damage(good, {10, 12});
            const bool loaded = player.load(bad);
            const auto read = audio::readMidiSong(bad);
            const auto* song = std::get_if<audio::MidiSong>(&read);
            // The silent stream refuses a division of 0, so such a song fails too.
            EXPECT_EQ(loaded, song != nullptr && song->division != 0);
            if (loaded) {
                EXPECT_EQ(player.state(), audio::MusicPlayer::State::Ready);
                const auto sizes = player.bufferSizes();
                EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}),
                          player.events().size());
                player.play();
                EXPECT_EQ(player.state(), audio::MusicPlayer::State::Playing);
                player.stop();
            } else {
                EXPECT_EQ(player.state(), audio::MusicPlayer::State::Failed);
                player.play();  // does nothing
                EXPECT_EQ(player.state(), audio::MusicPlayer::State::Failed);
            }
        }
        EXPECT_TRUE(player.load(good));
        player.play();
        EXPECT_EQ(player.state(), audio::MusicPlayer::State::Playing);
    }
}
