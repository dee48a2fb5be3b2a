#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "main_system/sound_volume_manager.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"
#include "sound/kiwi_sound_engine.h"
#include "testing/ex_compiled_writer.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"
#include "testing/wav_writer.h"
#include "testing/xxi_writer.h"

namespace testsupport {

// A game folder "game" for the sound engine component: the main system with
// the player's volume settings (groups 0-5 at 100), the archive component and
// the main EX file with the parent-group table; each test writes its banks
// and then calls kiwi::Create. The device is a manual one nobody pumps, so a
// started sound keeps playing and the levels read are the ones the banks set.
class SoundEngineTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_savedBase = filesystem::GetBaseFolderPath();
        filesystem::SetBaseFolderPath(m_folder.SystemFolder());
        m_system.m_codeName = "game.jab";
        m_volumes.SetNumof(6);
        m_system.m_volume = &m_volumes;
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        ASSERT_TRUE(qpkfactory::Create());
        ASSERT_TRUE(mainex::Create());
        kiwi::SetDeviceOpener(
            [](std::string&) { return platform::audio::CAudioDevice::CreateManual(44100); });
    }
    void TearDown() override {
        kiwi::Destroy();
        kiwi::SetDeviceOpener(nullptr);
        mainex::Destroy();
        qpkfactory::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath(m_savedBase);
    }

    static std::vector<std::uint8_t> Wav(std::uint32_t frames) {
        const auto image = BuildWav(WavSpec{}, MakeTonePcm(2, 44100, 16, frames));
        return std::vector<std::uint8_t>(image.begin(), image.end());
    }
    void WriteArchive(const std::string& name,
                      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        CQPKWriter writer;
        for (const auto& [entry, bytes] : entries)
            writer.Add(entry, bytes);
        ASSERT_TRUE(writer.Save(m_folder.Host(name)));
    }
    // Rows: loop count, unused, group, volume.
    void WriteWai(const std::vector<std::vector<std::uint32_t>>& rows) {
        CXXIBinaryWriter writer;
        writer.version = 1;
        for (const auto& row : rows)
            writer.rows.push_back({row, {}});
        ASSERT_TRUE(m_folder.Write("gameWA.wai", writer.Build()));
    }
    // Parent groups: 5 -> 2, 3 <-> 4; 0, 1 and 2 have none.
    void LoadGroupTable() {
        CEXCompiledWriter writer;
        ASSERT_TRUE(writer.AddSource(
            platform::text::Utf8ToSjis("Ｅ＿ＳＥボリューム計算 ( key int 番号, int 親サウンドグループ番号 ) "
                                       "{ 0, -1 ; 1, -1 ; 2, -1 ; 3, 4 ; 4, 3 ; 5, 2 ; }\n")));
        ASSERT_TRUE(writer.Save(m_folder.Host("game.ex")));
        ASSERT_TRUE(mainex::LoadMainEX(&m_system));
    }
    // The device level of a wave-bank channel (hundredths of a decibel).
    static int WaveLevel(int channel) {
        auto* buffer = static_cast<kiwi::CDirectSoundBuffer*>(
            kiwi::GetWaveBank()->GetChannel(channel, false)->GetBuffer());
        return buffer->GetDeviceBuffer()->GetVolume();
    }
    static int Level(int volume) { return kiwi::CDirectSoundBuffer::VolumeToLevel(volume); }

    TempFolder m_folder{"kiwi"};
    std::string m_savedBase;
    platform::dialog::CBoxRecorder m_recorder;
    kolm0::CSoundVolumeManager m_volumes;
    CTestMainSystem m_system;
};

}  // namespace testsupport
