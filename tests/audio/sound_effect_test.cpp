// Sound effects over the recording device: the buffers, their rotation, the fallback, the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound_effect.h"
#include "audio/sound_system.h"
#include "crafted_audio.h"
#include "platform/fake/memory_resources.h"
#include "platform/fake/recording_sound_output.h"

using platform::ResourceType;
using platform::fake::RecordingSoundOutput;

namespace {

struct Effects : ::testing::Test {
    // `out` comes before `system`, which is built from it; members are made in the order they are
    // declared.
    RecordingSoundOutput out;
    platform::fake::MemoryResources resources;
    audio::SoundSystem system{out};
    std::vector<std::string> fatal;

    Effects() {
        resources.add(ResourceType::Wave, 386, audiotest::sineWave(440, 50, 11025, 16));
        resources.add(ResourceType::Wave, 387, audiotest::sineWave(660, 50));
        // The header is there but no format or data chunk follows, so there is no sound to read.
        resources.add(ResourceType::Wave, 388, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
        resources.add(ResourceType::Wave, "CLICK", audiotest::sineWave(880, 20));
        // Keeps each fatal message as caption and text and then returns, so that a test can see
        // what the code does after it.
        system.setFatalErrorHandler([this](const std::string& text, const std::string& caption) {
            fatal.push_back(caption + ": " + text);
        });
    }

    int plays(std::size_t i) const { return out.buffers()[i].plays; }
};

}  // namespace

TEST_F(Effects, MakesAMasterAndTwoDuplicatesOfTheSound) {
    system.initialise();
    audio::SoundEffect e(system, resources);
    ASSERT_TRUE(e.load(386));
    EXPECT_TRUE(e.usesDevice());
    ASSERT_EQ(out.buffers().size(), 3u);
    EXPECT_EQ(out.buffers()[0].format.bitsPerSample, 16);
    // 11025 Hz for 50 ms is 551 whole samples, at two bytes each.
    EXPECT_EQ(out.buffers()[0].pcm.size(), 551u * 2);
    // Buffer 0 is the master and 1 and 2 are its copies; the other tests count on that order.
    EXPECT_EQ(out.buffers()[1].source, out.buffers()[0].handle);
    EXPECT_EQ(out.buffers()[2].source, out.buffers()[0].handle);
}

TEST_F(Effects, TwoQuickPlaysOverlapOnTheDuplicatesAndAThirdIsNotHeard) {
    system.initialise();
    audio::SoundEffect e(system, resources);
    ASSERT_TRUE(e.load(387));
    e.play();
    e.play();
    EXPECT_TRUE(out.buffers()[1].playing);
    EXPECT_TRUE(out.buffers()[2].playing);
    e.play();  // copy 1 again: still sounding, it simply goes on
    EXPECT_EQ(plays(1), 1);
    EXPECT_EQ(plays(2), 1);
    EXPECT_EQ(plays(0), 0) << "the master is never played";

    // The third call was not heard but still used up copy 1's turn, so the fourth falls to copy 2;
    // finishing that copy first lets it start afresh.
    out.finish(out.buffers()[2].handle);
    e.play();  // copy 2's turn, and it has finished: heard
    EXPECT_EQ(plays(2), 2);
    EXPECT_EQ(plays(1), 1);
}

TEST_F(Effects, EveryPlaySetsPanOnTheMasterAndVolumeOnAllThree) {
    system.initialise();
    audio::SoundEffect e(system, resources);
    ASSERT_TRUE(e.load(387));
    out.clearLog();
    e.play();
    // Log entries name handles, which start at 1, while buffers() counts from 0: handle 1 is the
    // master, and "play 2" starts the first copy, buffers()[1].
    std::vector<std::string> expected = {"status 1",   "status 2",   "status 3",   "pan 1 0",
                                         "volume 1 0", "volume 2 0", "volume 3 0", "play 2"};
    EXPECT_EQ(out.log(), expected);
}

TEST_F(Effects, LostBuffersAreRestoredInOrderStoppingAtTheFirstFailure) {
    system.initialise();
    audio::SoundEffect e(system, resources);
    ASSERT_TRUE(e.load(387));
    out.loseAll();
    out.clearLog();
    e.play();
    // The first three entries are the status queries, so the restores are entries 3 to 5.
    EXPECT_EQ(std::vector<std::string>(out.log().begin() + 3, out.log().begin() + 6),
              (std::vector<std::string>{"restore 1", "restore 2", "restore 3"}));
    EXPECT_TRUE(out.buffers()[1].playing);

    out.loseAll();
    out.failRestore = true;
    out.clearLog();
    e.play();
    // With the master's restore failing, no other is tried and the play goes straight on to the
    // pan.
    EXPECT_EQ(out.log()[3], "restore 1");
    EXPECT_EQ(out.log()[4], "pan 1 0");
}

TEST_F(Effects, AMissingResourceLeavesTheEffectSilent) {
    system.initialise();
    audio::SoundEffect e(system, resources);
    EXPECT_FALSE(e.load(390));
    EXPECT_FALSE(e.load("NONE"));
    out.clearLog();
    e.play();
    // An effect with nothing loaded does not even ask for a status.
    EXPECT_TRUE(out.log().empty());
    EXPECT_TRUE(out.buffers().empty());
    // A failed load does not spoil the object: it can load another sound afterwards.
    EXPECT_TRUE(e.load("CLICK"));
}

TEST_F(Effects, ASoundThatCannotBeDuplicatedIsFatalWithTheDirectSoundBox) {
    system.initialise();
    audio::SoundEffect broken(system, resources);
    EXPECT_FALSE(broken.load(388));  // no buffer from a broken WAVE, so nothing to duplicate
    out.failDuplicate = true;
    audio::SoundEffect e(system, resources);
    EXPECT_FALSE(e.load(387));
    // Two failed loads leave two messages in all, though each load wants two copies.
    EXPECT_EQ(fatal, (std::vector<std::string>{"DirectSound: Error Duplicating SoundBuffer",
                                               "DirectSound: Error Duplicating SoundBuffer"}));
    e.play();  // the handler returned: the effect stays silent
}

TEST_F(Effects, WithoutADeviceTheOneVoicePlayerPlaysTheNewestEffect) {
    out.failCreateDevice = true;
    system.initialise();
    EXPECT_FALSE(system.isAvailable());
    audio::SoundEffect a(system, resources), b(system, resources), broken(system, resources);
    ASSERT_TRUE(a.load(386));
    ASSERT_TRUE(b.load(387));
    EXPECT_TRUE(broken.load(388));  // the one-voice player never duplicates: no fatal box
    EXPECT_FALSE(a.usesDevice());
    a.play();
    b.play();
    broken.play();
    // Three plays leave two entries: the broken sound loads but does not reach the output, so
    // entry 1 is the one from `b`.
    ASSERT_EQ(out.oneVoicePlays().size(), 2u);
    auto newest = audio::readWave(*resources.find(ResourceType::Wave, 387))->samples;
    EXPECT_TRUE(std::ranges::equal(out.oneVoicePlays()[1], newest));
    EXPECT_TRUE(fatal.empty());

    out.noOutputAtAll = true;
    a.play();  // silent, and the game runs on
}

TEST_F(Effects, ANewDeviceCutsTheOldBuffersAndTheReloadUsesTheNewOne) {
    system.initialise();
    audio::SoundEffect e(system, resources);
    ASSERT_TRUE(e.load(387));
    e.play();
    // Kept now because the second initialise empties the buffer list, and the old handle is still
    // asked about after it.
    auto oldCopy = out.buffers()[1].handle;
    system.initialise();
    EXPECT_EQ(out.devicesCreated(), 2);
    EXPECT_TRUE(out.buffers().empty());
    EXPECT_FALSE(out.status(oldCopy).playing);
    ASSERT_TRUE(e.load(387));
    e.play();
    ASSERT_EQ(out.buffers().size(), 3u);
    // One play went to copy 1 before the change; had the rotation carried on, this one would have
    // gone to copy 2.
    EXPECT_EQ(plays(1), 1) << "the rotation starts again at copy 1";
}
