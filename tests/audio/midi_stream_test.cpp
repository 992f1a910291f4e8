// The sequencer of the MIDI stream, driven by hand on the test thread with a recording synthesiser.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "audio/music_player.h"
#include "crafted_audio.h"
#include "platform/sdl/midi_stream.h"

using platform::MidiStreamEvent;
using platform::sdl::MidiStream;

namespace {

// Drives the MIDI stream by calling render() directly and checks which messages reach the
// synthesiser and at which frame. RecordingSynth counts the frames it renders and stamps each
// message with the count so far, so a stamp is right only if the stream renders up to an event
// before sending it. Done collects the finished buffers and can queue them again from inside the
// callback, which turns a buffer into a loop. Playing takes a fixed order: open, prepare, queue,
// restart, then render.
struct Message {
    std::uint64_t frame;
    std::uint8_t status, d1, d2;
    bool operator==(const Message&) const = default;
};

class RecordingSynth : public platform::sdl::MidiSynth {
public:
    std::vector<Message> messages;
    std::uint64_t frame = 0;
    int soundsOff = 0, resets = 0;

    void send(std::uint8_t s, std::uint8_t a, std::uint8_t b) override {
        messages.push_back({frame, s, a, b});
    }
    void render(std::int16_t* out, int frames) override {
        // Two samples per frame, left and right. The constant 1000 tells rendered sound from the
        // zeros renderFrames() starts with.
        for (int i = 0; i < 2 * frames; ++i) out[i] = 1000;
        frame += static_cast<std::uint64_t>(frames);
    }
    void allSoundsOff() override { ++soundsOff; }
    void reset() override { ++resets; }
};

struct Done : platform::MidiDoneHandler {
    std::vector<platform::MidiBuffer> done;
    bool requeue = false;
    void bufferDone(platform::MidiOutput& s, platform::MidiBuffer b) override {
        done.push_back(b);
        // Queues from within the stream's own callback, so queue() has to work while render() is
        // still running.
        if (requeue) s.queue(b);
    }
};

// The message is packed with the status in the lowest byte: 0x643C90 is status 0x90, then 60
// (0x3C), then 100 (0x64).
MidiStreamEvent shortEvent(std::uint32_t delta, std::uint32_t msg) { return {delta, 0, msg}; }
// The 0x01 in the top byte marks a tempo event, and the low 24 bits hold microseconds per quarter.
MidiStreamEvent tempoEvent(std::uint32_t delta, std::uint32_t us) { return {delta, 0, 0x01000000u | us}; }

// Renders in callback-sized pieces, as the audio thread does.
std::vector<std::int16_t> renderFrames(MidiStream& s, int frames, int period = 512) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames), 0);
    // The last piece is cut to what is left: 1000 frames go out as 512 and 488.
    for (int pos = 0; pos < frames; pos += period)
        s.render(out.data() + 2 * pos, std::min(period, frames - pos));
    return out;
}

}  // namespace

TEST(MidiStream, PlaysEventsAtTheFrameTheTempoAndDivisionPutThemOn) {
    RecordingSynth synth;
    MidiStream stream(&synth, 48000);
    Done done;
    // 384 ticks per quarter at 500000 us: a tick is 62.5 frames at 48 kHz.
    std::vector<MidiStreamEvent> events = {
        shortEvent(0, 0x643C90),    // frame 0
        shortEvent(1, 0x003C80),    // 62.5 -> frame 62
        shortEvent(1, 0x643E90),    // 125 -> frame 125: the half frame is carried, not lost
        tempoEvent(382, 250000),    // tick 384, frame 24000; twice as fast from here
        shortEvent(384, 0x7F7FEF),  // + 12000 = 36000; pitch bend on channel 16
        shortEvent(0, 0x2AC5),      // program change, same instant
    };
    ASSERT_TRUE(stream.open(done));
    ASSERT_TRUE(stream.setTimeDivision(384));
    auto b = stream.prepare(events);
    ASSERT_TRUE(stream.queue(b));
    renderFrames(stream, 1000);
    EXPECT_TRUE(synth.messages.empty()) << "nothing plays before restart";
    // Makes the stamps count from the restart, whatever was rendered before it.
    synth.frame = 0;
    ASSERT_TRUE(stream.restart());
    // Pieces of 441 frames put the events inside a piece rather than on its edge: frame 36000 lies
    // 279 frames into its piece.
    renderFrames(stream, 40000, 441);
    // Six events went in and five messages come out, because the tempo change is for the stream
    // alone.
    EXPECT_EQ(synth.messages, (std::vector<Message>{{0, 0x90, 60, 100},
                                                    {62, 0x80, 60, 0},
                                                    {125, 0x90, 62, 100},
                                                    {36000, 0xEF, 0x7F, 0x7F},
                                                    {36000, 0xC5, 0x2A, 0}}));
    EXPECT_EQ(done.done, (std::vector<platform::MidiBuffer>{b}));
}

TEST(MidiStream, AFinishedBufferIsReportedAndTheRequeuedOneFollowsSeamlessly) {
    RecordingSynth synth;
    MidiStream stream(&synth, 48000);
    Done done;
    done.requeue = true;
    std::vector<MidiStreamEvent> loop = {shortEvent(0, 0x90),
                                         shortEvent(24, 0x80)};  // 24 ticks = 6000 frames
    ASSERT_TRUE(stream.open(done));
    // No tempo is sent, so the default of 500000 us per quarter applies: 24 of 96 ticks are a
    // quarter of 24000 frames.
    stream.setTimeDivision(96);
    ASSERT_TRUE(stream.queue(stream.prepare(loop)));
    stream.restart();
    renderFrames(stream, 20000);
    std::vector<std::uint64_t> at;
    for (const auto& m : synth.messages) at.push_back(m.frame);
    // A buffer ends with its last event, so the next round begins on that same frame, after the
    // message that closed the round before: 6000 appears twice.
    EXPECT_EQ(at, (std::vector<std::uint64_t>{0, 6000, 6000, 12000, 12000, 18000, 18000}));
    // The rounds end at 6000, 12000 and 18000. The fourth would end at 24000, past the 20000
    // frames rendered.
    EXPECT_EQ(done.done.size(), 3u);
}

TEST(MidiStream, StopSilencesAtOnceAndDropsTheQueueWithoutReportingIt) {
    RecordingSynth synth;
    MidiStream stream(&synth, 48000);
    Done done;
    // The second event lies 1000 quarters away, so the buffer is still unfinished when the stream
    // stops.
    std::vector<MidiStreamEvent> events = {shortEvent(0, 0x643C90), shortEvent(96000, 0x80)};
    ASSERT_TRUE(stream.open(done));
    stream.setTimeDivision(96);
    stream.queue(stream.prepare(events));
    stream.restart();
    renderFrames(stream, 1024);
    ASSERT_EQ(synth.messages.size(), 1u);
    // Only the difference counts, as opening or starting may already have silenced the
    // synthesiser.
    int offBefore = synth.soundsOff;
    stream.stop();
    // Rendering once more before the check lets the silencing happen either in stop() or in the
    // next callback.
    renderFrames(stream, 512);
    EXPECT_EQ(synth.soundsOff, offBefore + 1);
    stream.restart();
    renderFrames(stream, 4096);
    // If the buffer were played again, its event at tick 0 would add a second message.
    EXPECT_EQ(synth.messages.size(), 1u) << "the dropped buffer does not come back";
    EXPECT_TRUE(done.done.empty());
}

TEST(MidiStream, AClosedStreamLeavesTheMixAloneAndRefusesCalls) {
    RecordingSynth synth;
    MidiStream stream(&synth, 44100);
    Done done;
    std::vector<MidiStreamEvent> events = {shortEvent(0, 0x90)};
    EXPECT_FALSE(stream.queue(0));
    EXPECT_EQ(stream.prepare(events), -1);
    ASSERT_TRUE(stream.open(done));
    EXPECT_FALSE(stream.open(done)) << "one stream at a time";
    EXPECT_FALSE(stream.setTimeDivision(0));
    EXPECT_EQ(stream.prepare({}), -1);
    // No buffer has been prepared at this point, so 3 names none.
    EXPECT_FALSE(stream.queue(3));
    stream.close();
    auto closed = renderFrames(stream, 64);
    // renderFrames() hands over zeros, so a zero here means that the closed stream wrote nothing
    // audible.
    EXPECT_EQ(closed[0], 0);
    EXPECT_FALSE(stream.restart());

    MidiStream noSynth(nullptr, 44100);
    EXPECT_FALSE(noSynth.open(done));
}

TEST(MidiStream, TheSynthesiserRunsOnlyWhileTheStreamPlays) {
    RecordingSynth synth;
    MidiStream stream(&synth, 44100);
    Done done;
    std::vector<MidiStreamEvent> events = {shortEvent(0, 0x643C90), shortEvent(96000, 0x80)};
    // Each step, then how many frames the synthesiser must have rendered of the next 2048.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::uint64_t rendered;
    };
    // The steps run in order on one stream, each starting from the state the last one left, so
    // they cannot be reordered or run alone.
    const std::vector<Step> steps = {
        {"opened and queued, not started",
         [&] {
             stream.open(done);
             stream.setTimeDivision(96);
             stream.queue(stream.prepare(events));
         },
         0},
        {"started", [&] { stream.restart(); }, 2048},
        {"stopped", [&] { stream.stop(); }, 0},
        {"closed", [&] { stream.close(); }, 0},
    };
    for (const auto& step : steps) {
        step.act();
        // The synthesiser's count runs on through all steps, so each step is measured as a
        // difference.
        std::uint64_t before = synth.frame;
        auto mix = renderFrames(stream, 2048, 1024);
        EXPECT_EQ(synth.frame - before, step.rendered) << step.what;
        // Looks at the left sample of the very last frame, so the sound must reach the end of the
        // second piece.
        EXPECT_EQ(mix[2 * 2047], step.rendered ? 1000 : 0) << step.what << ": the mix stays silent";
    }
}

TEST(MidiStream, ASongAtASingleInstantCannotHangTheCallback) {
    RecordingSynth synth;
    MidiStream stream(&synth, 44100);
    Done done;
    done.requeue = true;
    // With delay 0 and requeueing, the next event is due the moment the buffer ends. A sequencer
    // that ran until nothing was due would never return from render().
    std::vector<MidiStreamEvent> events = {shortEvent(0, 0xC0)};
    stream.open(done);
    stream.queue(stream.prepare(events));
    stream.restart();
    renderFrames(stream, 1024);
    EXPECT_GT(synth.messages.size(), 0u);
    // All 1024 frames must be rendered, however many messages were sent in between.
    EXPECT_EQ(synth.frame, 1024u) << "time went on";
}

TEST(MidiStream, TheEventAfterAFullInstantStillPlaysOnTime) {
    // Exactly the per-instant limit of events at tick 0, then the song goes on a tick later.
    RecordingSynth synth;
    MidiStream stream(&synth, 48000);
    Done done;
    // These share frame 0 and fill the limit exactly. The two events behind them show whether
    // reaching it delays or loses what follows.
    std::vector<MidiStreamEvent> events(20000, shortEvent(0, 0x2AC0));
    events.push_back(shortEvent(1, 0x643C90));  // frame 62
    events.push_back(shortEvent(1, 0x003C80));  // frame 125
    stream.open(done);
    stream.setTimeDivision(384);
    stream.queue(stream.prepare(events));
    stream.restart();
    renderFrames(stream, 48000);
    // 20000 plus 2: nothing is dropped and nothing is sent twice.
    ASSERT_EQ(synth.messages.size(), 20002u);
    EXPECT_EQ(synth.messages[20000], (Message{62, 0x90, 60, 100}));
    EXPECT_EQ(synth.messages[20001], (Message{125, 0x80, 60, 0}));
    // The first buffer prepared on a stream has the number 0, and it is reported once.
    EXPECT_EQ(done.done, (std::vector<platform::MidiBuffer>{0}));
}

TEST(MidiStream, TheMusicPlayerLoopsTheSongThroughTheSequencer) {
    RecordingSynth synth;
    MidiStream stream(&synth, 48000);
    audiotest::Smf s(96);
    // The 12 ticks before the end of track do not lengthen the loop: the second round begins at
    // 3000, not at 6000.
    s.track().tempo(0, 500000).event(0, {0x90, 60, 100}).event(12, {0x80, 60, 0}).endTrack(12);
    audio::MusicPlayer player(s.bytes(), stream);
    ASSERT_EQ(player.state(), audio::MusicPlayer::State::Ready);
    player.play();
    // Three rounds of 3000 frames and a little more, enough to catch the first note of the fourth.
    renderFrames(stream, 3 * 3000 + 100);
    std::vector<std::uint64_t> at;
    for (const auto& m : synth.messages) at.push_back(m.frame);
    // Note on at 0, off at 3000 (12 ticks); the loop starts again right after the last event.
    EXPECT_EQ(at, (std::vector<std::uint64_t>{0, 3000, 3000, 6000, 6000, 9000, 9000}));
    player.stop();
    auto after = renderFrames(stream, 512);
    EXPECT_EQ(after[0], 0) << "the closed stream renders nothing";

    // Clearing the messages and the frame count lets the second run be compared from 0, as if it
    // were the first.
    synth.messages.clear();
    synth.frame = 0;
    player.play();
    renderFrames(stream, 3100);
    // Note on at 0, note off at 3000 and the next round's note on at 3000 all fall within 3100
    // frames.
    ASSERT_EQ(synth.messages.size(), 3u) << "the song again from its beginning";
    EXPECT_EQ(synth.messages[0], (Message{0, 0x90, 60, 100}));
}
