// The music player over the scripted MIDI stream: buffers, the endless loop, play and stop.
#include <gtest/gtest.h>

#include <numeric>

#include "audio/midi_reader.h"
#include "audio/music_player.h"
#include "crafted_audio.h"
#include "platform/fake/scripted_midi_output.h"
#include "resources/embedded.h"

using audio::MusicPlayer;
using audiotest::Bytes;
using audiotest::Smf;
using platform::fake::ScriptedMidiOutput;

namespace {

// Reads as four stored events: the tempo from the first track, then program change, note on and
// note off from the second. The end-of-track markers are not stored. So few events fit in one
// buffer, which the tests below count on.
Bytes shortSong() {
    Smf s(96);
    s.track().tempo(0, 500000).endTrack();
    s.track().event(0, {0xC0, 1}).event(0, {0x90, 60, 100}).event(96, {0x80, 60, 0}).endTrack();
    return s.bytes();
}

// Compares only the start of the log, so entries after the expected ones are ignored. The min
// keeps the range inside a log that is too short, which then fails as unequal instead of being
// read past its end.
void expectLogContains(const ScriptedMidiOutput& m, std::vector<std::string> expected) {
    EXPECT_EQ(
        std::vector<std::string>(
            m.log().begin(), m.log().begin() + static_cast<long>(std::min(expected.size(), m.log().size()))),
        expected);
}

}  // namespace

TEST(MusicPlayer, LoadingOpensThePausedStreamWithTheFirstBufferQueued) {
    ScriptedMidiOutput midi;
    MusicPlayer p(shortSong(), midi);
    EXPECT_EQ(p.state(), MusicPlayer::State::Ready);
    // The 4 is the number of events in buffer 0, and queuing comes only after the division is set
    // and the buffer prepared.
    expectLogContains(midi, {"open", "division 96", "prepare 0 4", "queue 0"});
    EXPECT_FALSE(midi.isRunning());
    p.play();
    EXPECT_EQ(p.state(), MusicPlayer::State::Playing);
    EXPECT_TRUE(midi.isRunning());
}

TEST(MusicPlayer, ASongLikeTheGamesFillsBuffersOf5100And570) {
    ScriptedMidiOutput midi;
    MusicPlayer p(audiotest::songLikeTheGames(), midi);
    ASSERT_EQ(p.state(), MusicPlayer::State::Ready);
    EXPECT_EQ(p.bufferSizes(), (std::vector<std::size_t>{5100, 570}));
    ASSERT_EQ(midi.prepared().size(), 2u);
    // Equal pointers show that the buffers are views into the player's own event list, not copies.
    // That list must therefore stay in place while the stream holds them.
    EXPECT_EQ(midi.prepared()[0].data(), p.events().data());
    EXPECT_EQ(midi.prepared()[1].data(), p.events().data() + 5100);
    EXPECT_EQ(midi.prepared()[1].size(), 570u);
}

TEST(MusicPlayer, TheGamesSongFillsBuffersOf5100And570) {
    auto song = resources::embedded().find(platform::ResourceType::RcData, 393);
    if (!song) GTEST_SKIP() << "RCDATA 393 is not generated yet";
    auto read = audio::readMidiSong(*song);
    ASSERT_TRUE(std::holds_alternative<audio::MidiSong>(read));
    const auto& s = std::get<audio::MidiSong>(read);
    EXPECT_EQ(s.format, 1);
    EXPECT_EQ(s.trackCount, 16);
    EXPECT_EQ(s.division, 384);
    EXPECT_EQ(s.tempoEvents, 1u);
    // The top byte 0x01 marks a tempo event and the low 24 bits hold microseconds per quarter
    // note: 322580 is about 186 beats a minute.
    EXPECT_EQ(s.events.front().event, 0x01000000u | 322580);
    // 360 quarter notes of 384 ticks are 138240, plus one tick.
    EXPECT_EQ(s.totalTicks, 138241u);
    ScriptedMidiOutput midi;
    MusicPlayer p(*song, midi);
    EXPECT_EQ(p.bufferSizes(), (std::vector<std::size_t>{5100, 570}));
}

TEST(MusicPlayer, TheDoneHandlerQueuesTheNextBufferSoTheSongLoopsFromItsFirstEvent) {
    ScriptedMidiOutput midi;
    MusicPlayer p(audiotest::songLikeTheGames(), midi);
    p.play();
    // Two buffers make one round, so six finished buffers are three rounds. Each finish must find
    // a buffer that the done handler queued after the one before.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(midi.finishBuffer()) << i;
    // Three times round: every event exactly once per round, the last followed by the first.
    const auto& all = p.events();
    ASSERT_EQ(midi.played().size(), 3 * all.size());
    for (std::size_t i = 0; i < midi.played().size(); ++i) {
        // The modulo wraps the index: with 5670 events, played event 5670 is compared with event 0
        // again.
        ASSERT_EQ(midi.played()[i].event, all[i % all.size()].event) << i;
        ASSERT_EQ(midi.played()[i].deltaTime, all[i % all.size()].deltaTime) << i;
    }
    EXPECT_EQ(midi.queued(), (std::deque<platform::MidiBuffer>{0}));
}

TEST(MusicPlayer, ASingleBufferIsQueuedAgainEachTime) {
    ScriptedMidiOutput midi;
    MusicPlayer p(shortSong(), midi);
    p.play();
    for (int i = 0; i < 3; ++i) midi.finishBuffer();
    // Three passes of the song's four events.
    EXPECT_EQ(midi.played().size(), 12u);
    EXPECT_EQ(midi.queued(), (std::deque<platform::MidiBuffer>{0}));
}

TEST(MusicPlayer, StopClosesAndPlayStartsAgainFromTheBeginning) {
    ScriptedMidiOutput midi;
    midi.reportDoneOnStop = true;  // as the multimedia system does
    MusicPlayer p(audiotest::songLikeTheGames(), midi);
    p.stop();
    EXPECT_EQ(p.state(), MusicPlayer::State::Ready) << "stop does nothing before play";
    p.play();
    // Moves the song past buffer 0, so that a resumed song could be told from a restarted one
    // below.
    midi.finishBuffer();  // the second buffer is now queued
    p.stop();
    EXPECT_EQ(p.state(), MusicPlayer::State::Stopped);
    EXPECT_FALSE(midi.isOpen());
    EXPECT_FALSE(midi.queuedWhileClosed()) << "a buffer handed back by stop was queued again";
    p.stop();
    EXPECT_EQ(midi.opens(), 1);

    p.play();
    EXPECT_EQ(p.state(), MusicPlayer::State::Playing);
    EXPECT_EQ(midi.opens(), 2);
    // The reopened stream has to be given its division again, not just its buffers.
    EXPECT_EQ(midi.timeDivision(), 384u);
    EXPECT_EQ(midi.queued(), (std::deque<platform::MidiBuffer>{0})) << "from the beginning";
    // Finishing buffer 0 must lead to buffer 1, which shows that the player's place in the loop
    // was reset along with the queue.
    midi.finishBuffer();
    EXPECT_EQ(midi.queued(), (std::deque<platform::MidiBuffer>{1}));
    // Playing while already playing must not open the stream a second time.
    p.play();
    EXPECT_EQ(midi.opens(), 2);
}

TEST(MusicPlayer, TheDestructorClosesTheStreamInEveryStateThatHoldsIt) {
    // Without play the player is Ready and holds an open, paused stream; with it, the stream is
    // running. The output is declared outside the inner block because it must outlive the player
    // that refers to it.
    for (bool playing : {false, true}) {
        ScriptedMidiOutput midi;
        midi.reportDoneOnStop = true;
        {
            MusicPlayer p(shortSong(), midi);
            if (playing) p.play();
        }
        EXPECT_FALSE(midi.isOpen()) << playing;
        EXPECT_FALSE(midi.queuedWhileClosed()) << playing;
    }
}

TEST(MusicPlayer, FailuresLeaveThePlayerFailedAndSilent) {
    Bytes truncated = shortSong();
    // Cuts into the closing end-of-track event, so the last track's declared length runs past the
    // end of the data.
    truncated.resize(truncated.size() - 3);
    struct Case {
        const char* name;
        Bytes song;
        void (*setUp)(ScriptedMidiOutput&);
    } cases[] = {
        {"no events", Smf().track().endTrack(10).bytes(), [](ScriptedMidiOutput&) {}},
        {"truncated", truncated, [](ScriptedMidiOutput&) {}},
        {"empty", Bytes{}, [](ScriptedMidiOutput&) {}},
        {"division 0", Smf(0).track().event(0, {0xC0, 1}).endTrack().bytes(), [](ScriptedMidiOutput&) {}},
        {"no stream", shortSong(), [](ScriptedMidiOutput& m) { m.failOpen = true; }},
        {"prepare fails", audiotest::songLikeTheGames(), [](ScriptedMidiOutput& m) { m.failPrepareAt = 1; }},
        {"queue fails", shortSong(), [](ScriptedMidiOutput& m) { m.failQueue = true; }},
    };
    for (const auto& c : cases) {
        ScriptedMidiOutput midi;
        // Has to come before the player is built, because the constructor already loads the song
        // and opens the stream.
        c.setUp(midi);
        MusicPlayer p(c.song, midi);
        EXPECT_EQ(p.state(), MusicPlayer::State::Failed) << c.name;
        EXPECT_FALSE(midi.isOpen()) << c.name;
        // Neither call may bring a failed player out of its state or start the stream.
        p.play();
        p.stop();
        EXPECT_EQ(p.state(), MusicPlayer::State::Failed) << c.name;
        EXPECT_FALSE(midi.isRunning()) << c.name;
    }
}

TEST(MusicPlayer, AStreamThatCannotReopenFailsThePlayer) {
    ScriptedMidiOutput midi;
    MusicPlayer p(shortSong(), midi);
    p.play();
    p.stop();
    midi.failOpen = true;
    p.play();
    EXPECT_EQ(p.state(), MusicPlayer::State::Failed);
    // The stream could open again now, but play does not retry from Failed.
    midi.failOpen = false;
    p.play();
    EXPECT_EQ(p.state(), MusicPlayer::State::Failed);
}
