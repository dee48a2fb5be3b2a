/*
 * Checks the inspector's snapshot of the sound engine against small archives that the tests write
 * themselves. A snapshot is two calls in a fixed order: TakeChannelNumbers copies the channel
 * numbers of the BGM and wave banks, and BuildRows then turns those lists into one row per number.
 * The tests follow the rows' data numbers, groups and parent chains, check that reading adds no
 * channel, and repeat the two calls while another thread mixes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "data_files/exstore/main_ex_file.h"
#include "foundation/text/sjis_literal.h"
#include "sound/direct_sound.h"
#include "sound/kiwi_sound_engine.h"
#include "sound/tests/engine_fixture.h"
#include "sound/trel_sound.h"
#include "tools/sound_inspector/sound_engine.h"

namespace {

using dpsound::CSoundData;

class SoundSnapshotTest : public testsupport::SoundEngineTest {
protected:
    // Wave data 7 (group 12) and 8 (no record); music data 3.
    void WriteBanks() {
        // Records go by position: seven alike fill 0 to 6, so the one added next is number 7 and
        // names group 12. Number 8 lies past the end and so has no record.
        std::vector<std::vector<std::uint32_t>> wai(7, {1, 0, 0xFFFFFFFFu, 100});
        wai.push_back({1, 0, 12, 100});
        WriteWai(wai);
        // The rows are expected to report a length of 100 for 4410 and 10 for 441, so a change
        // here also changes the m_length checks.
        WriteArchive("gameWA.qpk", {{"00007", Wav(4410)}, {"00008", Wav(441)}});
        WriteArchive("gameBA.qpk", {{"00003", Wav(44100)}});
    }
    // Parents 12 -> 2 -> 0 and 7 <-> 8; the master's parent is given.
    void WriteGroupTable(int masterParent) {
        std::string rows;
        // The position is the group and the value its parent. With -1 a chain still ends at master
        // 0, as group 1's {1, 0} shows.
        const int parents[13] = {masterParent, -1, 0, -1, -1, -1, -1, 8, 7, -1, -1, -1, 2};
        for (int group = 0; group < 13; ++group)
            rows += std::to_string(group) + ", " + std::to_string(parents[group]) + " ; ";
        testsupport::CEXCompiledWriter writer;
        // Each row reads like "12, 2 ; ". The text is converted to Shift-JIS before it is
        // compiled, and the file must be saved before LoadMainEX can load it.
        ASSERT_TRUE(writer.AddSource(platform::text::Utf8ToSjis(
            "Ｅ＿ＳＥボリューム計算 ( key int 番号, int 親サウンドグループ番号 ) { " + rows + "}\n")));
        ASSERT_TRUE(writer.Save(m_folder.Host("game.ex")));
        ASSERT_TRUE(mainex::LoadMainEX(&m_system));
    }
    // Asks the bank itself, not the snapshot, so that a before and after comparison does not
    // depend on the code under test.
    static std::vector<int> BankNumbers(kiwi::CTrelSound* bank) {
        std::vector<int> numbers;
        bank->GetChannelNumbers(numbers);
        return numbers;
    }

    dpsound::CSoundEngine m_snapshot;
    // BuildRows replaces what these two hold, so a test may pass them again with old rows inside.
    std::vector<CSoundData> m_bgm;
    std::vector<CSoundData> m_wave;
};

TEST_F(SoundSnapshotTest, NoEngineAndNoChannelGiveNoRows) {
    // With no engine the call still succeeds, but numbers left from an earlier take must go.
    m_snapshot.m_bgmNumbers = {5};
    m_snapshot.m_waveNumbers = {6};
    EXPECT_TRUE(m_snapshot.TakeChannelNumbers());
    EXPECT_TRUE(m_snapshot.m_bgmNumbers.empty());
    EXPECT_TRUE(m_snapshot.m_waveNumbers.empty());

    WriteBanks();
    ASSERT_TRUE(kiwi::Create());
    // Two old rows, to show that an engine without channels empties the list.
    m_bgm.resize(2);
    EXPECT_TRUE(m_snapshot.TakeChannelNumbers());
    m_snapshot.BuildRows(m_bgm, m_wave);
    EXPECT_TRUE(m_bgm.empty());
    EXPECT_TRUE(m_wave.empty());
}

TEST_F(SoundSnapshotTest, RowsGroupsAndChains) {
    WriteBanks();
    WriteGroupTable(0);
    ASSERT_TRUE(kiwi::Create());
    // The channel comes first, then the data number. Channels are prepared as 4, 2 and 9, 3 so
    // that the lists below prove ascending order.
    ASSERT_TRUE(kiwi::PrepareBGM(4, 3));
    // No data 0: the load fails but the channel stays, empty.
    EXPECT_FALSE(kiwi::PrepareBGM(2, 0));
    ASSERT_TRUE(kiwi::PrepareWave(9, 7));
    ASSERT_TRUE(kiwi::PrepareWave(3, 8));
    ASSERT_TRUE(kiwi::PlayWave(9));
    const std::vector<int> bgmBefore = BankNumbers(kiwi::GetBGMBank());
    const std::vector<int> waveBefore = BankNumbers(kiwi::GetWaveBank());

    ASSERT_TRUE(m_snapshot.TakeChannelNumbers());
    EXPECT_EQ(m_snapshot.m_bgmNumbers, (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(m_snapshot.m_waveNumbers, (std::vector<std::int32_t>{3, 9}));
    // A channel gone since the numbers were taken reads as zeros.
    m_snapshot.m_waveNumbers.push_back(40);
    m_snapshot.BuildRows(m_bgm, m_wave);
    ASSERT_EQ(m_bgm.size(), 2u);
    ASSERT_EQ(m_wave.size(), 3u);

    // A channel that never loaded anything.
    EXPECT_EQ(m_bgm[0].m_dataNumber, -1);
    // Bytes 14 to 22 hold ERROR, right-aligned in nine places.
    EXPECT_EQ(m_bgm[0].GetRowText().substr(14, 9), "    ERROR");
    EXPECT_EQ(m_bgm[1].m_dataNumber, 3);
    // The empty channel has the same group and chain as the loaded one, and neither was played.
    for (const CSoundData& row : m_bgm) {
        EXPECT_EQ(row.m_bank, 0);
        EXPECT_EQ(row.m_group, 1);
        EXPECT_EQ(row.m_groupChain, (std::vector<std::int32_t>{1, 0}));
        EXPECT_FALSE(row.m_playing);
    }

    // Rows follow the number list: index 0 is channel 3, index 1 is channel 9, index 2 is channel
    // 40.
    const CSoundData& noRecord = m_wave[0];
    EXPECT_EQ(noRecord.m_bank, 1);
    EXPECT_EQ(noRecord.m_dataNumber, 8);
    EXPECT_EQ(noRecord.m_group, 2);
    EXPECT_EQ(noRecord.m_groupChain, (std::vector<std::int32_t>{2, 0}));
    // Offsets count Shift-JIS bytes: 4 blanks, 7 two-byte characters, 4 for "(02)" and 2 blanks
    // make 24.
    EXPECT_EQ(noRecord.GetRowText().substr(23, 24), common::SJ("    　サウンド音源(02)  "));
    EXPECT_EQ(noRecord.m_length, 10);

    const CSoundData& defined = m_wave[1];
    EXPECT_EQ(defined.m_dataNumber, 7);
    // The row keeps group 2 although its chain starts at the record's group 12, whose parent is 2.
    EXPECT_EQ(defined.m_group, 2);
    EXPECT_EQ(defined.m_groupChain, (std::vector<std::int32_t>{12, 2, 0}));
    EXPECT_TRUE(defined.m_playing);
    EXPECT_EQ(defined.m_volume, 100);
    EXPECT_EQ(defined.m_length, 100);
    // The text runs from the master outwards, the reverse of the vector's order.
    EXPECT_EQ(dpsound::FormatGroupChain(defined.m_groupChain),
              common::SJ("マスター音源(0)　×　サウンド音源(2)　×　外部定義音源(12)"));

    const CSoundData& gone = m_wave[2];
    EXPECT_EQ(gone.m_channel, 40);
    EXPECT_EQ(gone.m_dataNumber, 0);
    EXPECT_FALSE(gone.m_playing);
    EXPECT_EQ(gone.m_volume + gone.m_position + gone.m_length, 0);

    // The engine's own lookups on the cycle 7 <-> 8.
    CSoundData cycle;
    // 7 leads to 8 and 8 back to 7; the chain has to stop there and close with master 0.
    cycle.m_group = 7;
    cycle.BuildGroupChain();
    EXPECT_EQ(cycle.m_groupChain, (std::vector<std::int32_t>{7, 8, 0}));

    // Reading made no channel.
    EXPECT_EQ(BankNumbers(kiwi::GetBGMBank()), bgmBefore);
    EXPECT_EQ(BankNumbers(kiwi::GetWaveBank()), waveBefore);
}

// A group without a parent goes on to 0, and here that holds for the master too: wave 7 gives 12,
// 2, 0 and one more 0, where a master that is its own parent gives a single 0.
TEST_F(SoundSnapshotTest, MasterWithoutParentStandsTwice) {
    WriteBanks();
    WriteGroupTable(-1);
    ASSERT_TRUE(kiwi::Create());
    ASSERT_TRUE(kiwi::PrepareWave(1, 7));
    ASSERT_TRUE(m_snapshot.TakeChannelNumbers());
    m_snapshot.BuildRows(m_bgm, m_wave);
    ASSERT_EQ(m_wave.size(), 1u);
    EXPECT_EQ(m_wave[0].m_groupChain, (std::vector<std::int32_t>{12, 2, 0, 0}));
}

TEST_F(SoundSnapshotTest, SnapshotsWhileTheMixerPlaysBothBanks) {
    WriteBanks();
    WriteGroupTable(0);
    ASSERT_TRUE(kiwi::Create());
    ASSERT_TRUE(kiwi::PrepareBGM(4, 3));
    ASSERT_TRUE(kiwi::PrepareWave(9, 7));
    ASSERT_TRUE(kiwi::GetBGMBank()->Play(4));
    ASSERT_TRUE(kiwi::PlayWave(9));
    platform::audio::CAudioDevice* device = kiwi::GetEngine()->GetDevice()->GetDevice();
    ASSERT_NE(device, nullptr);

    std::atomic<bool> done{false};
    // The thread uses done and device by reference, so it has to be joined before they go out of
    // scope.
    std::thread mixer([&] {
        std::vector<std::int16_t> out(2 * 256);
        while (!done)
            device->Mix(out.data(), 256);
    });
    // Nothing prepares or frees a channel during the loop, so each round must find the same two
    // rows.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(m_snapshot.TakeChannelNumbers());
        m_snapshot.BuildRows(m_bgm, m_wave);
        ASSERT_EQ(m_bgm.size(), 1u);
        ASSERT_EQ(m_wave.size(), 1u);
        EXPECT_EQ(m_bgm[0].m_dataNumber, 3);
        EXPECT_EQ(m_wave[0].m_dataNumber, 7);
        EXPECT_EQ(m_wave[0].m_groupChain, (std::vector<std::int32_t>{12, 2, 0}));
        EXPECT_LE(m_wave[0].m_position, m_wave[0].m_length);
    }
    // Set before the join, which would otherwise wait forever.
    done = true;
    mixer.join();
}

}  // namespace
