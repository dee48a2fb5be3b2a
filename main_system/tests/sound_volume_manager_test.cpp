/*
 * Checks the volume manager: how the startup list fills its 64 channels, what listeners hear, and
 * how Volume.sav is written and read. A fake path object supplies the save root and the INI object
 * the folder below it; Load and Save fail unless both have been set. The channel count follows
 * neither from the list nor from the file, so a caller sets it with SetNumof, and Save writes that
 * many records. A listener that notes its calls as text lets a test compare values and order
 * together.
 */
#include "main_system/sound_volume_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/contracts/kolmx_path_interface.h"
#include "main_system/ini_file.h"
#include "main_system/tests/byte_image.h"
#include "platform/dialog/box_recorder.h"
#include "testing/temp_folder.h"

namespace {

using mainsystemtest::ByteImage;
using testsupport::TempFolder;
using Strings = std::vector<std::string>;

class FakePath : public IKolmxPath {
public:
    explicit FakePath(std::string savePath) : m_savePath(std::move(savePath)) {}
    const char* GetGamePath() override { return ""; }
    const char* GetDataPath() override { return ""; }
    // The pointer refers to the member string, so it is valid as long as this object lives.
    const char* GetSavePath() override { return m_savePath.c_str(); }

private:
    std::string m_savePath;
};

class RecordingListener : public IChangeVolumeCallback {
public:
    void OnVolumeChanged(int group, int volume) override {
        m_calls.push_back("volume " + std::to_string(group) + " " + std::to_string(volume));
    }
    void OnMuteChanged(int group, bool mute) override {
        // to_string turns the bool into an int, so the text ends in 1 or 0.
        m_calls.push_back("mute " + std::to_string(group) + " " + std::to_string(mute));
    }
    Strings m_calls;
};

// Gives every entry the same non-empty name, so a test can show that names are not taken over.
std::vector<startup::CVolumeInfo> VolumeList(const std::vector<int>& values) {
    std::vector<startup::CVolumeInfo> list;
    for (int value : values)
        list.emplace_back("name", value);
    return list;
}

TEST(SoundVolumeManagerTest, InitChannelsFromTheSettings) {
    kolm0::CSoundVolumeManager manager;
    // An entry of -1 stands for the rate: 120 is limited to 100 as the volume but kept as the
    // default. Other entries go through the same limit: 150 plays at 100 and -5 at 0, while their
    // defaults keep the raw numbers.
    manager.InitChannels(VolumeList({-1, 80, 150, -5}), 120);
    EXPECT_EQ(manager.GetVolume(0), 100);
    EXPECT_EQ(manager.GetDefaultVolume(0), 120);
    EXPECT_EQ(manager.GetVolume(1), 80);
    EXPECT_EQ(manager.GetDefaultVolume(1), 80);
    EXPECT_EQ(manager.GetVolume(2), 100);
    EXPECT_EQ(manager.GetDefaultVolume(2), 150);
    EXPECT_EQ(manager.GetVolume(3), 0);
    EXPECT_EQ(manager.GetDefaultVolume(3), -5);
    // Channels past the list take the rate as their volume only.
    EXPECT_EQ(manager.GetVolume(63), 100);
    // The default is 100 and not the rate of 120, which shows that the rate did not reach it.
    EXPECT_EQ(manager.GetDefaultVolume(63), 100);
    // Names do not come from the list.
    EXPECT_STREQ(manager.GetName(1), "");
    EXPECT_EQ(manager.GetNumof(), 0);

    // A list of 70 entries sets 64 channels; the count stays 0 when set to its length.
    kolm0::CSoundVolumeManager large;
    large.InitChannels(VolumeList(std::vector<int>(70, 30)), 50);
    EXPECT_EQ(large.GetVolume(63), 30);
    // A count above 64 is refused, not lowered to 64, and a negative one likewise keeps the
    // previous count.
    large.SetNumof(70);
    EXPECT_EQ(large.GetNumof(), 0);
    large.SetNumof(64);
    EXPECT_EQ(large.GetNumof(), 64);
    large.SetNumof(-1);
    EXPECT_EQ(large.GetNumof(), 64);
}

TEST(SoundVolumeManagerTest, ChannelsAndListeners) {
    kolm0::CSoundVolumeManager manager;
    IVolumeValancer& volumes = manager;
    RecordingListener listener;
    volumes.AddListener(&listener);
    // Registrations are not merged: a listener added twice hears each change twice.
    volumes.AddListener(&listener);

    volumes.SetVolume(2, 150);
    volumes.SetVolume(64, 20);
    volumes.SetMute(5, true);
    volumes.SetMute(-1, true);
    // Listeners get the raw arguments. Channel 2 is reported with 150 though 100 is stored, and
    // the indexes 64 and -1 are reported though no such channel exists.
    EXPECT_EQ(listener.m_calls, (Strings{"volume 2 150", "volume 2 150", "volume 64 20", "volume 64 20",
                                         "mute 5 1", "mute 5 1", "mute -1 1", "mute -1 1"}));
    EXPECT_EQ(volumes.GetVolume(2), 100);
    volumes.SetVolume(2, -3);
    EXPECT_EQ(volumes.GetVolume(2), 0);
    EXPECT_TRUE(volumes.GetMute(5));

    volumes.SetName(3, "Voice");
    volumes.SetName(64, "ignored");
    EXPECT_STREQ(volumes.GetName(3), "Voice");
    for (int index : {-1, 64}) {
        // A bad index gives a null name, while a channel without a name gives an empty string;
        // callers have to tell the two apart.
        EXPECT_EQ(volumes.GetName(index), nullptr);
        EXPECT_EQ(volumes.GetVolume(index), 0);
        EXPECT_EQ(volumes.GetDefaultVolume(index), 0);
        EXPECT_FALSE(volumes.GetMute(index));
    }

    listener.m_calls.clear();
    // One call removes both registrations of the listener.
    manager.ClearListeners();
    volumes.SetVolume(0, 10);
    EXPECT_TRUE(listener.m_calls.empty());
}

class VolumeFileTest : public testing::Test {
protected:
    // m_path is built from m_folder, so m_folder has to stay declared before it: members are
    // initialised in the order of declaration.
    VolumeFileTest() : m_path(m_folder.System()) {
        m_ini.SetVolumeInfo(0, "unused", -1);
        m_manager.SetPath(&m_path);
        m_manager.SetIni(&m_ini);
    }
    std::string FilePath() const { return m_folder.System() + "SaveData\\Volume.sav"; }

    TempFolder m_folder;
    FakePath m_path;
    startup::CIniFile m_ini;  // "SaveData" by default
    kolm0::CSoundVolumeManager m_manager;
    platform::dialog::CBoxRecorder m_boxes;
};

TEST_F(VolumeFileTest, RoundTrip) {
    m_manager.SetNumof(3);
    m_manager.SetVolume(0, 40);
    m_manager.SetVolume(2, 75);
    m_manager.SetMute(1, true);
    m_manager.SetVolume(3, 5);  // past the count: not saved
    ASSERT_TRUE(m_manager.Save());
    // A zero byte and the count come first, then three bytes for each channel: volume, mute and
    // zero. Three channels make 2 + 3 * 3 = 11 bytes. Channel 1 was given no volume and is written
    // with the initial 100.
    EXPECT_EQ(m_folder.Read("SaveData/Volume.sav"), ByteImage()
                                                        .Byte(0)
                                                        .Byte(3)
                                                        .Byte(40)
                                                        .Byte(0)
                                                        .Byte(0)
                                                        .Byte(100)
                                                        .Byte(1)
                                                        .Byte(0)
                                                        .Byte(75)
                                                        .Byte(0)
                                                        .Byte(0)
                                                        .Str());

    kolm0::CSoundVolumeManager loaded;
    loaded.SetPath(&m_path);
    loaded.SetIni(&m_ini);
    RecordingListener listener;
    // Registered before Load, so the empty call list below means silence and not a late listener.
    loaded.AddListener(&listener);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetVolume(0), 40);
    EXPECT_FALSE(loaded.GetMute(0));
    EXPECT_TRUE(loaded.GetMute(1));
    EXPECT_EQ(loaded.GetVolume(2), 75);
    // The saving manager had 5 here; 100 shows that channel 3 is not in the file.
    EXPECT_EQ(loaded.GetVolume(3), 100);
    // Loading tells no listener and leaves the count to the caller.
    EXPECT_TRUE(listener.m_calls.empty());
    EXPECT_EQ(loaded.GetNumof(), 0);
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
}

TEST_F(VolumeFileTest, MissingFileKeepsValues) {
    m_manager.InitChannels(VolumeList({60}), 100);
    // No file yet is a normal state: Load succeeds, shows no box and keeps the 60 from the list.
    EXPECT_TRUE(m_manager.Load());
    EXPECT_EQ(m_manager.GetVolume(0), 60);
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
}

TEST_F(VolumeFileTest, DamagedFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<int> volumes;  // channels 0 to 2 afterwards
        const char* box;           // nullptr: none
    };
    // An empty file is reported as a read failure, a file that is too short as a parse failure.
    // The needed length is 2 + 3 * N bytes, so N = 3 asks for 11 and 8 are not enough. A stored
    // volume of 250 is limited to 100, and a first byte of 9 changes nothing.
    const std::vector<Case> cases = {
        {"Empty", "", false, {50, 50, 50}, "\nの読み込みに失敗しました"},
        {"OneByte", ByteImage().Byte(0).Str(), false, {50, 50, 50}, "\nの解析に失敗しました"},
        // N = 3 in 8 bytes: the two whole records are not applied either.
        {"ShortRecords",
         ByteImage().Byte(0).Byte(3).Byte(10).Byte(0).Byte(0).Byte(20).Byte(1).Byte(0).Str(),
         false,
         {50, 50, 50},
         "\nの解析に失敗しました"},
        {"VolumeLimitedAndVersionIgnored",
         ByteImage().Byte(9).Byte(1).Byte(250).Byte(7).Byte(0).Str(),
         true,
         {100, 50, 50},
         nullptr},
        {"NoRecords", ByteImage().Byte(0).Byte(0).Str(), true, {50, 50, 50}, nullptr},
    };
    for (const Case& c : cases) {
        // The recorder serves all cases, so texts of the previous one have to go first.
        m_boxes.ClearRecorded();
        m_folder.Write("SaveData/Volume.sav", c.bytes);
        kolm0::CSoundVolumeManager manager;
        manager.SetPath(&m_path);
        manager.SetIni(&m_ini);
        // An empty list puts every channel at the rate of 50, a value that differs from the
        // initial 100 and so exposes channels that Load did not touch.
        manager.InitChannels({}, 50);
        EXPECT_EQ(manager.Load(), c.ok) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(manager.GetVolume(i), c.volumes[static_cast<std::size_t>(i)]) << c.name;
        // The box names the full path between brackets, followed by the reason on its own line.
        const Strings expected =
            c.box ? Strings{"セーブファイル【 " + FilePath() + " 】" + c.box} : Strings{};
        EXPECT_EQ(m_boxes.RecordedTexts(), expected) << c.name;
    }
}

TEST_F(VolumeFileTest, RecordsPastTheLastChannelAreIgnored) {
    ByteImage image;
    // The count of 70 passes the 64 channels. Record i holds volume i and mute i % 2, so channel
    // 63 must end at 63 and muted, and the six records after it are skipped without failing the
    // load.
    image.Byte(0).Byte(70);
    for (int i = 0; i < 70; ++i)
        image.Byte(static_cast<std::uint8_t>(i)).Byte(i % 2).Byte(0);
    m_folder.Write("SaveData/Volume.sav", image.Str());
    ASSERT_TRUE(m_manager.Load());
    EXPECT_EQ(m_manager.GetVolume(63), 63);
    EXPECT_TRUE(m_manager.GetMute(63));
}

TEST_F(VolumeFileTest, NeedsPathAndSettings) {
    kolm0::CSoundVolumeManager manager;
    EXPECT_FALSE(manager.Load());
    EXPECT_FALSE(manager.Save());
    manager.SetPath(&m_path);
    // With the path set but no settings the folder below the save root is unknown, so Save stops
    // before creating anything.
    EXPECT_FALSE(manager.Save());
    EXPECT_FALSE(m_folder.Exists("SaveData"));
}

TEST_F(VolumeFileTest, SaveFolderMayNotLeaveTheSaveRoot) {
    m_folder.Write("VeltoStart.ini", "SaveFolder = \"..\\outside\"");
    // The settings file itself loads; the folder is refused later, when Save or Load builds the
    // path.
    ASSERT_TRUE(m_ini.Load(m_folder.System() + "VeltoStart.ini"));
    EXPECT_FALSE(m_manager.Save());
    // A file that is merely missing would give true, so false here comes from the refused folder.
    EXPECT_FALSE(m_manager.Load());
}

}  // namespace
