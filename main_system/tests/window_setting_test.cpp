/*
 * Tests the window settings at two levels: the save file WindowSetting.sav and the numbered
 * options offered through CWindowSettingProxy. The file tests write exact byte images or let Save
 * produce them, load them into a CWindowSetting and compare the getters with an expected Fields
 * value. They cover a missing file, the current layout, older versions, damaged data, deletion and
 * a failed save, with a box recorder capturing messages. The proxy tests use a fake owner that
 * logs calls, so both the stored value and the order of display actions can be checked.
 */
#include "main_system/settings/window_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_system/tests/byte_image.h"
#include "main_system/settings/window_setting_proxy.h"
#include "platform/headless/box_recorder.h"
#include "testing/temp_folder.h"
#include "platform/file/host_path.h"

namespace {

using mainsystemtest::ByteImage;
using testsupport::TempFolder;

// Filled by position in Read, kDefaults, kAllSet and the version cases, so a change of member
// order must be made in those places too. The flags come first and the numbers after them, which
// differs from the order in the save file.
struct Fields {
    bool desktop, vsync, restore, minimise, confirmTitle, confirmQuit, full;
    int filter, left, top, width, height;
};

// The getters must follow the member order of Fields; two swapped flags would still compile.
Fields Read(const kolm0::CWindowSetting& s) {
    return {s.GetDesktopSizeFullScreen(),
            s.GetVSync(),
            s.GetRestorePlacement(),
            s.GetMinimiseOnDeactivation(),
            s.GetConfirmReturnToTitle(),
            s.GetConfirmQuit(),
            s.GetFullScreen(),
            s.GetFilterMode(),
            s.GetSavedLeft(),
            s.GetSavedTop(),
            s.GetSavedWidth(),
            s.GetSavedHeight()};
}

// Compares member by member instead of as a whole, so a failure names the field, and the label
// tells which case or step it came from.
void ExpectFields(const kolm0::CWindowSetting& setting, const Fields& e, const char* label) {
    const Fields a = Read(setting);
    EXPECT_EQ(a.desktop, e.desktop) << label;
    EXPECT_EQ(a.vsync, e.vsync) << label;
    EXPECT_EQ(a.restore, e.restore) << label;
    EXPECT_EQ(a.minimise, e.minimise) << label;
    EXPECT_EQ(a.confirmTitle, e.confirmTitle) << label;
    EXPECT_EQ(a.confirmQuit, e.confirmQuit) << label;
    EXPECT_EQ(a.full, e.full) << label;
    EXPECT_EQ(a.filter, e.filter) << label;
    EXPECT_EQ(a.left, e.left) << label;
    EXPECT_EQ(a.top, e.top) << label;
    EXPECT_EQ(a.width, e.width) << label;
    EXPECT_EQ(a.height, e.height) << label;
}

// Desktop-size full screen, minimising and both confirmations start on; the unsaved placement is
// left and top -1 with width and height 0.
const Fields kDefaults{true, false, false, true, true, true, false, 0, -1, -1, 0, 0};

// Every setting away from its default.
void SetAll(kolm0::CWindowSetting& s) {
    s.SetDesktopSizeFullScreen(false);
    s.SetFilterMode(1);
    s.SetVSync(true);
    s.SetRestorePlacement(true);
    s.SetMinimiseOnDeactivation(false);
    s.SetConfirmReturnToTitle(false);
    s.SetConfirmQuit(false);
    s.SetFullScreen(true);
    s.SetSavedPlacement(-20, 30, 1280, 720);
}
// Must mirror SetAll. Each value differs from the one in kDefaults, so a field that is not saved
// or not loaded shows up in the comparison.
const Fields kAllSet{false, true, true, false, false, false, true, 1, -20, 30, 1280, 720};

// A new fixture object is built for each test, so neither saved files nor recorded boxes carry
// over from one test to the next.
class WindowSettingTest : public testing::Test {
protected:
    TempFolder m_folder;
    platform::dialog::CBoxRecorder m_boxes;
};

TEST_F(WindowSettingTest, MissingFileKeepsDefaults) {
    kolm0::CWindowSetting setting;
    EXPECT_TRUE(setting.Load(m_folder.System()));
    ExpectFields(setting, kDefaults, "missing");
    // This turns the save file's own name into a folder, which Load must treat like a missing
    // file: it answers true and leaves the defaults.
    m_folder.Write("WindowSetting.sav/inner", "x");
    EXPECT_TRUE(setting.Load(m_folder.System()));
    ExpectFields(setting, kDefaults, "folder");
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
}

TEST_F(WindowSettingTest, RoundTripAtCurrentVersion) {
    kolm0::CWindowSetting written;
    SetAll(written);
    ASSERT_TRUE(written.Save(m_folder.System()));
    // After the tag and version 4 come desktop 0, filter 1, vsync 1, restore 1 and minimise 0 as
    // integers, then the two confirmations as single bytes, then full screen 1 and the placement.
    // Comparing raw bytes catches a layout change that Save and Load would make together and a
    // round trip alone would miss.
    EXPECT_EQ(m_folder.Read("WindowSetting.sav"), ByteImage()
                                                      .CText("KWS")
                                                      .Ints({4, 0, 1, 1, 1, 0})
                                                      .Byte(0)
                                                      .Byte(0)
                                                      .Ints({1, -20, 30, 1280, 720})
                                                      .Str());
    kolm0::CWindowSetting loaded;
    ASSERT_TRUE(loaded.Load(m_folder.System()));
    ExpectFields(loaded, kAllSet, "round trip");

    // And back to the defaults: the flags are written as 1.
    kolm0::CWindowSetting defaults;
    ASSERT_TRUE(defaults.Save(m_folder.System()));
    // The object still holds the values of kAllSet, so this load has to overwrite every field
    // rather than merely leave defaults alone.
    ASSERT_TRUE(loaded.Load(m_folder.System()));
    ExpectFields(loaded, kDefaults, "defaults");
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
}

TEST_F(WindowSettingTest, OlderVersionsFillWhatTheyLack) {
    struct Case {
        int version;
        ByteImage body;  // after tag and version
        Fields expected;
    };
    // Each version adds fields in the middle, ahead of full screen and placement. For version 0
    // the numbers 0, 1, 1, 5, 6, 7, 8 mean desktop off, filter 1, full screen on and placement 5,
    // 6, 7, 8; the absent vsync and restore become false, and minimise and both confirmations
    // become true.
    const std::vector<Case> cases = {
        // desktop, filter, full, placement
        {0,
         ByteImage().Ints({0, 1, 1, 5, 6, 7, 8}),
         {false, false, false, true, true, true, true, 1, 5, 6, 7, 8}},
        // + vsync
        {1,
         ByteImage().Ints({0, 1, 1, 1, 5, 6, 7, 8}),
         {false, true, false, true, true, true, true, 1, 5, 6, 7, 8}},
        // + restore placement
        {2,
         ByteImage().Ints({0, 1, 1, 1, 1, 5, 6, 7, 8}),
         {false, true, true, true, true, true, true, 1, 5, 6, 7, 8}},
        // + minimise; both confirmations true
        {3,
         ByteImage().Ints({0, 1, 1, 1, 0, 1, 5, 6, 7, 8}),
         {false, true, true, false, true, true, true, 1, 5, 6, 7, 8}},
        // a confirmation byte counts only when it is 1
        {4,
         ByteImage().Ints({0, 1, 1, 1, 0}).Byte(2).Byte(1).Ints({1, 5, 6, 7, 8}),
         {false, true, true, false, false, true, true, 1, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        m_folder.Write("WindowSetting.sav", ByteImage().CText("KWS").Int(c.version).Str() + c.body.Str());
        kolm0::CWindowSetting setting;
        // Values from before the load must not survive where the older file has no field.
        setting.SetVSync(true);
        setting.SetRestorePlacement(true);
        setting.SetMinimiseOnDeactivation(false);
        setting.SetConfirmReturnToTitle(false);
        setting.SetConfirmQuit(false);
        ASSERT_TRUE(setting.Load(m_folder.System())) << c.version;
        // The temporary string lives until the end of this statement, so its pointer stays valid
        // throughout the call.
        ExpectFields(setting, c.expected, std::to_string(c.version).c_str());
    }
}

TEST_F(WindowSettingTest, DamagedFilesChangeNothing) {
    // A valid version 4 image of 50 bytes: 8 for tag and version, 20 for five integers, 2
    // confirmation bytes and 20 for full screen and placement. The cut cases are taken from it.
    const std::string full =
        ByteImage().CText("KWS").Ints({4, 0, 1, 1, 1, 0}).Byte(1).Byte(1).Ints({1, 5, 6, 7, 8}).Str();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // CutAfterFilter keeps 16 bytes: the tag with its NUL, the version and two integers.
    // CutInPlacement keeps 48, so only half of the height is left and nearly every field could be
    // read before the failure.
    const std::vector<Case> cases = {
        {"Version5",
         ByteImage().CText("KWS").Ints({5, 0, 1, 1, 1, 0}).Byte(1).Byte(1).Ints({1, 5, 6, 7, 8}).Str()},
        {"NegativeVersion", ByteImage().CText("KWS").Ints({-1, 0, 1, 1, 1, 0}).Str()},
        {"OtherTag", ByteImage().CText("KWT").Ints({4, 0}).Str()},
        {"TagWithoutNul", "KWS"},
        {"Empty", ""},
        {"CutAfterFilter", full.substr(0, 4 + 4 + 8)},
        {"CutInPlacement", full.substr(0, full.size() - 2)},
    };
    // Each file is loaded over the defaults and again over kAllSet, because one pass alone would
    // miss some partial loads. The first five values of the full image equal kAllSet and show only
    // against the defaults; its confirmation bytes equal the defaults and show only against
    // kAllSet.
    for (const Case& c : cases) {
        m_folder.Write("WindowSetting.sav", c.bytes);
        kolm0::CWindowSetting setting;
        EXPECT_FALSE(setting.Load(m_folder.System())) << c.name;
        ExpectFields(setting, kDefaults, c.name);
        SetAll(setting);
        EXPECT_FALSE(setting.Load(m_folder.System())) << c.name;
        ExpectFields(setting, kAllSet, c.name);
    }
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
}

TEST_F(WindowSettingTest, DeleteFile) {
    kolm0::CWindowSetting setting;
    // Deleting a file that is not there counts as success.
    EXPECT_TRUE(setting.DeleteFile(m_folder.System()));
    ASSERT_TRUE(setting.Save(m_folder.System()));
    ASSERT_TRUE(m_folder.Exists("WindowSetting.sav"));
    EXPECT_TRUE(setting.DeleteFile(m_folder.System()));
    EXPECT_FALSE(m_folder.Exists("WindowSetting.sav"));
}

TEST_F(WindowSettingTest, SaveFailureIsReported) {
    // The save-data folder does not exist, so nothing can be written there.
    const std::string missing = m_folder.System() + "missing\\";
    kolm0::CWindowSetting setting;
    EXPECT_FALSE(setting.Save(missing));
    // The comparison with a one-element list also proves that the message is shown exactly once.
    EXPECT_EQ(m_boxes.RecordedTexts(),
              std::vector<std::string>{"セーブファイル【 " +
                                       platform::file::HostPathText(missing + "WindowSetting.sav") +
                                       " 】\nの保存に失敗しました"});
    // Written as this machine writes it: '/', not the system's '\'.
    EXPECT_EQ(m_boxes.RecordedTexts()[0].find('\\'), std::string::npos);
}

// ---- IWindowSetting ----

class FakeOwner : public kolm0::IWindowSettingOwner {
public:
    kolm0::CWindowSetting& GetWindowSetting() override { return m_setting; }
    void ChangeFullScreenMethod(bool desktopSize) override {
        // The two texts are log entries that let a test see which argument the proxy passed.
        m_calls.push_back(desktopSize ? "method 2" : "method 0");
    }
    void PresentAgain() override { m_calls.push_back("present"); }
    bool SetVSyncOption(int value) override {
        m_calls.push_back("vsync " + std::to_string(value));
        // Clearing m_vsyncWorks makes the fake refuse the change, as a display that cannot switch
        // would.
        return m_vsyncWorks;
    }

    kolm0::CWindowSetting m_setting;
    std::vector<std::string> m_calls;
    bool m_vsyncWorks = true;
};

TEST(WindowSettingProxyTest, SetTakesEffectOnlyOnChange) {
    FakeOwner owner;
    kolm0::CWindowSettingProxy proxy;
    proxy.SetOwner(&owner);
    IWindowSetting& setting = proxy;
    using Calls = std::vector<std::string>;

    EXPECT_TRUE(setting.Set(0, 1));  // unchanged
    EXPECT_TRUE(setting.Set(0, 0));
    EXPECT_TRUE(setting.Set(1, 0));  // unchanged
    EXPECT_TRUE(setting.Set(1, 1));
    // Any nonzero value counts as on: 5 reaches the owner as 1, and the following 1 is therefore
    // no change.
    EXPECT_TRUE(setting.Set(2, 5));
    EXPECT_TRUE(setting.Set(2, 1));  // unchanged
    // For vsync and the desktop option the owner's method is called before presenting, while a
    // filter change only presents.
    EXPECT_EQ(owner.m_calls, (Calls{"method 0", "present", "vsync 1", "present"}));
    EXPECT_FALSE(owner.m_setting.GetDesktopSizeFullScreen());
    EXPECT_EQ(owner.m_setting.GetFilterMode(), 1);
    EXPECT_TRUE(owner.m_setting.GetVSync());

    // A failed display option keeps the old value, but Set still answers true.
    owner.m_calls.clear();
    owner.m_vsyncWorks = false;
    EXPECT_TRUE(setting.Set(2, 0));
    EXPECT_TRUE(owner.m_setting.GetVSync());
    // There is no "present" entry, since a refused change leaves nothing new to show.
    EXPECT_EQ(owner.m_calls, Calls{"vsync 0"});

    owner.m_calls.clear();
    // Kinds 3 to 6 are restore, minimise and the two confirmations. Kind 4 gets 0 because
    // minimising is on by default; the others get 9, which must be stored as true. None of them
    // touches the display, so the owner's log stays empty.
    for (int kind = 3; kind <= 6; ++kind)
        EXPECT_TRUE(setting.Set(kind, kind == 4 ? 0 : 9));
    EXPECT_TRUE(owner.m_calls.empty());
    EXPECT_TRUE(owner.m_setting.GetRestorePlacement());
    EXPECT_FALSE(owner.m_setting.GetMinimiseOnDeactivation());
    EXPECT_TRUE(owner.m_setting.GetConfirmReturnToTitle());
    EXPECT_TRUE(owner.m_setting.GetConfirmQuit());

    EXPECT_FALSE(setting.Set(7, 1));
    EXPECT_FALSE(setting.Set(-1, 1));
}

TEST(WindowSettingProxyTest, GetWritesFlagsAsZeroOrOne) {
    FakeOwner owner;
    kolm0::CWindowSettingProxy proxy;
    proxy.SetOwner(&owner);
    owner.m_setting.SetFilterMode(7);
    // Indexed by kind. The filter mode is a number and comes back as 7, unlike the flags around
    // it, which come back as 0 or 1.
    const std::vector<int> expected = {1, 7, 0, 0, 1, 1, 1};
    for (int kind = 0; kind <= 6; ++kind) {
        int value = -1;
        EXPECT_TRUE(proxy.Get(kind, &value));
        EXPECT_EQ(value, expected[static_cast<std::size_t>(kind)]) << kind;
    }
    int value = -1;
    EXPECT_FALSE(proxy.Get(7, &value));
    // An unknown kind must leave the caller's variable untouched.
    EXPECT_EQ(value, -1);
}

}  // namespace
