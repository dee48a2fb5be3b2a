#include <gtest/gtest.h>

#include "engine3d/scene/particles/sound_manager.h"
#include "testing/test_timer.h"

namespace {

using sealengine::CSoundManager;

TEST(SoundManagerTest, ChannelsAreTheSmallestFreeNumbersFrom5000) {
    CSoundManager manager;
    EXPECT_EQ(manager.AllocateChannel(), 5000);
    EXPECT_EQ(manager.AllocateChannel(), 5001);
    EXPECT_EQ(manager.AllocateChannel(), 5002);
    manager.FreeChannel(5001);
    EXPECT_FALSE(manager.IsChannelInUse(5001));
    EXPECT_EQ(manager.AllocateChannel(), 5001);
    // A number never handed out changes nothing.
    manager.FreeChannel(4999);
    manager.FreeChannel(7000);
    EXPECT_EQ(manager.AllocateChannel(), 5003);
    for (int n : {5000, 5001, 5002, 5003})
        EXPECT_TRUE(manager.IsChannelInUse(n)) << n;
}

TEST(SoundManagerTest, RepeatGuardFollowsTheRecordedStart) {
    testsupport::CTestTimer timer(10000);
    CSoundManager manager;
    // No timer: every request is refused, and nothing is recorded.
    EXPECT_FALSE(manager.CheckRepeat(0, 3000, "boom"));
    manager.SetTimer(&timer);
    EXPECT_TRUE(manager.CheckRepeat(0, 3000, "boom"));
    manager.RecordStart("boom", 0);
    timer.AdvanceMs(1000);
    struct Case {
        int offset;
        bool allowed;
    };
    // Elapsed 1000 of 3000 ms: allowed only 200 ms or more from there.
    for (const Case& c : {Case{1000, false}, Case{1150, false}, Case{850, false}, Case{1300, true},
                          Case{799, true}, Case{1200, true}})
        EXPECT_EQ(manager.CheckRepeat(c.offset, 3000, "boom"), c.allowed) << c.offset;
    // Another sound has no entry.
    EXPECT_TRUE(manager.CheckRepeat(1000, 3000, "other"));
    // Elapsed 3500 >= 3000: the entry is dropped and the start allowed.
    timer.AdvanceMs(2500);
    EXPECT_TRUE(manager.CheckRepeat(3400, 3000, "boom"));
    EXPECT_TRUE(manager.CheckRepeat(3400, 30000, "boom"));
    // The start is notional: a start at offset 500 counts from now - 500.
    manager.RecordStart("boom", 500);
    EXPECT_FALSE(manager.CheckRepeat(500, 3000, "boom"));
    EXPECT_TRUE(manager.CheckRepeat(0, 3000, "boom"));
}

TEST(SoundManagerTest, ElapsedTimeWrapsLikeTheTimer) {
    testsupport::CTestTimer timer(0xFFFFFF00u);
    CSoundManager manager;
    manager.SetTimer(&timer);
    manager.RecordStart("wrap", 0);
    timer.AdvanceMs(0x200);  // past the wrap: 512 ms elapsed
    EXPECT_FALSE(manager.CheckRepeat(512, 3000, "wrap"));
    EXPECT_TRUE(manager.CheckRepeat(900, 3000, "wrap"));
}

}  // namespace
