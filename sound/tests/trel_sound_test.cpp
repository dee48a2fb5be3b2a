/*
 * Runs CTrelSound against real files: each test writes archives and info tables into a temporary
 * game folder, opens a wave or music bank on them and reads back the channels' settings, volumes
 * and device levels. A fixture brings up the components that Open asks for and gives every test
 * its own device. Files and the group table have to be in place before a bank is opened, because
 * Open looks for them once and takes the EX wrapper's pointer at that moment. The expected volumes
 * follow the truncating integer arithmetic of CalcChannelVolume.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "main_system/sound_volume_manager.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"
#include "sound/trel_sound.h"
#include "testing/ex_compiled_writer.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"
#include "testing/test_timer.h"
#include "testing/wav_writer.h"
#include "testing/xxi_writer.h"

namespace {

using platform::audio::CAudioDevice;
using platform::text::Utf8ToSjis;

// Gives a 16-bit stereo image at 44100 Hz, four bytes a frame, so 441 frames last 10 ms and 4410
// last 100 ms. A second argument of 0 writes a header whose average-bytes field cannot serve to
// compute a length.
std::vector<std::uint8_t> StereoToneWav(std::uint32_t frames,
                                        std::optional<std::uint32_t> avgBytesPerSec = {}) {
    testsupport::WavSpec spec;
    spec.avgBytesPerSec = avgBytesPerSec;
    const auto image = testsupport::BuildWav(spec, testsupport::MakeTonePcm(2, 44100, 16, frames));
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

// Parent groups: 5 -> 2 -> none, 3 <-> 4; 0, 1 and 2 have no parent.
const char* const kGroupTable =
    "Ｅ＿ＳＥボリューム計算 ( key int 番号, int 親サウンドグループ番号 ) "
    "{ 0, -1 ; 1, -1 ; 2, -1 ; 3, 4 ; 4, 3 ; 5, 2 ; }\n";

// A game folder "game" with the banks' files written by each test, the main
// system, the archive component and the main EX file, and a device pumped by
// nobody: the levels read are the ones the banks set on its buffers.
class BankTest : public testing::Test {
protected:
    // Open builds its paths from the base folder and the code name, so both are set before any
    // bank exists. "game.jab" loses its extension there, which is why the tests write
    // "gameWA.qpk", "gameWA.wai", "gameBA.qpk" and "gameBA.bgi". The old base folder is
    // process-wide state and is kept for TearDown.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_savedBase = filesystem::GetBaseFolderPath();
        filesystem::SetBaseFolderPath(m_folder.SystemFolder());
        m_system.m_codeName = "game.jab";
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        ASSERT_TRUE(qpkfactory::Create());
        ASSERT_TRUE(mainex::Create());
        m_sound.SetDeviceOpener([](std::string&) { return CAudioDevice::CreateManual(44100); });
        m_sound.Init(&m_timer);
        ASSERT_TRUE(m_sound.GetDevice());
    }
    // The banks go first: they hold references to the device and the archive and borrow m_ex, so
    // they must let go while these and the components still exist. The base folder is put back
    // last for the tests that follow.
    void TearDown() override {
        m_wave.reset();
        m_music.reset();
        m_ex.reset();
        mainex::Destroy();
        qpkfactory::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath(m_savedBase);
    }

    // Entry names are the sound numbers as the bank spells them: "00007" for 7, padded to five
    // digits, and "123456" for a longer number.
    void WriteArchive(const std::string& name,
                      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        testsupport::CQPKWriter writer;
        for (const auto& [entry, bytes] : entries)
            writer.Add(entry, bytes);
        ASSERT_TRUE(writer.Save(m_folder.Host(name)));
    }
    // A row's index is the sound number. Its columns, as the tests read them back, hold the loop
    // count first, the group third and the volume fourth; the second is not checked here.
    void WriteWai(const std::vector<std::vector<std::uint32_t>>& rows, std::int32_t version = 1) {
        testsupport::CXXIBinaryWriter writer;
        writer.version = version;
        for (const auto& row : rows)
            writer.rows.push_back({row, {}});
        ASSERT_TRUE(m_folder.Write("gameWA.wai", writer.Build()));
    }
    // Takes UTF-8 for readable test sources and converts it to Shift-JIS before encoding, the
    // character set the banks' texts use.
    void WriteBgi(const std::string& utf8) {
        ASSERT_TRUE(m_folder.Write("gameBA.bgi", testsupport::EncodeXXIText(Utf8ToSjis(utf8))));
    }
    // Has to run before OpenWave or OpenMusic, which pass m_ex on as it is then. Without it the
    // bank gets a null wrapper and treats every group as having no parent.
    void LoadGroupTable() {
        testsupport::CEXCompiledWriter writer;
        ASSERT_TRUE(writer.AddSource(Utf8ToSjis(kGroupTable)));
        ASSERT_TRUE(writer.Save(m_folder.Host("game.ex")));
        ASSERT_TRUE(mainex::LoadMainEX(&m_system));
        auto* ex = static_cast<IEXFile*>(m_system.QueryInterface(mainex::kIID_MainEXFile));
        ASSERT_NE(ex, nullptr);
        m_ex = std::make_unique<kiwi::CEXFileWrapper>(ex);
        ex->Release();  // the wrapper holds its own
    }
    // Each call makes a new bank, so a test can try Open again after a failure without state left
    // from the earlier one. The bank starts with default group 2, background playing on and the
    // window active.
    bool OpenWave() {
        m_wave = std::make_unique<kiwi::CTrelSound>(kiwi::CTrelSound::kWaveBank, 2, true, true);
        return m_wave->Open(&m_sound, m_ex.get());
    }
    bool OpenMusic() {
        m_music = std::make_unique<kiwi::CTrelSound>(kiwi::CTrelSound::kMusicBank, 1, true, true);
        return m_music->Open(&m_sound, m_ex.get());
    }
    bool LoadWave(int channel, std::uint32_t frames = 441) {
        const auto image = StereoToneWav(frames);
        return m_wave->LoadMemory(channel, image.data(), static_cast<int>(image.size()));
    }
    // Reads the level set on the device buffer rather than the bank's percentage. The channel must
    // exist already, since a null one is not checked, and the cast holds only for a wave bank.
    int WaveLevel(int channel) {
        auto* buffer =
            static_cast<kiwi::CDirectSoundBuffer*>(m_wave->GetChannel(channel, false)->GetBuffer());
        return buffer->GetDeviceBuffer()->GetVolume();
    }
    int MusicLevel(int channel) {
        auto* buffer =
            static_cast<kiwi::CDirectMusicBuffer*>(m_music->GetChannel(channel, false)->GetBuffer());
        return buffer->GetDeviceBuffer()->GetVolume();
    }
    // Turns a percentage into the device's scale, where 0 is full volume and -10000 is silence.
    static int Level(int volume) { return kiwi::CDirectSoundBuffer::VolumeToLevel(volume); }

    testsupport::TempFolder m_folder{"bank"};
    std::string m_savedBase;
    platform::dialog::CBoxRecorder m_recorder;
    testsupport::CTestMainSystem m_system;
    testsupport::CTestTimer m_timer;
    kiwi::CDirectSound m_sound;
    // Declared before the banks that borrow it, so it also outlives them if members are destroyed
    // without TearDown's resets.
    std::unique_ptr<kiwi::CEXFileWrapper> m_ex;
    std::unique_ptr<kiwi::CTrelSound> m_wave;
    std::unique_ptr<kiwi::CTrelSound> m_music;
};

// Row 7 has loop count 0, group 3 and volume 0, which reads back as 100; row 3 has explicit values
// but group -1. Number 123456 lies past the eight rows and so falls back to the defaults, while 8
// has neither a row nor an entry.
TEST_F(BankTest, WaveEntriesAndTheirInfo) {
    WriteArchive(
        "gameWA.qpk",
        {{"00007", StereoToneWav(4410)}, {"123456", StereoToneWav(441)}, {"00003", StereoToneWav(4410, 0)}});
    std::vector<std::vector<std::uint32_t>> rows(8, {1, 0, 0xFFFFFFFFu, 0});
    rows[7] = {0, 5, 3, 0};
    rows[3] = {2, 0, 0xFFFFFFFFu, 90};
    WriteWai(rows);
    ASSERT_TRUE(OpenWave());
    EXPECT_FALSE(m_wave->Open(&m_sound, nullptr));  // a second Open fails
    EXPECT_TRUE(m_wave->Exists(7));
    EXPECT_TRUE(m_wave->Exists(123456));
    EXPECT_FALSE(m_wave->Exists(8));

    // The second LoadEntry on channel 4 shows that a reload replaces loop count, group and volume
    // instead of keeping those of entry 7.
    ASSERT_TRUE(m_wave->GetChannel(4, true)->LoadEntry(7));
    EXPECT_EQ(m_wave->GetLoopCount(4), 0);  // endless
    EXPECT_EQ(m_wave->GetChannelGroup(4), 3);
    EXPECT_EQ(m_wave->GetChannel(4, false)->GetEntryVolume(), 100);
    EXPECT_EQ(m_wave->GetLoadedNumber(4), 7);
    ASSERT_TRUE(m_wave->GetChannel(4, true)->LoadEntry(3));
    EXPECT_EQ(m_wave->GetLoopCount(4), 2);
    EXPECT_EQ(m_wave->GetChannelGroup(4), 2);  // -1: the default group
    EXPECT_EQ(m_wave->GetChannel(4, false)->GetEntryVolume(), 90);
    ASSERT_TRUE(m_wave->GetChannel(5, true)->LoadEntry(123456));  // no record: defaults
    EXPECT_EQ(m_wave->GetLoopCount(5), 1);
    EXPECT_EQ(m_wave->GetChannelGroup(5), 2);
    EXPECT_FALSE(m_wave->GetChannel(5, true)->LoadEntry(8));

    // 4410 frames of 4 bytes are 17640 bytes; times 1000 and divided by 176400 bytes a second this
    // gives 100 ms.
    EXPECT_EQ(m_wave->GetEntryLength(7), 100);
    EXPECT_EQ(m_wave->GetEntryLength(3), 100);  // a WAV whose average bytes per second is 0
    EXPECT_EQ(m_wave->GetEntryLength(8), 0);

    // Number 0 gets no channel, and channel 9 was never made. Neither attempt may add to the map,
    // so the list below holds just 4 and 5; the 42 must vanish because the call clears its
    // argument first.
    EXPECT_FALSE(LoadWave(0));
    EXPECT_FALSE(m_wave->UnloadChannel(9));
    std::vector<int> numbers{42};
    m_wave->GetChannelNumbers(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{4, 5}));
    ASSERT_TRUE(m_wave->UnloadChannel(4));
    // Unloading takes the buffer out of the device's list as well, leaving the one of channel 5.
    EXPECT_EQ(m_sound.GetSoundBufferList().GetCount(), 1u);
    EXPECT_EQ(m_wave->GetChannel(4, false), nullptr);
    EXPECT_EQ(m_wave->GetLoadedNumber(4), 0);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// A record starts with the sound number, then loop count, loop start, loop end, group and volume:
// five values after the number, as NumofDWORD says. The second record stops after the loop end, so
// its group and volume come from defaults.
TEST_F(BankTest, MusicEntriesAndTheirInfo) {
    WriteArchive("gameBA.qpk", {{"00001", StereoToneWav(44100)}, {"00002", StereoToneWav(44100)}});
    WriteBgi(
        "Version = 1\nNumofLink = 3\nNumofDWORD = 5\n"
        "DWORD {\n  1, 1, 1000, 2000, 5, 80\n  2, 0, 0, 0\n}\n");
    ASSERT_TRUE(OpenMusic());
    ASSERT_TRUE(m_music->GetChannel(1, true)->LoadEntry(1));
    EXPECT_EQ(m_music->GetLoopCount(1), 1);
    EXPECT_EQ(m_music->GetChannelGroup(1), 1);  // 5 is stored as 1
    EXPECT_EQ(m_music->GetChannel(1, false)->GetEntryVolume(), 80);
    auto* buffer = static_cast<kiwi::CDirectMusicBuffer*>(m_music->GetChannel(1, false)->GetBuffer());
    EXPECT_EQ(buffer->GetLoopStart(), 1000u);
    EXPECT_EQ(buffer->GetLoopEnd(), 2000u);
    EXPECT_EQ(m_sound.GetMusicBufferList().GetCount(), 1u);

    // Three columns: group 0, volume 100 and the loop range 0..0.
    ASSERT_TRUE(m_music->GetChannel(2, true)->LoadEntry(2));
    EXPECT_EQ(m_music->GetChannelGroup(2), 0);
    EXPECT_EQ(m_music->GetChannel(2, false)->GetEntryVolume(), 100);
    EXPECT_EQ(m_music->GetLoopCount(2), 0);
    EXPECT_TRUE(m_music->Play(2));
    // The stream's thread says it; the bound only ends a failure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_recorder.RecordedDebugTexts().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Entry 2 loops endlessly over the range 0..0, which the stream reports as a debug text and
    // not as a box.
    EXPECT_EQ(m_recorder.RecordedDebugTexts(), std::vector<std::string>{"ループ位置エラー 0 ～ 0\n"});
}

// With no files at all the bank still opens, but lookups by number find nothing. A failed
// LoadEntry leaves channel 1 in place, and LoadWave then reuses it. -1 marks a sound that came
// from memory rather than from the archive.
TEST_F(BankTest, MissingArchiveOpensWithoutSounds) {
    ASSERT_TRUE(OpenWave());
    EXPECT_FALSE(m_wave->Exists(1));
    EXPECT_FALSE(m_wave->GetChannel(1, true)->LoadEntry(1));
    EXPECT_EQ(m_wave->GetEntryLength(1), 0);
    EXPECT_TRUE(LoadWave(1));  // memory images still play
    EXPECT_EQ(m_wave->GetLoadedNumber(1), -1);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// A file that exists but cannot be read is treated differently from a missing one: Open fails and
// shows the full path, which is converted from Shift-JIS for the comparison.
TEST_F(BankTest, UnreadableArchiveIsShownAndFailsOpen) {
    ASSERT_TRUE(m_folder.Write("gameWA.qpk", std::string("not an archive")));
    EXPECT_FALSE(OpenWave());
    EXPECT_EQ(m_recorder.RecordedTexts(),
              std::vector<std::string>{"QPKファイル【 " +
                                       platform::text::SjisToUtf8(m_folder.System("gameWA.qpk")) +
                                       " 】の読み込みに失敗しました"});
}

// Refused are version 2 and a table of five columns. Three columns are accepted, and the absent
// volume then reads as 100. These failures show no box, unlike an unreadable archive.
TEST_F(BankTest, UnusableInfoTablesFailOpen) {
    WriteWai({{1, 0, 2, 100}}, 2);
    EXPECT_FALSE(OpenWave());
    WriteWai({{1, 0, 2, 100, 7}});
    EXPECT_FALSE(OpenWave());
    WriteWai({{1, 0, 2}});
    EXPECT_TRUE(OpenWave());
    EXPECT_EQ(m_wave->GetInfo()->GetVolume(0), 100);
    WriteBgi("Version = 2\nNumofLink = 1\nNumofDWORD = 5\n");
    EXPECT_FALSE(OpenMusic());
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// Each missing piece is tried alone: first the start-up settings, then, with those back, the
// archive component.
TEST_F(BankTest, OpenNeedsTheMainSystem) {
    m_system.m_missing.push_back(mainsystem::kIID_IKolm0Ini2);
    EXPECT_FALSE(OpenWave());
    m_system.m_missing.clear();
    qpkfactory::Destroy();
    EXPECT_FALSE(OpenWave());
}

TEST_F(BankTest, GroupChainVolumeThroughTheVolumeSettings) {
    LoadGroupTable();
    WriteArchive("gameWA.qpk", {{"00001", StereoToneWav(441)}});
    std::vector<std::vector<std::uint32_t>> rows(2, {1, 0, 0xFFFFFFFFu, 0});
    rows[1] = {1, 0, 5, 90};
    WriteWai(rows);
    ASSERT_TRUE(OpenWave());
    kolm0::CSoundVolumeManager volumes;
    m_system.m_volume = &volumes;
    IVolumeValancer* settings =
        static_cast<IVolumeValancer*>(m_system.QueryInterface(mainsystem::kIID_IVolumeValancer));
    ASSERT_EQ(settings, &volumes);
    settings->SetNumof(8);
    // The bank listens before the volumes are set, so each SetVolume reaches it through
    // OnVolumeChanged.
    settings->AddListener(m_wave.get());
    settings->SetVolume(5, 50);
    settings->SetVolume(2, 100);
    settings->SetVolume(0, 60);
    ASSERT_TRUE(m_wave->GetChannel(1, true)->LoadEntry(1));
    ASSERT_TRUE(m_wave->Fade(1, 0, 80, false));
    // Channel volume 80 through group 5 at 50 gives 40, group 2 at 100 keeps it, and the top group
    // at 60 gives 24. The entry's 90 percent of that is 21.6, truncated to 21.
    EXPECT_EQ(m_wave->CalcChannelVolume(m_wave->GetChannel(1, false)), 21);
    EXPECT_EQ(m_wave->GetVolume(1), 21);
    EXPECT_EQ(WaveLevel(1), Level(21));
}

// Without a table group 1 has no parent, so its volume is followed by the top group's: 100 at 50
// is 50, and at 80 is 40. The levels are hundredths of a decibel: 2000 * log10(0.40) truncates to
// -795 and 2000 * log10(0.60) to -443.
TEST_F(BankTest, TopGroupTwiceWithoutTheTable) {
    ASSERT_TRUE(OpenMusic());
    const auto image = StereoToneWav(44100);
    ASSERT_TRUE(m_music->LoadMemory(1, image.data(), static_cast<int>(image.size())));
    m_music->OnVolumeChanged(1, 50);
    m_music->OnVolumeChanged(0, 80);
    EXPECT_EQ(m_music->GetVolume(1), 40);
    EXPECT_EQ(MusicLevel(1), -795);
    // Above full volume: the streamed buffer keeps its level.
    m_music->OnVolumeChanged(1, 100);
    m_music->OnVolumeChanged(0, 100);
    ASSERT_TRUE(m_music->Fade(1, 0, 60, false));
    EXPECT_EQ(MusicLevel(1), -443);
    ASSERT_TRUE(m_music->Fade(1, 0, 150, false));
    EXPECT_EQ(m_music->GetVolume(1), 150);
    EXPECT_EQ(MusicLevel(1), -443);
}

// Channel 1 stays in default group 2, channel 2 reaches it through group 5, and channel 3 runs in
// the 3 <-> 4 cycle. Muting group 2 must therefore silence the first two and leave the third
// alone.
TEST_F(BankTest, MutingAGroupSilencesItsWholeChain) {
    LoadGroupTable();
    ASSERT_TRUE(OpenWave());
    for (int channel : {1, 2, 3})
        ASSERT_TRUE(LoadWave(channel));
    m_wave->GetChannel(2, false)->SetGroup(5);
    m_wave->GetChannel(3, false)->SetGroup(3);
    m_wave->OnVolumeChanged(0, 50);
    EXPECT_EQ(WaveLevel(1), Level(50));  // 2, then the top group
    EXPECT_EQ(WaveLevel(2), Level(50));  // 5 -> 2, then the top group
    m_wave->OnMuteChanged(2, true);
    EXPECT_EQ(WaveLevel(1), -10000);
    EXPECT_EQ(WaveLevel(2), -10000);
    EXPECT_EQ(WaveLevel(3), Level(50));
    m_wave->OnMuteChanged(2, false);
    EXPECT_EQ(WaveLevel(2), Level(50));

    // 3 <-> 4: 3, 4 and 3 again, then the top group.
    m_wave->OnVolumeChanged(3, 50);
    m_wave->OnVolumeChanged(4, 80);
    m_wave->OnVolumeChanged(0, 90);
    // 100 at 50 is 50, at 80 is 40, at 50 again is 20, and the top group's 90 makes it 18.
    EXPECT_EQ(m_wave->GetVolume(3), 18);
    EXPECT_EQ(WaveLevel(3), Level(18));

    // Neither playing in the background nor active: silence, and back.
    m_wave->SetWindowActive(false);
    // The setters only store their flags, so a new level shows after UpdateVolumes. Both flags
    // must be off for silence.
    m_wave->UpdateVolumes();
    EXPECT_EQ(WaveLevel(3), Level(18));
    m_wave->SetPlayInBackground(false);
    m_wave->UpdateVolumes();
    EXPECT_EQ(WaveLevel(1), -10000);
    EXPECT_EQ(WaveLevel(3), -10000);
    m_wave->SetWindowActive(true);
    m_wave->UpdateVolumes();
    EXPECT_EQ(WaveLevel(3), Level(18));

    // Above full volume a static buffer plays at full volume.
    ASSERT_TRUE(m_wave->Fade(1, 0, 400, false));
    EXPECT_EQ(m_wave->GetVolume(1), 100);
    EXPECT_EQ(WaveLevel(1), 0);
}

// Fade stores 20 as the channel volume at its start. Play must not apply that volume at once,
// which would end the fade; StopFade then jumps to the target.
TEST_F(BankTest, PlayKeepsARunningFade) {
    ASSERT_TRUE(OpenWave());
    ASSERT_TRUE(LoadWave(1, 44100));
    ASSERT_TRUE(m_wave->Fade(1, 1000, 20, false));
    EXPECT_TRUE(m_wave->IsFading(1));
    ASSERT_TRUE(m_wave->Play(1));
    EXPECT_TRUE(m_wave->IsFading(1));
    EXPECT_TRUE(m_wave->StopFade(1));
    EXPECT_EQ(m_wave->GetVolume(1), 20);
}

}  // namespace
