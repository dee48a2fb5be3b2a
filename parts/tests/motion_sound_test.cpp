/*
 * Checks when timed sound cues start and how they hold the manager's sounds. Cues turns time and
 * number pairs into a motion list, Build or BuildFrom makes cues from it, and Update gives them
 * the current time. Results are read from the manager's played list and the cues themselves.
 */
#include <vector>

#include <gtest/gtest.h>

#include "parts/motion_data_int_list.h"
#include "parts/motion_sound_list.h"
#include "parts/sound_manager.h"

namespace {

using namespace partsengine;

CMotionDataIntList Cues(std::vector<std::pair<int, int>> timeAndNumber) {
    CMotionDataIntList list;
    // The number is the motion's value, and begin and end time are equal, so a cue marks a moment.
    for (auto [time, number] : timeAndNumber)
        list.Add(CMotionDataInt(number, 0, time, time, ""));
    return list;
}

TEST(MotionSound, DueCuesPlayOnceInListOrder) {
    CSoundManager manager;
    CMotionSoundList cues;
    ASSERT_TRUE(cues.Build(Cues({{0, 11}, {100, 12}, {100, 13}}), &manager));
    cues.Update(50);
    EXPECT_EQ(manager.GetPlayed(), (std::vector<int>{11}));
    // One step from 50 to 150 passes both cues at 100; neither may be lost.
    cues.Update(150);
    EXPECT_EQ(manager.GetPlayed(), (std::vector<int>{11, 12, 13}));
    cues.Update(500);
    EXPECT_EQ(manager.GetPlayed().size(), 3u);
}

TEST(MotionSound, BuildFromSkipsEarlierCues) {
    CSoundManager manager;
    CMotionSoundList cues;
    // The start time is inclusive: 100 stays, 50 goes.
    cues.BuildFrom(100, Cues({{50, 1}, {100, 2}}), &manager);
    ASSERT_EQ(cues.GetCues().size(), 1u);
    EXPECT_EQ(cues.GetCues()[0]->m_time, 100);
}

TEST(MotionSound, RefusedPlayIsRetriedAndUnboundCueCountsAsFired) {
    CSoundManager manager;
    manager.RefuseNumber(7);
    CMotionSoundList cues;
    cues.Build(Cues({{0, 7}, {0, 8}}), &manager);
    EXPECT_EQ(cues.GetCues()[0]->m_sound, nullptr);
    manager.SetChannelsBusy(true);
    cues.Update(0);
    // Number 7 has no sound to wait for, while 8 stays unfired so the next Update tries again.
    EXPECT_TRUE(cues.GetCues()[0]->m_fired);
    EXPECT_FALSE(cues.GetCues()[1]->m_fired);
    manager.SetChannelsBusy(false);
    cues.Update(1);
    EXPECT_EQ(manager.GetPlayed(), (std::vector<int>{8}));
}

TEST(MotionSound, CuesShareTheSoundOfANumberAndReleaseIt) {
    CSoundManager manager;
    {
        CMotionSoundList cues;
        cues.Build(Cues({{0, 5}, {10, 5}}), &manager);
        EXPECT_EQ(cues.GetCues()[0]->m_sound, cues.GetCues()[1]->m_sound);
        EXPECT_EQ(manager.GetSoundCount(), 1u);
        cues.Build(Cues({}), &manager);
        EXPECT_EQ(manager.GetSoundCount(), 0u);
    }
}

}  // namespace
