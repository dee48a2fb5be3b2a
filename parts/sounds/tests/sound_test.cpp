/*
 * Checks the sound manager and its sounds against a wave bank, with a clock the tests set through
 * s_now and playback ended by Finish. The cases cover play spacing, sharing and channel growth,
 * reuse of slots, the separate memory range and failed binds. Expected channel numbers follow from
 * the base of 1000, five channels for each slot and the order of the requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "parts/tests/part_sound_fixture.h"

namespace {

using partsengine::CSound;
using partsengine::CSoundManager;
using List = CSoundManager::List;

class PartSound : public testsupport::PartSoundTest {};

TEST_F(PartSound, PlaysAreSpacedAndTakeTheFirstIdleChannel) {
    StartEngine({7});
    CSound* sound = m_manager.GetForData(7);
    ASSERT_NE(sound, nullptr);
    // The second request finds the same sound, adds a reference and takes a second channel, hence
    // 1000 and 1001 below.
    ASSERT_EQ(m_manager.GetForData(7), sound);
    ASSERT_EQ(sound->GetChannelNumbers(), (std::vector<int>{1000, 1001}));

    EXPECT_TRUE(sound->Play());
    EXPECT_TRUE(Playing(1000));
    s_now = 1030;
    EXPECT_TRUE(sound->Play());  // inside 50 ms: ignored
    EXPECT_FALSE(Playing(1001));
    // The ignored play did not move the time stamp, so the 50 ms still count from the first play.
    s_now = 1060;
    EXPECT_TRUE(sound->Play());
    EXPECT_TRUE(Playing(1001));
    s_now = 1200;
    EXPECT_FALSE(sound->Play());  // both channels busy
    EXPECT_TRUE(sound->IsPlaying());
    Finish(1000);
    // The failed play at 1200 set the stamp, and 100 ms have passed since; channel 1000 is idle
    // again.
    s_now = 1300;
    EXPECT_TRUE(sound->Play());

    EXPECT_TRUE(sound->Stop());
    EXPECT_FALSE(sound->IsPlaying());
    sound->Release();
    sound->Release();
}

TEST_F(PartSound, UsersOfOneNumberShareASoundOfUpToFiveChannels) {
    StartEngine({7, 8});
    std::vector<CSound*> users;
    for (int i = 0; i < 3; ++i)
        users.push_back(m_manager.GetForData(7));
    ASSERT_NE(users[0], nullptr);
    EXPECT_EQ(users[1], users[0]);
    EXPECT_EQ(users[2], users[0]);
    EXPECT_EQ(users[0]->GetChannelNumbers(), (std::vector<int>{1000, 1001, 1002}));
    // Three users and the manager's list.
    EXPECT_EQ(users[0]->GetRefCount(), 4);
    for (int channel : {1000, 1001, 1002})
        EXPECT_EQ(kiwi::GetWaveBank()->GetLoadedNumber(channel), 7);
    // Two of these four requests take channels 1003 and 1004; the last two find five in use and
    // only share.
    for (int i = 0; i < 4; ++i)
        users.push_back(m_manager.GetForData(7));
    EXPECT_EQ(users[0]->GetChannelNumbers().size(), 5u);
    EXPECT_EQ(kiwi::GetWaveBank()->GetChannel(1005, false), nullptr);

    // A new number re-binds every channel in use before taking none more.
    EXPECT_TRUE(users[0]->SetData(8));
    for (int channel = 1000; channel <= 1004; ++channel)
        EXPECT_EQ(kiwi::GetWaveBank()->GetLoadedNumber(channel), 8);
    // Seven releases for seven requests leave the manager's single reference.
    for (CSound* user : users)
        user->Release();
}

TEST_F(PartSound, FinishedSoundsGiveTheirSlotToTheNextNewSound) {
    StartEngine({7, 8, 9});
    CSound* first = m_manager.GetForData(7);
    CSound* second = m_manager.GetForData(8);
    ASSERT_NE(second, nullptr);
    // Slot 1 has block offset 5, so its first channel is 1005.
    EXPECT_EQ(second->GetChannelNumbers(), (std::vector<int>{1005}));
    ASSERT_TRUE(second->Play());
    second->Release();  // still playing: it stays
    first->Release();   // finished: freed by the next new sound

    // The sweep empties slot 0, as the first sound is idle with a count of 1. The second also has
    // a count of 1 but is playing, so it keeps slot 1.
    CSound* third = m_manager.GetForData(9);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetBlockOffset(), 0);
    EXPECT_EQ(third->GetChannelNumbers(), (std::vector<int>{1000}));
    EXPECT_EQ(kiwi::GetWaveBank()->GetLoadedNumber(1000), 9);
    EXPECT_EQ(m_manager.GetSounds(List::Bank)[1], second);

    Finish(1005);
    // The sweep runs before the search, so the finished sound is freed instead of being found by
    // its number.
    CSound* again = m_manager.FindByData(8);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(m_manager.GetSounds(List::Bank)[1], nullptr);
    EXPECT_EQ(kiwi::GetWaveBank()->GetChannel(1005, false), nullptr);  // unloaded
    third->Release();
}

TEST_F(PartSound, MemorySoundsHaveTheirOwnChannels) {
    StartEngine({7});
    const auto image = Wav(441);
    const int size = static_cast<int>(image.size());
    CSound* memory = m_manager.CreateFromMemory(image.data(), size);
    CSound* bank = m_manager.GetForData(7);
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(m_manager.GetSounds(List::Memory)[0], memory);
    EXPECT_EQ(m_manager.GetSounds(List::Bank)[0], bank);
    // Base 1000 plus the memory block offset of 2000.
    EXPECT_EQ(memory->GetChannelNumbers(), (std::vector<int>{3000}));
    EXPECT_EQ(bank->GetChannelNumbers(), (std::vector<int>{1000}));
    EXPECT_EQ(kiwi::GetWaveBank()->GetLoadedNumber(3000), -1);
    EXPECT_EQ(kiwi::GetWaveBank()->GetLoadedNumber(1000), 7);

    // CreateFromMemory loaded the first channel, so four more loads fill the block.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(memory->LoadMemory(image.data(), size));
    EXPECT_TRUE(memory->LoadMemory(image.data(), size));  // a sixth: nothing loaded
    EXPECT_EQ(memory->GetChannelNumbers(), (std::vector<int>{3000, 3001, 3002, 3003, 3004}));
    EXPECT_EQ(kiwi::GetWaveBank()->GetChannel(3005, false), nullptr);

    ASSERT_TRUE(memory->Play());
    m_manager.StopAllMemorySounds();
    EXPECT_FALSE(memory->IsPlaying());
    EXPECT_EQ(m_manager.CreateFromMemory(nullptr, size), nullptr);
    EXPECT_EQ(m_manager.CreateFromMemory(image.data(), 0), nullptr);
    memory->Release();
    bank->Release();
}

TEST_F(PartSound, FailedBindsAnswerFalse) {
    StartEngine({7, 8});
    // The failed sound stays in slot 0 without channels until the next request sweeps it, which is
    // why the sound for 7 starts at channel 1000 again.
    EXPECT_EQ(m_manager.GetForData(99), nullptr);  // not in the bank
    CSound* sound = m_manager.GetForData(7);
    ASSERT_NE(sound, nullptr);
    // Re-binding the channel in use fails: false, and the sound claims no number.
    EXPECT_FALSE(sound->SetData(99));
    EXPECT_EQ(sound->GetBoundSound(), 0);
    // The caller still holds the sound, so it is not swept; it is missed because its number is now
    // 0.
    EXPECT_EQ(m_manager.FindByData(7), nullptr);
    // Differs from 0, so channel 1000 is loaded again before 1001 is added.
    EXPECT_TRUE(sound->SetData(8));
    EXPECT_EQ(sound->GetChannelNumbers(), (std::vector<int>{1000, 1001}));
    EXPECT_EQ(kiwi::GetWaveBank()->GetLoadedNumber(1000), 8);
    sound->Release();

    // Without the sound engine nothing binds or plays.
    m_manager.ReleaseAll();
    kiwi::Destroy();
    EXPECT_EQ(m_manager.GetForData(7), nullptr);
    const auto image = Wav(441);
    EXPECT_EQ(m_manager.CreateFromMemory(image.data(), static_cast<int>(image.size())), nullptr);
}

}  // namespace
