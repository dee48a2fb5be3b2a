/*
 * Checks how sound cues are built from an int motion list and fired as motion time advances. Cues
 * makes the list, Build binds each cue to a sound of its number through the manager, and Update
 * plays what has come due. The fixture supplies the manager, the engine with its bank of numbers,
 * and the clock.
 */
#include <vector>

#include <gtest/gtest.h>

#include "parts/motions/motion_data_int_list.h"
#include "parts/motions/motion_sound_list.h"
#include "parts/tests/part_sound_fixture.h"

namespace {

using namespace partsengine;

// A cue carries its sound number in the record's from value, and its start and end are the same
// time.
CMotionDataIntList Cues(std::vector<std::pair<int, int>> timeAndNumber) {
    CMotionDataIntList list;
    for (auto [time, number] : timeAndNumber)
        list.Add(CMotionDataInt(number, 0, time, time, ""));
    return list;
}

class MotionSound : public testsupport::PartSoundTest {};

TEST_F(MotionSound, DueCuesPlayOnceInListOrder) {
    StartEngine({11, 12, 13});
    CMotionSoundList cues;
    ASSERT_TRUE(cues.Build(Cues({{0, 11}, {100, 12}, {100, 13}}), &m_manager));
    cues.Update(50);
    EXPECT_EQ(PlayingNumbers(), (std::vector<int>{11}));
    cues.Update(150);
    EXPECT_EQ(PlayingNumbers(), (std::vector<int>{11, 12, 13}));
    for (int channel : {1000, 1005, 1010})
        Finish(channel);
    s_now += 1000;
    // The channels are free again, so a cue that fired twice would show up here.
    cues.Update(500);
    EXPECT_TRUE(PlayingNumbers().empty());
}

// The start time is inclusive: the cue at 100 stays, the one at 50 is dropped.
TEST_F(MotionSound, BuildFromSkipsEarlierCues) {
    StartEngine({1, 2});
    CMotionSoundList cues;
    cues.BuildFrom(100, Cues({{50, 1}, {100, 2}}), &m_manager);
    ASSERT_EQ(cues.GetCues().size(), 1u);
    EXPECT_EQ(cues.GetCues()[0]->m_time, 100);
}

TEST_F(MotionSound, RefusedPlayIsRetriedAndUnboundCueCountsAsFired) {
    StartEngine({8});  // 7 is not in the bank
    CMotionSoundList cues;
    cues.Build(Cues({{0, 7}, {0, 8}}), &m_manager);
    EXPECT_EQ(cues.GetCues()[0]->m_sound, nullptr);
    ASSERT_TRUE(kiwi::GetWaveBank()->Play(1000));  // the cue's only channel is busy
    cues.Update(0);
    // A cue without a sound is done at its time; the refused one stays unfired, so the next Update
    // tries it again.
    EXPECT_TRUE(cues.GetCues()[0]->m_fired);
    EXPECT_FALSE(cues.GetCues()[1]->m_fired);
    Finish(1000);
    s_now += 100;
    cues.Update(1);
    EXPECT_TRUE(cues.GetCues()[1]->m_fired);
    EXPECT_EQ(PlayingNumbers(), (std::vector<int>{8}));
}

TEST_F(MotionSound, CuesShareTheSoundOfANumberAndReleaseIt) {
    StartEngine({5});
    CMotionSoundList cues;
    cues.Build(Cues({{0, 5}, {10, 5}}), &m_manager);
    EXPECT_EQ(cues.GetCues()[0]->m_sound, cues.GetCues()[1]->m_sound);
    // One reference for each of the two cues and one besides; the sound also has one channel per
    // cue.
    EXPECT_EQ(cues.GetCues()[0]->m_sound->GetRefCount(), 3);
    EXPECT_EQ(cues.GetCues()[0]->m_sound->GetChannelNumbers().size(), 2u);
    // Building from an empty list drops the old cues and their references, after which
    // ReleaseFinished can clear the slot.
    cues.Build(Cues({}), &m_manager);
    m_manager.ReleaseFinished(CSoundManager::List::Bank);
    EXPECT_EQ(m_manager.GetSounds(CSoundManager::List::Bank)[0], nullptr);
    EXPECT_EQ(kiwi::GetWaveBank()->GetChannel(1000, false), nullptr);
}

}  // namespace
