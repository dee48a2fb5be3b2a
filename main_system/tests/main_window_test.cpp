/*
 * Drives a real CMainSystem and its main window against fakes and checks what reaches them. The
 * fixture installs process-wide hooks for the backend, display, clocks and time, and fills a
 * component table; Start() then builds the system from that table, so changes to how it starts
 * must come before that call. Input enters either as host events that Pump() delivers or as direct
 * OnMessage and OnTimerTick calls. Results are read back from the window, the in-process platform,
 * the save folder and the records kept by the engine log, cursor, display and message boxes.
 * TearDown destroys the system before it removes the hooks. A few tests at the end exercise the
 * text-input object and the BMP writer without a window.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/threads/clock.h"
#include "foundation/files/file_path.h"
#include "foundation/text/sjis_literal.h"
#include "main_system/main_system.h"
#include "main_system/screenshot_folder_path.h"
#include "main_system/screenshot_save_type.h"
#include "main_system/tests/recording_graph_engine.h"
#include "main_system/write_bmp.h"
#include "platform/dialog/box_recorder.h"
#include "platform/dialog/message_box.h"
#include "platform/file/host_path.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/window/window.h"
#include "testing/scoped_file_size_limit.h"
#include "testing/test_game.h"
#include "testing/test_surface.h"

// The main window as a player uses it: full screen on a fake display, the
// full-screen menu, screenshots, text input, the 200 ms tick and activation,
// with a recording graphics engine and an injected clock.
namespace kolm0 {
namespace {

namespace pw = platform::window;
using testing::CRecordingPresentationEngine;
using testing::EngineLog;

// A script whose main function only returns, so it adds no window activity of its own to what the
// tests record.
const char* kMainReturns = R"(
.function void main
    RETURN
.main main
)";

// Milliseconds, moved forward by hand. It is a global because the time source is installed as a
// plain function, and SetUp puts it back to 1000 so that no test inherits another's time.
std::uint32_t g_now = 1000;
std::uint32_t TestClock() {
    return g_now;
}
// The window's own timers stay still: the tests call the tick themselves.
std::uint64_t StillTimerClock() {
    return 0;
}

// A display that exists only as these fields. ChangeMode accepts whatever it is given without
// looking it up in the mode list, so the tests judge the window's own choice by reading the
// resulting current mode.
class CFakeDisplay : public pw::IDisplayModeSource {
public:
    bool EnumerateModes(std::vector<pw::DisplayMode>& out) override {
        out = modes;
        return true;
    }
    pw::DisplayMode CurrentMode() override { return current; }
    bool ChangeMode(const pw::DisplayMode& mode) override {
        // Fails before counting or storing anything, so changes counts successful switches only
        // and the current mode stays as it was.
        if (failChange)
            return false;
        ++changes;
        current = mode;
        return true;
    }
    bool RestoreMode() override {
        ++restores;
        current = desktop;
        return true;
    }

    // The default list holds the game's own 1280 x 720, so a mode change lands on exactly that
    // size. Tests that need a scaled or centred picture replace the list before Start().
    std::vector<pw::DisplayMode> modes{{1280, 720, 32}, {1920, 1080, 32}};
    pw::DisplayMode desktop{1920, 1080, 32};
    pw::DisplayMode current{1920, 1080, 32};
    bool failChange = false;
    int changes = 0;
    int restores = 0;
};

// Hands out test surfaces. The two flags passed to each surface say whether it has colour and
// whether it has alpha.
class CTestSurfaceFactory : public ISurfaceFactory {
public:
    int AddRef() override { return ++m_refs; }
    // Only counts and never deletes, because the factory is a member of the fixture. The count
    // starts at 1 for the fixture's own reference.
    int Release() override { return --m_refs; }
    ISurface* CreateColourAlpha(int w, int h, int bpp) override {
        return new testsupport::CTestSurface(w, h, true, true, bpp);
    }
    ISurface* CreateColour(int w, int h, int bpp) override {
        return new testsupport::CTestSurface(w, h, true, false, bpp);
    }
    ISurface* CreateAlpha(int w, int h) override {
        return new testsupport::CTestSurface(w, h, false, true, 8);
    }
    int m_refs = 1;
};

// Keeps the names of the calls in order, so that a test can compare a whole sequence. SetSetting,
// GetSetting, IsHiddenByGame and SetTimer leave no entry.
class CRecordingCursor : public IWindowMouseCursor {
public:
    void Update(platform::WindowHandle) override { calls.push_back("Update"); }
    void HideByInput() override { calls.push_back("HideByInput"); }
    void SetMenuOpen(bool open) override { calls.push_back(open ? "MenuOpen" : "MenuClosed"); }
    void SetHideByGame(bool hide) override { calls.push_back(hide ? "HideByGame" : "ShowByGame"); }
    bool IsHiddenByGame() const override { return false; }
    void ShowSystemCursor() override { calls.push_back("Show"); }
    bool SetSetting(int, bool) override { return true; }
    bool GetSetting(int, bool&) const override { return true; }
    bool Load(const std::string&) override {
        calls.push_back("Load");
        return true;
    }
    bool Save(const std::string&) override {
        calls.push_back("Save");
        return true;
    }
    void SetTimer(ITimer*) override {}
    std::vector<std::string> calls;
};

// Appends each font and point it is sent, so the vector sizes tell how often something was really
// applied, not just what the latest value is.
class CRecordingInputMethod : public IInputMethod {
public:
    void SetCompositionFont(const CompositionFont& font) override { fonts.push_back(font); }
    void SetCompositionPoint(int x, int y) override { points.push_back({x, y}); }
    // Reports that there are no candidates: the list is emptied and the result is false.
    bool GetCandidates(std::vector<std::string>& candidates) override {
        candidates.clear();
        return false;
    }
    void SetOpenStatus(bool) override {}
    std::vector<CompositionFont> fonts;
    std::vector<pw::Point> points;
};

class MainWindowTest : public ::testing::Test {
protected:
    // Everything that the system reads while starting must be in place here: the environment, the
    // current folder, the settings and the script on disk. Nothing is started yet, which leaves
    // each test room to alter the fakes, and a derived fixture room to alter the backend.
    void SetUp() override {
        ASSERT_TRUE(m_game.Ok());
        m_environment = std::make_unique<testsupport::CScopedEnvironment>(m_game.Environment());
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetDisplayModeSource(&m_display);
        g_now = 1000;
        common::SetTimeSource(&TestClock);
        pw::SetTimerClock(&StillTimerClock);
        filesystem::SetBaseFolderPath(m_game.GameSystem());
        ASSERT_TRUE(platform::file::SetCurrentFolder(m_game.GameSystem()));
        m_game.WriteSettings();
        ASSERT_TRUE(m_game.WriteScript(kMainReturns));
        ComponentServices& services = m_table.Services();
        // The caller owns the engine; m_engine is only a view of it and is valid no longer than
        // the engine itself. The log belongs to the fixture, so it can still be read whatever
        // happens to the engine.
        services.makeGraphEngine = [this](platform::InstanceHandle, platform::WindowHandle, IDXOption*, int,
                                          int) {
            auto engine = std::make_unique<CRecordingPresentationEngine>(&m_log);
            m_engine = engine.get();
            return engine;
        };
        services.setWindowActive = [this](bool active) { m_soundActive.push_back(active); };
        services.getMouseCursor = [this]() -> IWindowMouseCursor* { return &m_cursor; };
        // The supplier checks m_factoryPresent on each call and adds a reference for the caller
        // when it hands the factory out. The pointer is cast to ISurfaceFactory* before it becomes
        // void*, since a void* may only be cast back to the type it was made from.
        m_table.SetSupplierSource(SupplierSource::SurfaceFactory, [this]() -> void* {
            if (!m_factoryPresent)
                return nullptr;
            m_factory.AddRef();
            return static_cast<ISurfaceFactory*>(&m_factory);
        });
    }
    // The system goes first, while the fake display, the clocks and the chosen backend are still
    // installed, because destroying the window may still use them. The hooks point into this
    // fixture, so leaving them set would give the next test dangling pointers.
    void TearDown() override {
        m_system.reset();
        // The destroyed window's quit message must not end the next test's pump.
        pw::Message left;
        while (pw::PeekMessage(left)) {
        }
        common::SetTimeSource(nullptr);
        pw::SetTimerClock(nullptr);
        pw::SetDisplayModeSource(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
    }

    // Returns a reference into m_system, valid until TearDown. The check on Init is EXPECT, not
    // ASSERT, because GoogleTest's ASSERT macros can only be used in functions that return void.
    CMainWindow& Start() {
        m_system = std::make_unique<CMainSystem>(m_table);
        // A fixed answer of 2^40, so that starting does not depend on how full the host's disk is.
        m_system->SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
        EXPECT_TRUE(m_system->Init("", 1));
        CMainWindow& window = m_system->GetMainWindow();
        // As while a script runs: the pump does not end the run by itself.
        window.GetWinMsg().SetRunning(false);
        // Waits are written down instead of slept, which keeps the tests fast and lets them check
        // the length of a wait.
        window.SetSleep([this](int ms) { m_sleeps.push_back(ms); });
        return window;
    }
    // The engine as a component asks for it, then two frames: the first
    // builds the device, the second the presenter for it.
    void TwoFrames(CMainWindow& window) {
        // A failed ASSERT leaves only this helper, and the calling test carries on. The same holds
        // for the ASSERT in Inject().
        ASSERT_NE(window.GetGraphEngine(), nullptr);
        window.UpdateScreen();
        window.UpdateScreen();
    }
    // Full screen through a display-mode change (the setting's default keeps the desktop's size).
    void UseModeChange(CMainWindow& window) {
        window.GetWindowSetting().SetDesktopSizeFullScreen(false);
        window.ChangeFullScreenMethod(false);
    }
    // Runs a fixed number of passes rather than draining the queue. Tests that ask for one pass
    // thereby also check that the effect arrives within it.
    void Pump(CMainWindow& window, int passes = 3) {
        for (int pass = 0; pass < passes; ++pass)
            window.PumpMessages();
    }
    // Key events use key and mouse events use x and y; the rest stay 0. Callers follow it with
    // Pump() so that the window handles the event.
    void Inject(CMainWindow& window, pw::HostEventKind kind, int key = 0, int x = 0, int y = 0) {
        pw::HostEvent event;
        event.kind = kind;
        event.key = key;
        event.x = x;
        event.y = y;
        ASSERT_TRUE(pw::InjectEvent(window.GetHWND(), event));
    }
    // Presses and releases a key, with modifier 0 meaning none. The pump in the middle lets the
    // key be handled while the modifier is still down, and the releases follow in reverse order.
    void PressWith(CMainWindow& window, int modifier, int key) {
        if (modifier != 0)
            Inject(window, pw::HostEventKind::kKeyDown, modifier);
        Inject(window, pw::HostEventKind::kKeyDown, key);
        Pump(window);
        Inject(window, pw::HostEventKind::kKeyUp, key);
        if (modifier != 0)
            Inject(window, pw::HostEventKind::kKeyUp, modifier);
        Pump(window);
    }
    std::vector<std::string> Boxes() const { return m_boxes.RecordedTexts(); }
    // Names something beside the save-data folder, not inside it: the parent of that folder plus
    // the name. The default Screenshot folder lies there.
    std::string SaveRootHost(const std::string& name) const {
        return (std::filesystem::path(m_game.SaveDataHost()).parent_path() / name).string();
    }

    testsupport::CTestGame m_game;
    std::unique_ptr<testsupport::CScopedEnvironment> m_environment;
    CComponentTable m_table;
    platform::dialog::CBoxRecorder m_boxes;
    CFakeDisplay m_display;
    EngineLog m_log;
    CRecordingPresentationEngine* m_engine = nullptr;
    CTestSurfaceFactory m_factory;
    // Read at each request for the factory. Setting it to false is how a test makes screenshots
    // fail.
    bool m_factoryPresent = true;
    CRecordingCursor m_cursor;
    std::vector<bool> m_soundActive;
    std::vector<int> m_sleeps;
    // Declared last, so it would be destroyed before the fakes it uses even if TearDown did not
    // reset it.
    std::unique_ptr<CMainSystem> m_system;
};

// ---- Full screen --------------------------------------------------------------------------

TEST_F(MainWindowTest, EnteringCoversTheScreenAndLeavingRestoresTheWindow) {
    CMainWindow& window = Start();
    window.GetWindowSetting().SetDesktopSizeFullScreen(true);
    window.ChangeFullScreenMethod(true);
    // The device has to exist before the switch, otherwise there would be no release and restore
    // to count further down.
    TwoFrames(window);
    ASSERT_EQ(window.GetClientWidth(), 1280);

    ASSERT_TRUE(window.EnterFullScreen());
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_TRUE(window.IsStable());
    EXPECT_FALSE(window.GetPresentation().IsRebuilding());
    EXPECT_TRUE(window.GetWindowSetting().GetFullScreen());
    EXPECT_EQ(pw::GetFullScreen(window.GetHWND()), pw::kFullScreenDesktop);
    EXPECT_EQ(pw::GetMenu(window.GetHWND()), 0u);
    EXPECT_EQ(window.GetClientWidth(), 1920);
    EXPECT_EQ(window.GetClientHeight(), 1080);
    // At least one, since being told the same size again does no harm, whereas the release and
    // restore below must each happen exactly once.
    EXPECT_GE(m_log.Count("SetScreenSize 1920x1080"), 1);
    EXPECT_EQ(m_log.Count("ReleaseDeviceResources"), 1);
    EXPECT_EQ(m_log.Count("RestoreDeviceResources"), 1);
    // The next frame draws the picture scaled over the whole screen.
    window.UpdateScreen();
    // 1280 x 720 fits 1920 x 1080 exactly at a scale of 1.5, so the picture has no borders.
    EXPECT_EQ(window.GetPresentation().GetPresenter().GetPicture().width, 1920);

    // A second entry changes nothing.
    m_log.calls.clear();
    ASSERT_TRUE(window.EnterFullScreen());
    // An empty log shows that the repeated entry did not touch the device, although it still
    // reports success.
    EXPECT_TRUE(m_log.calls.empty());

    ASSERT_TRUE(window.LeaveFullScreen());
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_FALSE(window.GetWindowSetting().GetFullScreen());
    EXPECT_EQ(pw::GetFullScreen(window.GetHWND()), pw::kFullScreenOff);
    EXPECT_EQ(pw::GetMenu(window.GetHWND()), window.GetMainMenu());
    EXPECT_EQ(window.GetClientWidth(), 1280);
    EXPECT_EQ(window.GetClientHeight(), 720);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainWindowTest, ModeChangeCentresThePictureAndMinimiseKeepsTheFlag) {
    // A 1280 x 720 game on a screen of 1920 x 1200 and 1440 x 900 only.
    m_display.modes = {{1440, 900, 32}, {1920, 1200, 32}};
    // Both are set because RestoreMode copies desktop into current; changing only one would make
    // minimising and leaving end in the wrong mode.
    m_display.desktop = m_display.current = {1920, 1200, 32};
    CMainWindow& window = Start();
    UseModeChange(window);
    TwoFrames(window);
    ASSERT_TRUE(window.EnterFullScreen());
    EXPECT_EQ(m_display.changes, 1);
    // No listed mode equals the game's size, so the smaller one that still holds 1280 x 720 is
    // taken, not the desktop's own 1920 x 1200.
    EXPECT_EQ(m_display.current.width, 1440);
    EXPECT_EQ(pw::GetFullScreen(window.GetHWND()), pw::kFullScreenMode);
    EXPECT_EQ(window.GetClientWidth(), 1440);
    EXPECT_EQ(window.GetClientHeight(), 900);
    window.UpdateScreen();
    const PictureLayout& picture = window.GetPresentation().GetPresenter().GetPicture();
    // The scale is 1440 / 1280 = 1.125, which makes the height 720 * 1.125 = 810. The 90 rows left
    // over from 900 are split evenly, giving an offset of 45.
    EXPECT_EQ(picture.width, 1440);
    EXPECT_EQ(picture.height, 810);
    EXPECT_EQ(picture.offsetY, 45);

    // Minimising gives the desktop its mode back and keeps the flag.
    window.OnMessage(window.GetHWND(), pw::msg::kSysCommand, pw::kScMinimise, 0);
    EXPECT_TRUE(pw::IsIconic(window.GetHWND()));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(m_display.current.width, 1920);
    // Restoring changes the mode again.
    window.OnMessage(window.GetHWND(), pw::msg::kSysCommand, pw::kScRestore, 0);
    EXPECT_FALSE(pw::IsIconic(window.GetHWND()));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(m_display.current.width, 1440);
    // One change for entering and one for coming back from the icon. Minimising went through
    // RestoreMode, which this counter does not include.
    EXPECT_EQ(m_display.changes, 2);
    // Restore while not minimised leaves full screen; maximise enters it.
    window.OnMessage(window.GetHWND(), pw::msg::kSysCommand, pw::kScRestore, 0);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_EQ(m_display.current.width, 1920);
    window.OnMessage(window.GetHWND(), pw::msg::kSysCommand, pw::kScMaximise, 0);
    EXPECT_TRUE(window.IsFullScreen());
}

TEST_F(MainWindowTest, AltEnterAndF11ToggleExceptWhileTheMenuIsOpen) {
    CMainWindow& window = Start();
    // In the virtual-key names kMenu is the Alt key, not the window's menu.
    PressWith(window, pw::vk::kMenu, pw::vk::kReturn);
    EXPECT_TRUE(window.IsFullScreen());
    PressWith(window, 0, pw::vk::kF11);
    EXPECT_FALSE(window.IsFullScreen());
    PressWith(window, 0, pw::vk::kF11);
    ASSERT_TRUE(window.IsFullScreen());
    // Opened directly, not by resting the mouse at the top, so the clock plays no part here.
    ASSERT_TRUE(window.GetFullScreenMenu().Show(window.GetHWND(), window.GetMainMenu()));
    PressWith(window, pw::vk::kMenu, pw::vk::kReturn);
    EXPECT_TRUE(window.IsFullScreen());
}

TEST_F(MainWindowTest, ChangingTheMethodInFullScreenLeavesWaitsAndEnters) {
    CMainWindow& window = Start();
    UseModeChange(window);
    ASSERT_TRUE(window.EnterFullScreen());
    ASSERT_EQ(pw::GetFullScreen(window.GetHWND()), pw::kFullScreenMode);
    // Through the window-settings interface, kind 0: desktop size on.
    auto* settings = static_cast<IWindowSetting*>(m_system->QueryInterface(mainsystem::kIID_IWindowSetting));
    // Asks for the opposite of what UseModeChange() set, so the method really changes while the
    // window is in full screen.
    ASSERT_TRUE(settings->Set(0, 1));
    // Exactly one wait of 200 ms between leaving and entering again, recorded by the replaced
    // sleep function.
    EXPECT_EQ(m_sleeps, std::vector<int>{200});
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(pw::GetFullScreen(window.GetHWND()), pw::kFullScreenDesktop);
    // Desktop-size full screen covers the screen without a mode change, so the desktop's 1920 must
    // be back after the switch.
    EXPECT_EQ(m_display.current.width, 1920);
}

TEST_F(MainWindowTest, FailedModeChangeIsShownAndTheNextToggleWorks) {
    CMainWindow& window = Start();
    UseModeChange(window);
    TwoFrames(window);
    // Set after the two frames, so that a working device exists when the mode change is refused.
    m_display.failChange = true;
    EXPECT_FALSE(window.EnterFullScreen());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "フルスクリーンへの切り替えに失敗しました");
    EXPECT_FALSE(window.IsFullScreen());
    // Nothing is left suspended: the presentation runs and the device is back.
    EXPECT_TRUE(window.IsStable());
    EXPECT_FALSE(window.GetPresentation().IsRebuilding());
    // Compares the two counts with each other instead of a fixed number: what matters is that each
    // release was followed by a restore, however far the attempt got.
    EXPECT_EQ(m_log.Count("ReleaseDeviceResources"), m_log.Count("RestoreDeviceResources"));
    m_log.calls.clear();
    EXPECT_TRUE(window.UpdateScreen());
    EXPECT_EQ(m_log.Count("Present"), 1);

    m_display.failChange = false;
    PressWith(window, pw::vk::kMenu, pw::vk::kReturn);
    EXPECT_TRUE(window.IsFullScreen());
}

TEST_F(MainWindowTest, FailedRebuildAfterEnteringGoesBackToTheWindowAndItsMode) {
    CMainWindow& window = Start();
    UseModeChange(window);
    TwoFrames(window);
    // The mode change itself succeeds here and the failure comes later, when the device is
    // rebuilt. Going back therefore has to undo the window state, the menu bar and the display
    // mode together.
    m_log.failOn = "RestoreDeviceResources";
    EXPECT_FALSE(window.EnterFullScreen());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Direct3Dの再構築に失敗しました");
    // Not left half in full screen: the window, its bar and the desktop's mode are back.
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_FALSE(window.GetWindowSetting().GetFullScreen());
    EXPECT_EQ(pw::GetFullScreen(window.GetHWND()), pw::kFullScreenOff);
    EXPECT_EQ(pw::GetMenu(window.GetHWND()), window.GetMainMenu());
    EXPECT_EQ(m_display.current.width, m_display.desktop.width);
    EXPECT_EQ(window.GetClientWidth(), 1280);
    EXPECT_TRUE(window.IsStable());
    EXPECT_FALSE(window.GetPresentation().IsRebuilding());
    // The device got one more try at the window's size.
    EXPECT_EQ(m_log.Count("RestoreDeviceResources"), 2);

    // With the fault removed, a single frame has to present again without any further call to
    // repair the device, and F11 has to work as usual.
    m_log.failOn.clear();
    m_log.calls.clear();
    EXPECT_TRUE(window.UpdateScreen());
    EXPECT_EQ(m_log.Count("Present"), 1);
    PressWith(window, 0, pw::vk::kF11);
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(window.GetClientWidth(), 1280);
    // The default list contains 1280 x 720, so this time the mode matches the game's size exactly.
    EXPECT_EQ(m_display.current.width, 1280);
}

TEST_F(MainWindowTest, LeavingPutsTheWindowBackWhereItWas) {
    CMainWindow& window = Start();
    // The return to the earlier rectangle is tied to this setting, so it is switched on before the
    // window is moved.
    window.GetWindowSetting().SetRestorePlacement(true);
    const int bar = pw::GetSystemMetrics(pw::metric::kMenuHeight);
    // The window's height includes the menu bar, so the bar is added to get a client height of
    // 800. A client of 1400 x 800 differs from the game's 1280 x 720, which tells a remembered
    // rectangle from a default one.
    ASSERT_TRUE(pw::MoveWindow(window.GetHWND(), 120, 80, 1400, 800 + bar));
    pw::Rect before;
    ASSERT_TRUE(pw::GetWindowRect(window.GetHWND(), before));
    ASSERT_EQ(window.GetClientWidth(), 1400);

    ASSERT_TRUE(window.EnterFullScreen());
    ASSERT_EQ(window.GetClientWidth(), 1920);
    ASSERT_TRUE(window.LeaveFullScreen());
    pw::Rect after;
    ASSERT_TRUE(pw::GetWindowRect(window.GetHWND(), after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(window.GetClientWidth(), 1400);
    EXPECT_EQ(window.GetClientHeight(), 800);
}

TEST_F(MainWindowTest, DeactivationToAnotherProgramMinimisesWhenTheSettingSaysSo) {
    CMainWindow& window = Start();
    window.GetWindowSetting().SetMinimiseOnDeactivation(true);
    UseModeChange(window);
    ASSERT_TRUE(window.EnterFullScreen());
    // Taken after entering, so the comparison at the end covers the minimising alone: the
    // desktop's mode returns through RestoreMode and no further ChangeMode is made.
    const int changes = m_display.changes;
    // Another program's window takes the focus.
    Inject(window, pw::HostEventKind::kFocusLost);
    Pump(window, 1);
    EXPECT_TRUE(pw::IsIconic(window.GetHWND()));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(m_display.current.width, 1920);
    EXPECT_EQ(m_display.changes, changes);
}

// ---- The full-screen menu -----------------------------------------------------------------

TEST_F(MainWindowTest, MenuOpensAfterRestingOnTheTopRowAndClosesBelowIt) {
    CMainWindow& window = Start();
    ASSERT_TRUE(window.EnterFullScreen());
    pw::SetForegroundWindow(window.GetHWND());
    Inject(window, pw::HostEventKind::kMouseMove, 0, 200, 0);
    Pump(window);
    // The first move on row 0 came at 1000. At 1299 the pointer has rested for 299 ms and the menu
    // must stay closed; at 1300 it opens. The x position changes each time to show that moving
    // along the row does not restart the wait.
    g_now += 299;
    Inject(window, pw::HostEventKind::kMouseMove, 0, 201, 0);
    Pump(window);
    EXPECT_FALSE(window.IsFullScreenMenuOpen());
    g_now += 1;
    Inject(window, pw::HostEventKind::kMouseMove, 0, 202, 0);
    // A single pass with the clock standing still, so the menu is open but its slide has not
    // advanced: the strip is still a full menu height above the window.
    Pump(window, 1);
    ASSERT_TRUE(window.IsFullScreenMenuOpen());
    CFullScreenMenu& menu = window.GetFullScreenMenu();
    int y = 0;
    EXPECT_EQ(pw::GetMenuStrip(window.GetHWND(), &y), window.GetMainMenu());
    EXPECT_EQ(y, -menu.GetHeight());
    // It slides in over 150 ms and then rests at the top.
    g_now += 75;
    Pump(window, 1);
    // Halfway through the slide. The product is taken before the division, as 75 / 150 alone would
    // be 0 in integers. With a height of 20 this is 20 * 75 / 150 - 20 = -10.
    EXPECT_EQ(menu.GetY(), menu.GetHeight() * 75 / 150 - menu.GetHeight());
    g_now += 75;
    Pump(window, 1);
    EXPECT_EQ(menu.GetY(), 0);
    EXPECT_TRUE(menu.IsShown());

    // One pixel below its bottom keeps it; two close it within one pass.
    Inject(window, pw::HostEventKind::kMouseMove, 0, 202, menu.GetHeight() + 1);
    Pump(window, 1);
    EXPECT_TRUE(window.IsFullScreenMenuOpen());
    // The limit is exact: with a height of 20, row 21 keeps the menu open and row 22 closes it.
    Inject(window, pw::HostEventKind::kMouseMove, 0, 202, menu.GetHeight() + 2);
    window.PumpMessages();
    EXPECT_FALSE(window.IsFullScreenMenuOpen());
    EXPECT_EQ(pw::GetMenuStrip(window.GetHWND()), 0u);
}

TEST_F(MainWindowTest, MenuOpensFromTheTimerAndItsCommandsActAsTheBars) {
    CMainWindow& window = Start();
    ASSERT_TRUE(window.EnterFullScreen());
    pw::SetForegroundWindow(window.GetHWND());
    // Moves the cursor without injecting a mouse event, so only the tick can notice it. The first
    // tick sees it on the top row and the one 300 ms later opens the menu.
    pw::SetCursorPos(500, 0);
    window.OnTimerTick();
    g_now += 300;
    window.OnTimerTick();
    ASSERT_TRUE(window.IsFullScreenMenuOpen());
    // The about item chosen in the strip.
    pw::HostEvent event;
    event.kind = pw::HostEventKind::kCommand;
    event.command = 40004;
    ASSERT_TRUE(pw::InjectEvent(window.GetHWND(), event));
    Pump(window, 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], m_system->GetGameName() + "\r\n\r\nVersion " + m_system->GetVersionText());
    // Choosing an item also closes the strip.
    EXPECT_FALSE(window.IsFullScreenMenuOpen());
}

// ---- Screenshots ----------------------------------------------------------------------------

std::tm MarchEleventh() {
    // std::tm counts years from 1900 and months from 0, so 114 and 2 mean March 2014. In file
    // names this time becomes 20140311_090507.
    std::tm t{};
    t.tm_year = 2014 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 11;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

std::vector<std::uint8_t> ReadHost(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector,
    // so callers check the size or content before they index.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(MainWindowTest, FirstScreenshotIsABmpInTheScreenshotFolderAndEqualsThePicture) {
    CMainWindow& window = Start();
    window.SetLocalTime(MarchEleventh);
    TwoFrames(window);
    window.OnMessage(window.GetHWND(), pw::msg::kCommand, 40001, 0);
    // No answer was queued, so the save dialog gets the recorder's default and the save goes
    // ahead. Tests that want it refused queue kBoxCancel first.
    const std::vector<platform::dialog::BoxRecord> records = m_boxes.Records();
    ASSERT_EQ(records.size(), 2u);
    const std::string name = m_system->GetGameName() + "_20140311_090507.bmp";
    // The save dialog's proposal, then the notice.
    EXPECT_NE(records[0].text.find("Screenshot\\" + name), std::string::npos) << records[0].text;
    // The notice names the file as this machine writes it ("/tmp/…").
    EXPECT_EQ(records[1].text, "スクリーンショットを保存しました\n【 " + SaveRootHost("Screenshot/" + name) + " 】")
        << records[1].text;
    const std::vector<std::uint8_t> bmp = ReadHost(SaveRootHost("Screenshot/" + name));
    // The headers take 54 bytes. A row of 1280 * 3 = 3840 bytes is already a multiple of four and
    // needs no padding, so the file has 54 + 3840 * 720 = 2764854 bytes.
    ASSERT_EQ(bmp.size(), 54u + 1280u * 3 * 720);
    EXPECT_EQ(bmp[0], 'B');
    // Bottom-up rows of the recording engine's pattern.
    for (int y : {0, 1, 359, 719}) {
        for (int x : {0, 1, 640, 1279}) {
            // Row 719 is stored first and row 0 last. For x = 640, y = 359 the offset is 54 + 360
            // * 3840 + 1920 = 1384374, where blue is 640 & 255 = 128, green is 359 & 255 = 103 and
            // red is 231, the low byte of their XOR.
            const std::size_t at = 54 + static_cast<std::size_t>(719 - y) * 1280 * 3 + x * 3;
            EXPECT_EQ(bmp[at + 0], static_cast<std::uint8_t>(x));
            EXPECT_EQ(bmp[at + 1], static_cast<std::uint8_t>(y));
            EXPECT_EQ(bmp[at + 2], static_cast<std::uint8_t>(x ^ y));
        }
    }
    // Type and folder are remembered.
    EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("ScreenshotSaveType.sav")));
    EXPECT_TRUE(std::filesystem::exists(m_game.SaveDataHost("ScreenshotFolderPath.sav")));
}

TEST_F(MainWindowTest, JpegIsRememberedWithItsFolderAndDecodesToThePicture) {
    std::string saveData;
    ASSERT_TRUE(platform::file::HostPathToSjis(m_game.SaveDataHost(), saveData));
    // The names below are appended straight to this string, so it has to end in a separator.
    saveData += "\\";
    std::filesystem::create_directories(m_game.SaveDataHost("shots"));
    // Type and folder are written before Start(), as an earlier run would have left them. The .jpg
    // name below shows that type 1 selects JPEG.
    ASSERT_TRUE(CScreenshotSaveType().Save(saveData, 1));
    CScreenshotFolderPath folder;
    folder.SetFolder(saveData + "shots");
    ASSERT_TRUE(folder.Save(saveData));

    CMainWindow& window = Start();
    window.SetLocalTime(MarchEleventh);
    TwoFrames(window);
    window.SaveScreenshot();
    const std::string name = m_system->GetGameName() + "_20140311_090507.jpg";
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes()[0].find("shots\\" + name), std::string::npos) << Boxes()[0];
    const std::vector<std::uint8_t> jpeg = ReadHost(m_game.SaveDataHost("shots/" + name));
    ASSERT_GT(jpeg.size(), 2u);
    // Baseline frame: luma sampled 2 x 2, both chroma 1 x 1.
    std::size_t sof = 0;
    // Looks for the baseline frame marker FF C0. A position of 0 can stand for "not found", since
    // a JPEG begins with the different marker FF D8.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    ASSERT_NE(sof, 0u);
    // After the marker come two bytes of length, one of precision, two of height and two of width,
    // so the component count is at 9. Each component then takes three bytes with its sampling
    // factors in the middle: 11, 14 and 17.
    EXPECT_EQ(jpeg[sof + 9], 3);
    EXPECT_EQ(jpeg[sof + 11], 0x22);
    EXPECT_EQ(jpeg[sof + 14], 0x11);
    EXPECT_EQ(jpeg[sof + 17], 0x11);
    std::vector<std::uint8_t> bgrx(1280u * 720 * 4);
    ASSERT_TRUE(platform::image::DecodeJpegBgrx(jpeg.data(), jpeg.size(), 1280, 720, bgrx.data(), 1280 * 4));
    double error[3] = {0, 0, 0};
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const std::uint8_t* p = bgrx.data() + (static_cast<std::size_t>(y) * 1280 + x) * 4;
            // Sums the absolute difference for blue, green and red separately. The expected values
            // are masked to 8 bits because the pattern wraps every 256 pixels.
            error[0] += std::abs(p[0] - (x & 0xFF));
            error[1] += std::abs(p[1] - (y & 0xFF));
            error[2] += std::abs(p[2] - ((x ^ y) & 0xFF));
        }
    }
    // Turns each sum into a mean over the 921600 pixels; the reference is needed so that the array
    // itself changes.
    for (double& e : error)
        e /= 1280.0 * 720.0;
    // Quality 90 with 2 x 2 chroma keeps this pattern (sharp edges every 256
    // pixels, an XOR texture in red) within a mean of 6 levels a channel;
    // measured: about 2, 1.4 and 3.5.
    for (double e : error)
        EXPECT_LT(e, 6.0);
}

TEST_F(MainWindowTest, FailedScreenshotShowsItsMessageAndRemembersNothing) {
    // Without a surface factory the picture cannot be made, although the window starts and the
    // dialog still opens.
    m_factoryPresent = false;
    CMainWindow& window = Start();
    window.SaveScreenshot();
    // The save dialog comes first and the failure notice second. The choice made in the dialog is
    // not written to the save folder, because the save failed.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "スクリーンショットの保存に失敗しました");
    EXPECT_FALSE(std::filesystem::exists(m_game.SaveDataHost("ScreenshotSaveType.sav")));
    EXPECT_FALSE(std::filesystem::exists(m_game.SaveDataHost("ScreenshotFolderPath.sav")));
}

TEST_F(MainWindowTest, FailedWriteLeavesTheEarlierFileWhole) {
    CMainWindow& window = Start();
    window.SetLocalTime(MarchEleventh);
    TwoFrames(window);
    const std::string target = SaveRootHost("Screenshot/" + m_system->GetGameName() + "_20140311_090507.bmp");
    std::filesystem::create_directories(SaveRootHost("Screenshot"));
    // The fixed time makes this the very name the screenshot will use. The unnamed stream is
    // closed at the end of the statement, so its text is on disk before the screenshot is tried.
    std::ofstream(target) << "earlier picture";
    {
        // A full disk: the 2.7 MB picture cannot be written.
        testsupport::ScopedFileSizeLimit limit(100000);
        window.SaveScreenshot();
    }
    // The limit ends with the block above, so it does not affect the checks. The text must still
    // be whole, which rules out a writer that empties the target before the new picture is
    // complete.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "スクリーンショットの保存に失敗しました");
    const std::vector<std::uint8_t> kept = ReadHost(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier picture");
    EXPECT_FALSE(std::filesystem::exists(m_game.SaveDataHost("ScreenshotFolderPath.sav")));
}

TEST_F(MainWindowTest, VanishedRememberedFolderFallsBackToScreenshot) {
    std::string saveData;
    ASSERT_TRUE(platform::file::HostPathToSjis(m_game.SaveDataHost(), saveData));
    saveData += "\\";
    // Saving the folder choice happens before Start(), so the save-data folder has to be made
    // here.
    std::filesystem::create_directories(m_game.SaveDataHost());
    CScreenshotFolderPath folder;
    // This folder is never created, which makes the remembered path stale from the beginning.
    folder.SetFolder(saveData + "gone");
    ASSERT_TRUE(folder.Save(saveData));
    CMainWindow& window = Start();
    window.SetLocalTime(MarchEleventh);
    // Cancelling keeps it to one box: there is no picture and no notice, only the dialog's text
    // with the proposed path.
    m_boxes.QueueAnswer(platform::dialog::kBoxCancel);
    window.SaveScreenshot();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Screenshot\\"), std::string::npos) << Boxes()[0];
    // The fallback folder is created for the proposal, even though the dialog was cancelled.
    EXPECT_TRUE(std::filesystem::is_directory(SaveRootHost("Screenshot")));
    // Alt+S opens the same dialog.
    m_boxes.QueueAnswer(platform::dialog::kBoxCancel);
    PressWith(window, pw::vk::kMenu, 'S');
    ASSERT_EQ(Boxes().size(), 2u);
    // The texts can be compared whole because the injected time puts the same name into both
    // proposals.
    EXPECT_EQ(Boxes()[1], Boxes()[0]);
}

// ---- Text input -------------------------------------------------------------------------------

// Typed text once through the desktop's events (SDL's text and editing
// events, offscreen) and once on a window living only in this process.
class TextInputTest : public MainWindowTest, public ::testing::WithParamInterface<pw::Backend> {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Has to follow the base SetUp, which selects the in-process backend, and come before
        // Start() creates the window.
        pw::SetBackend(GetParam());
    }
};

TEST_P(TextInputTest, TypedTextArrivesAsShiftJisBytesWhileAccepting) {
    CMainWindow& window = Start();
    CInputString& input = window.GetInputString();
    auto* queried = static_cast<CInputString*>(m_system->QueryInterface(mainsystem::kIID_InputString));
    // The interface query must return the window's own object; a second one would collect text
    // that the window never sees.
    EXPECT_EQ(queried, &input);
    // Sends UTF-8 text as one host event and pumps it through. A failed ASSERT inside leaves only
    // the lambda.
    const auto type = [&](const std::string& utf8) {
        pw::HostEvent event;
        event.kind = pw::HostEventKind::kText;
        event.text = utf8;
        ASSERT_TRUE(pw::InjectEvent(window.GetHWND(), event));
        Pump(window, 4);
    };
    // Accepting is off at first, so this text is lost for good: it is not kept back until
    // accepting is switched on.
    type("a");
    EXPECT_TRUE(input.m_text.empty());
    input.m_accepting = true;
    type("a");
    type("あ");
    EXPECT_EQ(input.m_text, "a" + common::SJ("あ"));
    // Control bytes and 0x7F never enter; a backspace is not interpreted.
    type("\x08\x01\x7F");
    // Still the three bytes from before: one for the letter and two for the kana. A backspace that
    // was acted on would have made it shorter.
    EXPECT_EQ(input.m_text.size(), 3u);
    // A character code page 932 lacks is dropped with a debug line, its neighbours kept.
    type(
        "b\xF0\x9F\x98\x80"
        "c");
    // The literal above is split before "c" because a hex escape takes in every hex digit that
    // follows, and c is one. The four bytes between b and c encode U+1F600.
    EXPECT_EQ(input.m_text, "a" + common::SJ("あ") + "bc");
    ASSERT_FALSE(m_boxes.RecordedDebugTexts().empty());
    EXPECT_NE(m_boxes.RecordedDebugTexts().back().find("U+1F600"), std::string::npos);

    Inject(window, pw::HostEventKind::kEditStart);
    Pump(window, 1);
    EXPECT_TRUE(input.m_composing);
    Inject(window, pw::HostEventKind::kEditEnd);
    Pump(window, 1);
    EXPECT_FALSE(input.m_composing);
    EXPECT_FALSE(input.GetCandidateList());
    EXPECT_TRUE(input.m_candidates.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, TextInputTest,
                         ::testing::Values(pw::Backend::kDesktop, pw::Backend::kInProcess),
                         [](const auto& info) {
                             return info.param == pw::Backend::kDesktop ? "Desktop" : "InProcess";
                         });

TEST(InputStringTest, FontAndPositionFollowTheMapping) {
    CInputString input;
    CRecordingInputMethod method;
    input.SetInputMethod(&method);
    // The font goes to the input method at once, with its height negated: 20 arrives as -20.
    input.SetCompositionFont("MS Gothic", 20, 400);
    ASSERT_EQ(method.fonts.size(), 1u);
    EXPECT_EQ(method.fonts[0].height, -20);
    EXPECT_EQ(method.fonts[0].charSet, 128);
    EXPECT_EQ(method.fonts[0].pitchAndFamily, 1);
    // An identical request is not sent again; the change of weight after it is.
    input.SetCompositionFont("MS Gothic", 20, 400);
    EXPECT_EQ(method.fonts.size(), 1u);
    input.SetCompositionFont("MS Gothic", 20, 700);
    EXPECT_EQ(method.fonts.size(), 2u);

    input.SetCompositionPos(100, 200);
    // The arguments are the x and y offsets followed by the x and y scales.
    input.SetTransform(160, 0, 1.5f, 1.5f);
    // The new mapping re-applies both at once.
    ASSERT_EQ(method.fonts.size(), 3u);
    EXPECT_EQ(method.fonts.back().height, -30);
    ASSERT_EQ(method.points.size(), 2u);
    // Each coordinate is scaled and then shifted: 160 + 100 * 1.5 = 310 and 0 + 200 * 1.5 = 300.
    // The font height follows the same scale, 20 * 1.5 = 30.
    EXPECT_EQ(method.points.back(), (pw::Point{310, 300}));
    input.SetTransform(160, 0, 1.5f, 1.5f);
    EXPECT_EQ(method.points.size(), 2u);
    // Unlike a repeated SetTransform, this sends the font and the position again although nothing
    // has changed.
    input.Reapply();
    EXPECT_EQ(method.points.size(), 3u);
    EXPECT_EQ(method.fonts.size(), 4u);
}

TEST(InputStringTest, LongFaceNamesAreCutAtWholeCharacters) {
    const std::string ascii(40, 'A');
    // The limit is 31 bytes, so 40 letters lose nine.
    EXPECT_EQ(CInputString::FitFace(ascii), std::string(31, 'A'));
    // 30 single bytes and a double-byte character: the character would end at byte 32.
    const std::string mixed = std::string(30, 'A') + common::SJ("あ");
    EXPECT_EQ(CInputString::FitFace(mixed), std::string(30, 'A'));
    const std::string japanese = common::SJ("ＭＳ　ゴシックＭＳ　ゴシックＭＳ");  // 17 characters, 34 bytes
    // Fifteen double-byte characters take 30 bytes. The sixteenth would end at byte 32, so it is
    // dropped whole instead of being cut in half.
    EXPECT_EQ(CInputString::FitFace(japanese).size(), 30u);
}

TEST_F(MainWindowTest, ResizeMovesTheCompositionAtTheNextTick) {
    CMainWindow& window = Start();
    CInputString& input = window.GetInputString();
    input.SetCompositionFont("Gothic", 20, 400);
    input.SetCompositionPos(100, 200);
    pw::Rect rect = pw::GetTextInputRect(window.GetHWND());
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 200);
    // The client grows to 1920 x 1200: the picture is 1920 x 1080 at (0, 60).
    pw::MoveWindow(window.GetHWND(), 0, 0, 1920, 1200 + pw::GetSystemMetrics(pw::metric::kMenuHeight));
    TwoFrames(window);
    // The frames have already resized the picture, but the text position is still the old one:
    // only the tick passes the new mapping on.
    EXPECT_EQ(pw::GetTextInputRect(window.GetHWND()).left, 100);
    window.OnTimerTick();
    EXPECT_FLOAT_EQ(input.m_scaleX, 1.5f);
    // The picture is 1920 / 1280 = 1.5 times its size and 1080 rows high, which leaves (1200 -
    // 1080) / 2 = 60 rows above it.
    EXPECT_EQ(input.m_offsetY, 60);
    rect = pw::GetTextInputRect(window.GetHWND());
    EXPECT_EQ(rect.left, 150);
    // 60 + 200 * 1.5 = 360, while the left edge is 100 * 1.5 = 150 and the height 20 * 1.5 = 30.
    EXPECT_EQ(rect.top, 360);
    EXPECT_EQ(rect.Height(), 30);
}

// ---- Tick, activation and size changes --------------------------------------------------------

TEST_F(MainWindowTest, TickDrivesCursorSoundAndScreensaver) {
    CMainWindow& window = Start();
    const platform::WindowHandle hwnd = window.GetHWND();
    window.OnMessage(hwnd, pw::msg::kActivate, 1, 0);
    EXPECT_EQ(m_soundActive, std::vector<bool>{true});
    Inject(window, pw::HostEventKind::kFocusLost);
    Pump(window, 1);
    m_cursor.calls.clear();
    window.OnTimerTick();
    EXPECT_EQ(m_soundActive, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_cursor.calls, std::vector<std::string>{"Update"});

    // The blocker keeps the screen awake for 30 s after the last request.
    EXPECT_TRUE(pw::IsScreenSaverAllowed(hwnd));
    window.GetDisableScreensaver().SetDisable(true);
    window.OnTimerTick();
    EXPECT_FALSE(pw::IsScreenSaverAllowed(hwnd));
    // A result of 1 means that the window has dealt with the message itself, so the screensaver
    // request goes no further.
    EXPECT_EQ(window.OnMessage(hwnd, pw::msg::kSysCommand, pw::kScScreenSave, 0), 1);
    // The request was made at 1000 and the clock now reads 31000. Exactly 30000 ms is already
    // enough to end the block.
    g_now += 30000;
    window.OnTimerTick();
    EXPECT_TRUE(pw::IsScreenSaverAllowed(hwnd));

    // The cursor follows the mouse, hides for keys over the client and knows about menus.
    m_cursor.calls.clear();
    Inject(window, pw::HostEventKind::kMouseMove, 0, 10, 10);
    Pump(window, 1);
    PressWith(window, 0, 'A');
    window.OnMessage(hwnd, pw::msg::kMenuSelect, 0x00100000, 1);
    window.OnMessage(hwnd, pw::msg::kMenuSelect, 0xFFFFFFFF, 0);
    // The press of A gives one HideByInput although the key goes both down and up, and the passes
    // pumped along the way add no further Update.
    EXPECT_EQ(m_cursor.calls, (std::vector<std::string>{"Update", "HideByInput", "MenuOpen", "MenuClosed"}));
}

// One step of the rebuild that is told to fail and the message box this must cause. An empty
// failOn lets all steps succeed, and a null message means that no box is expected.
struct SizeFailureCase {
    const char* failOn;
    const char* message;
};

class SizeChangeTest : public MainWindowTest, public ::testing::WithParamInterface<SizeFailureCase> {};

TEST_P(SizeChangeTest, DeviceIsRebuiltAndFailuresAreShown) {
    CMainWindow& window = Start();
    TwoFrames(window);
    m_log.calls.clear();
    // Set after the first two frames, so the fault strikes the resize and not the creation of the
    // device.
    m_log.failOn = GetParam().failOn;
    pw::MoveWindow(window.GetHWND(), 0, 0, 1600, 900 + pw::GetSystemMetrics(pw::metric::kMenuHeight));
    EXPECT_EQ(m_log.Count("SetScreenSize 1600x900"), 1);
    // The release is attempted once in all three cases, including the one where it fails itself.
    EXPECT_EQ(m_log.Count("ReleaseDeviceResources"), 1);
    if (GetParam().message == nullptr) {
        EXPECT_EQ(m_log.Count("RestoreDeviceResources"), 1);
        EXPECT_TRUE(Boxes().empty());
        return;
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], GetParam().message);
    // The window stays.
    EXPECT_TRUE(window.HasWindow());
    EXPECT_EQ(window.GetClientWidth(), 1600);
}

// The two failing steps have texts of their own, so the box tells which half of the rebuild went
// wrong.
INSTANTIATE_TEST_SUITE_P(
    Steps, SizeChangeTest,
    ::testing::Values(SizeFailureCase{"", nullptr},
                      SizeFailureCase{"ReleaseDeviceResources",
                                      "ウィンドウサイズ変更時のDirect3Dデバイス解放に失敗しました"},
                      SizeFailureCase{"RestoreDeviceResources",
                                      "ウィンドウサイズ変更時のDirect3Dデバイス再構築に失敗しました"}));

TEST(WriteBmpTest, RowsArePaddedToFourBytes) {
    // The width is chosen so that a row needs padding: 1277 * 3 = 3831 bytes, one short of 3832.
    // The surface is reference counted and is given up with Release at the end.
    auto* surface = new testsupport::CTestSurface(1277, 2, true, false);
    surface->Fill([](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x + y); });
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(MakeBMP(surface, 1277, 2, bytes));
    ASSERT_EQ(bytes.size(), 54u + 3832u * 2);
    // Both size fields are little-endian. The file size is 54 + 7664 = 7718, and the image size in
    // the next check is 7664 with the padding counted in.
    EXPECT_EQ(bytes[2] | bytes[3] << 8 | bytes[4] << 16, 54 + 3832 * 2);
    EXPECT_EQ(bytes[34] | bytes[35] << 8, 3832 * 2);
    // The padding is zero, the last pixel of the bottom row comes first.
    EXPECT_EQ(bytes[54 + 3831], 0);
    // The bottom row, y = 1, is stored first. Its last pixel, x = 1276, starts at 1276 * 3 = 3828,
    // and its blue byte is 1277 & 255 = 253.
    EXPECT_EQ(bytes[54 + 3828], static_cast<std::uint8_t>(1276 + 1));
    // Asking for one column more than the surface has is refused instead of being read past the
    // edge.
    EXPECT_FALSE(MakeBMP(surface, 1278, 2, bytes));
    surface->Release();
}

}  // namespace
}  // namespace kolm0
