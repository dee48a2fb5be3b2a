/*
 * Checks the small settings files and the paths and texts derived from them. Most tests build the
 * exact bytes with ByteImage, put them in a temporary folder and run the loader over them, then
 * repeat this with damaged variants to fix what a failed load leaves behind. The path tests also
 * redirect the home folders and the base folder, which belong to the whole process, and restore
 * them afterwards. The loaders treat failure differently: one falls back to a default, one empties
 * its value, one leaves the caller's variable alone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/files/file_path.h"
#include "foundation/text/sjis_literal.h"
#include "main_system/game_version.h"
#include "main_system/kolmx_path.h"
#include "main_system/save_folder_setting.h"
#include "main_system/screenshot_folder_path.h"
#include "main_system/screenshot_save_type.h"
#include "main_system/tests/byte_image.h"
#include "main_system/version_text.h"
#include "platform/dialog/box_recorder.h"
#include "testing/temp_folder.h"

namespace {

using mainsystemtest::ByteImage;
using testsupport::TempFolder;

// ---- "SaveFolderSetting.ini" ----

struct ModeCase {
    const char* name;
    std::optional<std::string> file;  // none: no file
    // What Load must return. A missing file is a success with mode 0; a file that exists but
    // cannot be used is a failure.
    bool ok;
    // Mode after the load, which is 0 again whenever the load failed.
    int mode;
};

class SaveFolderSettingTest : public testing::TestWithParam<ModeCase> {};

TEST_P(SaveFolderSettingTest, Load) {
    const ModeCase& c = GetParam();
    TempFolder folder;
    if (c.file)
        folder.Write("SaveFolderSetting.ini", *c.file);
    kolm0::CSaveFolderSetting setting;
    EXPECT_EQ(setting.Load(folder.System() + "SaveFolderSetting.ini"), c.ok);
    EXPECT_EQ(setting.GetMode(), c.mode);
}

// An accepted file holds the tag "SFSF", the integer 0 and a mode from 0 to 2; bytes after the
// mode do not matter. Another tag, a first integer of 1, or a mode of 3 or -1 is refused. "Short"
// ends one byte into the mode, so it fails although the tag and the first integer are right.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFolderSettingTest,
    testing::Values(ModeCase{"Missing", std::nullopt, true, 0},
                    ModeCase{"Mode0", ByteImage().Text("SFSF").Ints({0, 0}).Str(), true, 0},
                    ModeCase{"Mode1", ByteImage().Text("SFSF").Ints({0, 1}).Str(), true, 1},
                    ModeCase{"Mode2", ByteImage().Text("SFSF").Ints({0, 2}).Str(), true, 2},
                    ModeCase{"TrailingBytesIgnored", ByteImage().Text("SFSF").Ints({0, 2, 9}).Str(), true, 2},
                    ModeCase{"Mode3", ByteImage().Text("SFSF").Ints({0, 3}).Str(), false, 0},
                    ModeCase{"NegativeMode", ByteImage().Text("SFSF").Ints({0, -1}).Str(), false, 0},
                    ModeCase{"Version1", ByteImage().Text("SFSF").Ints({1, 1}).Str(), false, 0},
                    ModeCase{"OtherTag", ByteImage().Text("SFSG").Ints({0, 1}).Str(), false, 0},
                    ModeCase{"Short", ByteImage().Text("SFSF").Int(0).Byte(1).Str(), false, 0},
                    ModeCase{"Empty", std::string(), false, 0}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(SaveFolderSettingFolderTest, FolderOfThatNameCountsAsMissing) {
    TempFolder folder;
    // Writing a file below this name makes "SaveFolderSetting.ini" itself a folder, so the name
    // exists but cannot be read as a file.
    folder.Write("SaveFolderSetting.ini/inner", "x");
    kolm0::CSaveFolderSetting setting;
    EXPECT_TRUE(setting.Load(folder.System() + "SaveFolderSetting.ini"));
    EXPECT_EQ(setting.GetMode(), 0);
}

// ---- Paths ----

// A game folder, a home with its documents and data folders, and the
// environment and base folder pointing at them for the test's length.
class KolmxPathTest : public testing::Test {
protected:
    void SetUp() override {
        // The old values have to be noted before the setenv calls below replace them.
        Remember("HOME");
        Remember("XDG_CONFIG_HOME");
        Remember("XDG_DATA_HOME");
        setenv("HOME", m_root.Host("home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_root.Host("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.Host("data").c_str(), 1);
        // Creates the game folder on the way; the file itself stays empty.
        m_root.Write("game/VeltoStart.ini", "");
        m_oldBase = filesystem::GetBaseFolderPath();
        // The base folder is given without a trailing backslash.
        filesystem::SetBaseFolderPath(m_root.System() + "game");
    }
    void TearDown() override {
        filesystem::SetBaseFolderPath(m_oldBase);
        for (const auto& [name, value] : m_environment) {
            // A variable that was not set before is removed, since an empty value is not the same
            // as none.
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // Copies the value into a string, because the pointer from getenv may no longer be valid after
    // a later setenv.
    void Remember(const char* name) {
        const char* value = getenv(name);
        m_environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Overwrites the file of an earlier call, so one test can step through several modes.
    void WriteMode(int mode) {
        m_root.Write("game/InstallInfo/SaveFolderSetting.ini",
                     ByteImage().Text("SFSF").Ints({0, mode}).Str());
    }

    TempFolder m_root;
    std::string m_oldBase;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_environment;
};

TEST_F(KolmxPathTest, SavePathByMode) {
    struct Case {
        std::optional<int> mode;
        std::string savePath;  // below the temporary root
    };
    // The case without a file must come first, because a file once written stays in m_root for the
    // cases after it. Mode 0 leads to the documents folder, 1 to the data folder and 2 to the game
    // folder itself, without company and game name. Mode 7 does not load and ends up like mode 0,
    // and Init still succeeds.
    for (const Case& c :
         {Case{std::nullopt, "home\\Documents\\Marovek\\Test Game\\"},
          Case{0, "home\\Documents\\Marovek\\Test Game\\"}, Case{1, "data\\Marovek\\Test Game\\"},
          Case{2, "game\\"}, Case{7, "home\\Documents\\Marovek\\Test Game\\"}}) {
        if (c.mode)
            WriteMode(*c.mode);
        kolm0::CKolmxPath path;
        EXPECT_TRUE(path.Init("Test Game"));
        // The base folder was set without a trailing backslash; the path adds it.
        EXPECT_STREQ(path.GetGamePath(), (m_root.System() + "game\\").c_str());
        EXPECT_STREQ(path.GetDataPath(), path.GetGamePath());
        EXPECT_STREQ(path.GetSavePath(), (m_root.System() + c.savePath).c_str()) << c.savePath;
        // The folder and its parents exist afterwards.
        std::string host = c.savePath;
        // The expected paths are plain ASCII, so exchanging single bytes cannot split a character.
        for (char& ch : host) {
            if (ch == '\\')
                ch = '/';
        }
        EXPECT_TRUE(std::filesystem::is_directory(m_root.Host(host))) << host;
    }
}

TEST_F(KolmxPathTest, ShiftJisGameName) {
    const std::string name = common::SJ("ゲーム");
    kolm0::CKolmxPath path;
    EXPECT_TRUE(path.Init(name));
    // The path handed out stays in Shift-JIS, while the folder on disk carries the same name in
    // the source's encoding, as the next check shows.
    EXPECT_EQ(std::string(path.GetSavePath()), m_root.System() + "home\\Documents\\Marovek\\" + name + "\\");
    EXPECT_TRUE(std::filesystem::is_directory(m_root.Host("home/Documents/Marovek/ゲーム")));
}

TEST_F(KolmxPathTest, GameNameMayNotLeaveTheFolder) {
    // Covers climbing out directly, an absolute path, a drive letter, and a name that goes one
    // folder down and then two up. Each refusal leaves the save path empty but the game path
    // usable.
    for (const char* name : {"..\\..\\escape", "\\abs", "C:evil", "a\\..\\..\\b"}) {
        kolm0::CKolmxPath path;
        EXPECT_FALSE(path.Init(name)) << name;
        EXPECT_STREQ(path.GetSavePath(), "") << name;
        EXPECT_STREQ(path.GetGamePath(), (m_root.System() + "game\\").c_str());
    }
    EXPECT_FALSE(std::filesystem::exists(m_root.Host("home/escape")));
}

// ---- Screenshot settings ----

TEST(ScreenshotSettingsTest, FolderRoundTripsAndDamageFails) {
    TempFolder folder;
    const std::string saveData = folder.System();
    kolm0::CScreenshotFolderPath path;
    path.SetFolder(common::SJ("C:\\写真\\shots"));
    ASSERT_TRUE(path.Save(saveData));
    EXPECT_EQ(folder.Read("ScreenshotFolderPath.sav"),
              ByteImage().CText("SSF").Int(0).CText(common::SJ("C:\\写真\\shots")).Str());

    kolm0::CScreenshotFolderPath loaded;
    // A value set beforehand shows that Load really replaces it, and further down that a failed
    // Load clears it.
    loaded.SetFolder("stale");
    ASSERT_TRUE(loaded.Load(saveData));
    EXPECT_EQ(loaded.GetFolder(), common::SJ("C:\\写真\\shots"));

    // The damage in turn: a wrong tag, a first integer of 1, a folder text without its terminating
    // null, and a file that ends inside the integer.
    for (const std::string& bytes :
         {ByteImage().CText("SSX").Int(0).CText("a").Str(), ByteImage().CText("SSF").Int(1).CText("a").Str(),
          ByteImage().CText("SSF").Int(0).Text("no end").Str(), ByteImage().CText("SSF").Byte(0).Str()}) {
        folder.Write("ScreenshotFolderPath.sav", bytes);
        loaded.SetFolder("stale");
        EXPECT_FALSE(loaded.Load(saveData));
        EXPECT_EQ(loaded.GetFolder(), "");
    }
    TempFolder empty;
    loaded.SetFolder("stale");
    // A missing file is a failure here, unlike in CSaveFolderSetting.
    EXPECT_FALSE(loaded.Load(empty.System()));
    EXPECT_EQ(loaded.GetFolder(), "");
}

TEST(ScreenshotSettingsTest, TypeRoundTripsAndDamageFails) {
    TempFolder folder;
    const std::string saveData = folder.System();
    kolm0::CScreenshotSaveType saveType;
    // -5 is no valid type, so finding it again after a failed Load proves that the variable was
    // not written.
    int type = -5;
    EXPECT_FALSE(saveType.Load(saveData, type));
    EXPECT_EQ(type, -5);

    // Two different values in a row, so a Load that failed to write its result would be noticed.
    for (int value : {1, 0}) {
        ASSERT_TRUE(saveType.Save(saveData, value));
        EXPECT_EQ(folder.Read("ScreenshotSaveType.sav"), ByteImage().CText("SST").Ints({0, value}).Str());
        ASSERT_TRUE(saveType.Load(saveData, type));
        EXPECT_EQ(type, value);
    }
    // The damage in turn: type 2 is out of range, the tag belongs to the folder file, the first
    // integer is 1, and the type is missing.
    for (const std::string& bytes :
         {ByteImage().CText("SST").Ints({0, 2}).Str(), ByteImage().CText("SSF").Ints({0, 1}).Str(),
          ByteImage().CText("SST").Ints({1, 1}).Str(), ByteImage().CText("SST").Int(0).Str()}) {
        folder.Write("ScreenshotSaveType.sav", bytes);
        type = -5;
        EXPECT_FALSE(saveType.Load(saveData, type));
        EXPECT_EQ(type, -5);
    }
}

// ---- Version ----

TEST(VersionTextTest, FileOrNumber) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        int version;
        std::string expected;
    };
    // Without usable text the number is printed as hundreds, a dot and two digits: 1234 gives
    // "12.34" and 5 gives "0.05". File text counts up to its first null and keeps its line break;
    // if nothing is left, the number is used. 255 bytes are still taken, while 256 or more are
    // ignored whole rather than cut. The strings with a null inside need their explicit length, or
    // the constructor would stop at the null.
    const std::vector<Case> cases = {
        {"NoFileDefault", std::nullopt, 100, "1.00"},
        {"NoFileNumber", std::nullopt, 1234, "12.34"},
        {"NoFileSmall", std::nullopt, 5, "0.05"},
        {"FileText", std::string("2.5 beta\r\n"), 100, "2.5 beta\r\n"},
        {"EndsAtNul", std::string("3.0\0junk", 8), 100, "3.0"},
        {"LeadingNul", std::string("\0x", 2), 250, "2.50"},
        {"EmptyFile", std::string(), 100, "1.00"},
        {"255Bytes", std::string(255, 'v'), 100, std::string(255, 'v')},
        {"256BytesIgnored", std::string(256, 'v'), 100, "1.00"},
        {"300BytesIgnored", std::string(300, 'v'), 100, "1.00"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (c.file)
            folder.Write("Version.txt", *c.file);
        EXPECT_EQ(kolm0::MakeVersionText(folder.System(), c.version), c.expected) << c.name;
    }
}

TEST(GameVersionTest, DefaultAndSet) {
    kolm0::CGameVersion version;
    // Sets and reads through the interface, the way a caller without the concrete class would.
    IGameVersion& asInterface = version;
    EXPECT_EQ(asInterface.GetVersion(), 100);
    asInterface.SetVersion(205);
    EXPECT_EQ(asInterface.GetVersion(), 205);
}

}  // namespace
