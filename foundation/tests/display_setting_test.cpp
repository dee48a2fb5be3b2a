/*
 * Runs CDisplaySetting against fake screens and checks the size it reports, the mode changes it
 * asks for, the boxes it shows and the restores. Two fakes stand behind each table case: one
 * behind m_modeDD for method 0, the other as m_settingsSource for method 1 and for the fallback
 * when the first cannot list its modes. The fakes must be plugged in before Change, and Restore is
 * called afterwards to see that a change is undone once. The single tests cover what a table row
 * cannot, such as state kept from one Change to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/gui/display_setting.h"
#include "platform/dialog/box_recorder.h"

namespace {

using platform::window::DisplayMode;

// A screen whose modes the test names; it counts the changes asked for.
class CFakeModes final : public platform::window::IDisplayModeSource {
public:
    std::vector<DisplayMode> modes;
    DisplayMode current{1920, 1080, 32};
    bool enumerates = true;
    int changeFailures = 0;  // the next this many changes fail
    int changeCalls = 0;
    int restoreCalls = 0;
    DisplayMode changedTo;

    bool EnumerateModes(std::vector<DisplayMode>& out) override {
        if (!enumerates)
            return false;
        out = modes;
        return true;
    }
    // ChangeMode does not touch `current`, so the desktop size stays 1920 by 1080 however many
    // changes succeed.
    DisplayMode CurrentMode() override { return current; }
    bool ChangeMode(const DisplayMode& mode) override {
        ++changeCalls;
        if (changeFailures > 0) {
            --changeFailures;
            return false;
        }
        // Reached on success only; a failed change is counted but leaves the last mode here.
        changedTo = mode;
        return true;
    }
    bool RestoreMode() override {
        ++restoreCalls;
        return true;
    }
};

struct ModeCase {
    const char* name;
    // 0 takes the exclusive source, 1 the settings source, and 2 keeps the desktop size without a
    // change.
    int method;
    std::vector<DisplayMode> modes;
    bool exclusiveAvailable;
    // Applies to the settings source alone; the exclusive one does not fail a change in the table.
    int changeFailures;
    int width;
    int height;
    bool result;
    // Compared only when `result` is true; failing rows hold 0.
    int chosenWidth;
    int chosenHeight;
    int changeCalls;
    std::vector<std::string> boxes;  // UTF-8
};

class DisplaySettingCases : public ::testing::TestWithParam<ModeCase> {};

const std::vector<DisplayMode> kThree = {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}};

TEST_P(DisplaySettingCases, ChoosesReportsAndShows) {
    const ModeCase& c = GetParam();
    platform::dialog::CBoxRecorder recorder;
    CFakeModes exclusive;
    exclusive.modes = c.modes;
    exclusive.enumerates = c.exclusiveAvailable;
    CFakeModes settings;
    settings.modes = c.modes;
    settings.changeFailures = c.changeFailures;
    {
        win32only::CDisplaySetting setting;
        setting.m_method = c.method;
        setting.m_modeDD.m_source = &exclusive;
        setting.m_settingsSource = &settings;
        int width = -1;
        int height = -1;
        EXPECT_EQ(setting.Change(c.width, c.height, width, height), c.result);
        if (c.result) {
            EXPECT_EQ(width, c.chosenWidth);
            EXPECT_EQ(height, c.chosenHeight);
        }
        EXPECT_EQ(exclusive.changeCalls + settings.changeCalls, c.changeCalls);
        EXPECT_EQ(recorder.RecordedTexts(), c.boxes);
        // Restoring undoes exactly what was changed, once.
        EXPECT_TRUE(setting.Restore());
        // A successful result does not prove a change. With three failures in three calls the
        // settings method still returns true with the desktop size, but 3 > 3 is false and no
        // restore is expected; with one failure in two calls, 2 > 1 asks for one restore.
        const bool changedSomething =
            (exclusive.changeCalls > 0 && c.result) || (settings.changeCalls > c.changeFailures && c.result);
        EXPECT_EQ(exclusive.restoreCalls + settings.restoreCalls, changedSomething ? 1 : 0);
    }
}

// The rows pin the choice rules. For 900 by 600 the 800-wide mode is too narrow, so 1024 by 768
// wins. For 1280 by 720 both modes fit, and the wider 1366 does not replace the 1280 found first
// although it is less high. 320 by 240 would cover 300 by 200 but is passed over as too small. For
// 1900 by 1000 the settings method lands on the desktop's own 1920 by 1080 and so makes no change
// call.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplaySettingCases,
    ::testing::Values(
        ModeCase{"ExactMode", 0, kThree, true, 0, 800, 600, true, 800, 600, 1, {}},
        ModeCase{"NextLarger", 0, kThree, true, 0, 900, 600, true, 1024, 768, 1, {}},
        ModeCase{"WiderModeDoesNotReplace",
                 0,
                 {{1280, 1024, 32}, {1366, 768, 32}},
                 true,
                 0,
                 1280,
                 720,
                 true,
                 1280,
                 1024,
                 1,
                 {}},
        ModeCase{"SmallModesAndRepeatsSkipped",
                 0,
                 {{320, 240, 32}, {800, 600, 32}, {800, 600, 32}},
                 true,
                 0,
                 300,
                 200,
                 true,
                 800,
                 600,
                 1,
                 {}},
        ModeCase{"DeeperThanDesktopOnly",
                 0,
                 {{800, 600, 16}},
                 true,
                 0,
                 800,
                 600,
                 false,
                 0,
                 0,
                 0,
                 {"画面モード(800, 600, 32 bpp)への切り替えに失敗しました"}},
        ModeCase{"NoneLargeEnough",
                 0,
                 kThree,
                 true,
                 0,
                 2000,
                 1500,
                 false,
                 0,
                 0,
                 0,
                 {"画面モード(2000, 1500, 32 bpp)への切り替えに失敗しました"}},
        ModeCase{"ExclusiveUnavailableFallsBack",
                 0,
                 kThree,
                 false,
                 0,
                 800,
                 600,
                 true,
                 800,
                 600,
                 1,
                 {"ディスプレイモードの列挙に失敗しました"}},
        ModeCase{"SettingsExact", 1, kThree, true, 0, 800, 600, true, 800, 600, 1, {}},
        ModeCase{"SettingsDesktopSizeChangesNothing",
                 1,
                 {{1920, 1080, 32}, {2560, 1440, 32}},
                 true,
                 0,
                 1900,
                 1000,
                 true,
                 1920,
                 1080,
                 0,
                 {}},
        ModeCase{
            "SettingsFailingThriceReportsTheScreen", 1, kThree, true, 3, 800, 600, true, 1920, 1080, 3, {}},
        ModeCase{"SettingsSecondTrySucceeds", 1, kThree, true, 1, 800, 600, true, 800, 600, 2, {}},
        ModeCase{"SettingsNoneLargeEnough", 1, kThree, true, 0, 2000, 1500, false, 0, 0, 0, {}},
        ModeCase{"DesktopSize", 2, kThree, true, 0, 640, 480, true, 1920, 1080, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplaySetting, FallbackMessageShowsOnceThenSettingsAreUsed) {
    platform::dialog::CBoxRecorder recorder;
    CFakeModes exclusive;
    exclusive.enumerates = false;
    CFakeModes settings;
    settings.modes = kThree;
    win32only::CDisplaySetting setting;
    setting.m_modeDD.m_source = &exclusive;
    setting.m_settingsSource = &settings;
    int width = 0;
    int height = 0;
    EXPECT_TRUE(setting.Change(800, 600, width, height));
    EXPECT_TRUE(setting.Change(1024, 768, width, height));
    // The failed listing switched the method, so the second Change went straight to the settings
    // source and showed no second box.
    EXPECT_EQ(setting.m_method, win32only::CDisplaySetting::kMethodSettings);
    EXPECT_EQ(recorder.RecordedTexts().size(), 1u);
    EXPECT_EQ(settings.changeCalls, 2);
    EXPECT_EQ(settings.changedTo, (DisplayMode{1024, 768, 32}));
}

TEST(DisplaySetting, RepeatedExclusiveChangesRestoreInBetween) {
    CFakeModes exclusive;
    exclusive.modes = kThree;
    win32only::CDisplaySetting setting;
    setting.m_modeDD.m_source = &exclusive;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(setting.Change(800, 600, width, height));
    ASSERT_TRUE(setting.Change(1024, 768, width, height));
    // The second Change first undid the first one.
    EXPECT_EQ(exclusive.restoreCalls, 1);
    EXPECT_TRUE(setting.Restore());
    EXPECT_EQ(exclusive.restoreCalls, 2);
    EXPECT_TRUE(setting.Restore());
    // With nothing left to undo, Restore still succeeds but does not reach the source.
    EXPECT_EQ(exclusive.restoreCalls, 2);
}

TEST(DisplaySetting, FindBestModeOnAnEmptyListIsNone) {
    win32only::CDisplayModeDD modes;
    EXPECT_EQ(modes.FindBestMode(1, 1, 1), -1);
}

}  // namespace
