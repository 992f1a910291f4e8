// The Standard MIDI File reader on small crafted files.
#include <gtest/gtest.h>

#include <variant>

#include "audio/midi_reader.h"
#include "crafted_audio.h"

using audiotest::Bytes;
using audiotest::Smf;

namespace {

audio::MidiSong read(const Bytes& file) {
    auto r = audio::readMidiSong(file);
    if (auto* e = std::get_if<audio::MidiReadError>(&r)) ADD_FAILURE() << e->message;
    return std::holds_alternative<audio::MidiSong>(r) ? std::get<audio::MidiSong>(r) : audio::MidiSong{};
}

bool fails(const Bytes& file) {
    return std::holds_alternative<audio::MidiReadError>(audio::readMidiSong(file));
}

// (delta, event) pairs, for comparing whole songs at a glance.
std::vector<std::pair<std::uint32_t, std::uint32_t>> timeline(const audio::MidiSong& s) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> t;
    for (const auto& e : s.events) t.emplace_back(e.deltaTime, e.event);
    return t;
}

}  // namespace

TEST(MidiReader, StoresChannelAndTempoEventsWithDeltasFromTheSortedTimes) {
    Smf s(480);
    s.track().tempo(0, 322580).tempo(960, 500000).endTrack();
    s.track()
        .event(10, {0xC3, 5})       // program change: one data byte
        .event(0, {0x93, 60, 100})  // note on
        .event(100, {0xD3, 40})     // channel pressure
        .event(20, {0xA3, 60, 30})  // key pressure
        .event(30, {0xB3, 7, 99})   // control change
        .event(40, {0x83, 60, 0})   // note off
        .endTrack(5);
    auto song = read(s.bytes());
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.trackCount, 2);
    EXPECT_EQ(song.division, 480);
    EXPECT_EQ(song.tempoEvents, 2u);
    EXPECT_EQ(song.totalTicks, 960u);
    EXPECT_EQ(timeline(song), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                  {0, 0x01000000 | 322580},
                                  {10, 0x05C3},
                                  {0, 0x00643C93},
                                  {100, 0x28D3},
                                  {20, 0x1E3CA3},
                                  {30, 0x6307B3},
                                  {40, 0x003C83},
                                  {760, 0x01000000 | 500000},
                              }));
}

TEST(MidiReader, RunningStatusIsKeptWithinAndAcrossTracks) {
    Smf s;
    s.track().event(0, {0x90, 60, 100}).event(10, {62, 100}).endTrack();
    // The first track's end-of-track left 0xFF as the running status, so the second track's
    // opening data bytes are a meta event: here a tempo change.
    s.track().event(5, {0x51, 0x03, 0x07, 0xA1, 0x20}).endTrack();
    auto song = read(s.bytes());
    EXPECT_EQ(song.tempoEvents, 1u);
    EXPECT_EQ(timeline(song), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                  {0, 0x643C90}, {5, 0x01000000 | 500000}, {5, 0x643E90}}));
}

TEST(MidiReader, SystemAndMetaBytesSetTheRunningStatus) {
    Smf s;
    // After the text meta event the running status is 0xFF: the data byte 0x2F that follows is
    // read as the type of another meta event, an end of track.
    s.track().event(0, {0x90, 60, 100}).event(0, {0xFF, 0x01, 0x02, 'h', 'i'}).event(7, {0x2F, 0x00});
    s.track().event(3, {0xE1, 0, 64}).endTrack();
    auto song = read(s.bytes());
    EXPECT_EQ(timeline(song),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0x643C90}, {3, 0x4000E1}}));
    EXPECT_EQ(song.totalTicks, 7u);
}

TEST(MidiReader, PitchBendOnChannelSixteenIsAChannelMessage) {
    Smf s;
    s.track().event(0, {0xEF, 0x00, 0x40}).event(12, {0x7F, 0x7F}).endTrack();
    auto song = read(s.bytes());
    EXPECT_EQ(timeline(song),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0x4000EF}, {12, 0x7F7FEF}}));
}

TEST(MidiReader, SysexAndOtherMetaEventsAreSteppedOverButTheirDeltasCount) {
    Smf s;
    s.track()
        .event(0, {0xC0, 1})
        .event(50, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .event(25, {0xF7, 0x01, 0x42})
        .event(5, {0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g'})
        .event(0, {0xF8})  // a timing clock: no data
        .event(20, {0xC0, 2})
        .endTrack();
    auto song = read(s.bytes());
    EXPECT_EQ(timeline(song),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0x01C0}, {100, 0x02C0}}));
}

TEST(MidiReader, EventsAtTheSameTickComeOutInTrackOrder) {
    Smf s;
    for (std::uint8_t t = 0; t < 4; ++t)
        s.track()
            .event(96, {static_cast<std::uint8_t>(0xC0 | t), t})
            .event(0, {static_cast<std::uint8_t>(0x90 | t), 60, 1})
            .endTrack();
    auto song = read(s.bytes());
    ASSERT_EQ(song.events.size(), 8u);
    EXPECT_EQ(song.events[0].deltaTime, 96u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(song.events[i].event & 0x0F, i / 2) << i;
        if (i) {
            EXPECT_EQ(song.events[i].deltaTime, 0u);
        }
    }
}

TEST(MidiReader, AnUndefinedStatusOrADataByteWithoutStatusEndsTheTrack) {
    Smf s;
    s.track().event(0, {0x40, 0x40});  // no status seen yet: the track ends, reading stays here
    auto first = audio::readMidiSong(s.bytes());
    EXPECT_TRUE(std::holds_alternative<audio::MidiReadError>(first)) << "no event at all";

    Smf t;
    // Nothing behind the undefined byte belongs to the track any more.
    t.track().event(0, {0xC0, 1}).event(0, {0xF9}).event(0, {0xC0, 9}).endTrack();
    auto song = read(t.bytes());
    EXPECT_EQ(timeline(song), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0x01C0}}));
}

TEST(MidiReader, ASongWithoutChannelOrTempoEventsFails) {
    Smf s;
    s.track().event(0, {0xFF, 0x03, 0x01, 'x'}).event(0, {0xF0, 0x01, 0xF7}).endTrack(100);
    EXPECT_TRUE(fails(s.bytes()));
    EXPECT_TRUE(fails(Smf().bytes()));
}

TEST(MidiReader, TruncatedAndMalformedFilesFailWithoutReadingOutside) {
    Smf s;
    s.track().tempo(0, 400000).event(0, {0xF0, 0x02, 1, 0xF7}).event(200, {0x90, 60, 100}).endTrack(10);
    s.track().event(0x0FFFFFFF, {0xE5, 1, 2}).endTrack();
    Bytes file = s.bytes();
    ASSERT_FALSE(fails(file));
    for (std::size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<long>(n));
        EXPECT_TRUE(fails(cut)) << "cut at " << n;
    }

    Smf more;
    more.track().event(0, {0xC0, 1}).endTrack();
    EXPECT_TRUE(fails(more.bytes(2))) << "the header promises a second track";

    Smf longSysex;
    longSysex.track().event(0, {0xC0, 1}).event(0, {0xF0, 0x7F, 0xF7}).endTrack();
    EXPECT_TRUE(fails(longSysex.bytes()));
}

TEST(MidiReader, ReadingGoesOnPastADamagedEvent) {
    using Timeline = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // A five-byte delta keeps its low 32 bits; the events behind it stay in step.
    Bytes longDelta = Smf().bytes(1);
    longDelta.insert(longDelta.end(), {'M',  'T',  'r',  'k', 0,    0,    0, 14,   0x81, 0x81, 0x81,
                                       0x81, 0x01, 0xC0, 1,   0x05, 0xC0, 2, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(timeline(read(longDelta)), (Timeline{{0x10204081, 0x01C0}, {5, 0x02C0}}));

    // A meta length of six bytes is a length all the same.
    Smf longLength;
    longLength.track()
        .event(0, {0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02, 'h', 'i'})
        .event(3, {0xC0, 4})
        .endTrack();
    EXPECT_EQ(timeline(read(longLength.bytes())), (Timeline{{3, 0x04C0}}));

    // Tempo events too short to hold a tempo are stepped over; a whole one behind them counts.
    Smf shortTempo;
    shortTempo.track()
        .event(0, {0xFF, 0x51, 0x02, 0x07, 0xA1})
        .event(0, {0xFF, 0x51, 0x00})
        .event(0, {0xC0, 1})
        .tempo(10, 400000)
        .endTrack();
    auto song = read(shortTempo.bytes());
    EXPECT_EQ(timeline(song), (Timeline{{0, 0x01C0}, {10, 0x01000000u | 400000}}));
    EXPECT_EQ(song.tempoEvents, 1u);
}
