/*
 * Tests several small services with their surroundings replaced: the clock is a global the test
 * moves, the browser launcher is a lambda that notes its argument, and the lock folder lies in a
 * temporary directory. The time source and the environment belong to the whole process, so the
 * fixtures that change them put them back in TearDown. Message boxes are answered and recorded by
 * a box recorder, which the tests read to see what the user would have been asked.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "foundation/threads/clock.h"
#include "main_system/services/open_web_dlg.h"
#include "main_system/window/disable_screensaver.h"
#include "main_system/startup/dual_boot.h"
#include "main_system/services/l_open_web.h"
#include "main_system/services/l_timer.h"
#include "main_system/services/set_callback.h"
#include "platform/headless/box_recorder.h"
#include "testing/temp_folder.h"

namespace {

// ---- the game timer and the screensaver blocker, on a clock the test drives ----

std::uint32_t g_now = 0;
// Reads the global, so a test makes time pass by adding to g_now and never has to sleep.
std::uint32_t TestClock() {
    return g_now;
}

class ClockTest : public testing::Test {
protected:
    void SetUp() override {
        // The global outlives a test, so each one starts again from the same non-zero time.
        g_now = 1000;
        common::SetTimeSource(&TestClock);
    }
    // Drops the test clock, so that later tests do not go on reading a g_now that stands still.
    void TearDown() override { common::SetTimeSource(nullptr); }
};

TEST_F(ClockTest, TimerCountsFromItsStartAndWraps) {
    kolm0::LTimer timer;
    timer.SetStartTime(common::GetTime());
    EXPECT_EQ(timer.GetTime(), 0u);
    g_now += 250;
    EXPECT_EQ(timer.GetTime(), 250u);
    // With g_now at 1250 and the start 256 below the 32-bit wrap, the elapsed time is 1250 + 256 =
    // 1506.
    timer.SetStartTime(0xFFFFFF00u);
    EXPECT_EQ(timer.GetTime(), g_now - 0xFFFFFF00u);  // unsigned wrap
}

TEST_F(ClockTest, ScreensaverStaysAwayThirtySecondsAfterTheLastRequest) {
    kolm0::CDisableScreensaver blocker;
    EXPECT_FALSE(blocker.IsDisabled());
    blocker.SetDisable(true);
    // The limit is exclusive: 29999 ms after the request the block still holds, at 30000 it has
    // ended.
    g_now += 29999;
    EXPECT_TRUE(blocker.IsDisabled());
    g_now += 1;
    EXPECT_FALSE(blocker.IsDisabled());
    blocker.SetDisable(true);
    EXPECT_TRUE(blocker.IsDisabled());
    // Withdrawing the request ends the block at once, without waiting for the thirty seconds.
    blocker.SetDisable(false);
    EXPECT_FALSE(blocker.IsDisabled());
}

// ---- run callbacks ----

class CCounted : public IInterface {
public:
    // The log is held by reference, so the vector has to outlive the object; the test declares it
    // first.
    explicit CCounted(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    int AddRef() override { return ++m_refs; }
    // Logs the id at each call and never deletes the object, because the test keeps its instances
    // on the stack.
    int Release() override {
        m_log.push_back(m_id);
        return --m_refs;
    }
    int m_refs = 1;

private:
    std::vector<int>& m_log;
    int m_id;
};

TEST(SetCallbackTest, ReleasesEachObjectOnceAfterARunAndNeverOnDestruction) {
    std::vector<int> log;
    CCounted first(log, 1);
    CCounted second(log, 2);
    {
        kolm0::CSetCallback callbacks;
        callbacks.Add(&first);
        // A null entry is accepted here and must not be called later: the log below holds just 1
        // and 2.
        callbacks.Add(nullptr);
        callbacks.Add(&second);
        callbacks.ReleaseAll();
        EXPECT_EQ(log, (std::vector<int>{1, 2}));
        EXPECT_EQ(callbacks.GetCount(), 0u);
        // The list was emptied by the first run, so a second one releases nothing.
        callbacks.ReleaseAll();
        // Leaves one object in the list when the scope ends. The unchanged log afterwards shows
        // that the destructor does not release it.
        callbacks.Add(&first);
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

// ---- the browser opener ----

class OpenWebTest : public testing::Test {
protected:
    void SetUp() override {
        // Takes the place of the real launcher and reports success, so no browser starts and the
        // test can compare the exact argument.
        m_web.SetLauncher([this](const std::string& argument) {
            m_launched.push_back(argument);
            return true;
        });
        m_web.SetBeforeOpen([this] { ++m_leftFullScreen; });
        // No waiting before a file is opened, which keeps the OpenFile test quick.
        m_web.SetFileDelay(0);
    }
    // Gives the caption of the latest box, or an empty string when no box has been shown.
    std::string Caption() const {
        const auto records = m_boxes.Records();
        return records.empty() ? "" : records.back().caption;
    }

    platform::dialog::CBoxRecorder m_boxes;
    kolm0::LOpenWeb m_web;
    std::vector<std::string> m_launched;
    int m_leftFullScreen = 0;
};

TEST_F(OpenWebTest, InternetAddressesAskAndOpenWithAnyCaseOfPrefix) {
    m_web.OpenURL("HTTPS://example.org/page");
    EXPECT_EQ(Caption(), "インターネット接続確認");
    m_web.OpenURL("http://example.org/");
    // No answer was queued, so both boxes count as accepted. The addresses arrive unchanged,
    // capitals included, and full screen is left once for each.
    EXPECT_EQ(m_launched, (std::vector<std::string>{"HTTPS://example.org/page", "http://example.org/"}));
    EXPECT_EQ(m_leftFullScreen, 2);
}

TEST_F(OpenWebTest, OtherAddressesAskAsBrowserButAreNeverHandedToTheHost) {
    for (const char* address :
         {"file:///etc/passwd", "C:\\game\\Manual\\index.html", "--help", "javascript:x"}) {
        // The box appears and is accepted, yet nothing is launched: the scheme decides, not the
        // answer.
        m_web.OpenURL(address);
        EXPECT_EQ(Caption(), "webブラウザ起動確認") << address;
    }
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(OpenWebTest, CancelStartsNothing) {
    m_boxes.QueueAnswer(usernotice::COpenWebDlg::kIdCancel);
    m_web.OpenURL("https://example.org/");
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(OpenWebTest, FilesOnlyHtmlAndAsAbsoluteHostPaths) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    m_web.OpenFile((folder.System() + "readme.txt").c_str());
    // Shorter than any HTML extension, so the check of the ending has to cope with a name of two
    // characters.
    m_web.OpenFile("ht");
    EXPECT_TRUE(m_launched.empty());
    // Full screen is left for files that are really opened, not for refused ones.
    EXPECT_EQ(m_leftFullScreen, 0);
    // The test never creates this file, so acceptance rests on its name; the extension counts in
    // capitals too. The launcher gets the host form with forward slashes.
    m_web.OpenFile((folder.System() + "Manual\\INDEX.HTM").c_str());
    ASSERT_EQ(m_launched.size(), 1u);
    EXPECT_EQ(m_launched[0], folder.Host("Manual/INDEX.HTM"));
    EXPECT_EQ(m_leftFullScreen, 1);
}

TEST(OpenWebHeadlessTest, DefaultLauncherStartsNothingAndSaysSo) {
    platform::dialog::CBoxRecorder boxes;
    // Reports success although no program starts; the single debug line with the address is the
    // evidence.
    ASSERT_TRUE(kolm0::LOpenWeb::DefaultLauncher("https://example.org/"));
    const auto lines = boxes.RecordedDebugTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("https://example.org/"), std::string::npos);
}

// ---- the single-instance guard ----

class DualBootTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.Ok());
        // getenv gives null for an unset variable. The flag keeps that apart from an empty value,
        // so TearDown can remove the variable instead of setting it to "".
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_old = old ? old : "";
        m_hadOld = old != nullptr;
        setenv("XDG_RUNTIME_DIR", m_runtime.Host().c_str(), 1);
    }
    void TearDown() override {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    testsupport::TempFolder m_runtime;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(DualBootTest, SecondHolderOfANameFailsUntilTheFirstCloses) {
    kolm0::CDualBoot first;
    kolm0::CDualBoot second;
    kolm0::CDualBoot other;
    EXPECT_TRUE(first.Create("Game"));
    // The name is what counts: a second holder fails even within one process, while another name
    // is free.
    EXPECT_FALSE(second.Create("Game"));
    EXPECT_TRUE(other.Create("Other"));
    first.Close();
    EXPECT_TRUE(second.Create("Game"));
    EXPECT_TRUE(m_runtime.Exists("veltorun/Game.lock"));
}

TEST_F(DualBootTest, NamesNeverLeaveTheLockFolder) {
    kolm0::CDualBoot guard;
    EXPECT_TRUE(guard.Create("../../escape/x"));
    const std::string path = kolm0::CDualBoot::LockPath("../../escape/x");
    // Dots become %2E and slashes %2F, so the whole name turns into a single file name and cannot
    // climb out of the folder.
    EXPECT_EQ(path, m_runtime.Host("veltorun/%2E%2E%2F%2E%2E%2Fescape%2Fx.lock"));
    EXPECT_TRUE(m_runtime.Exists("veltorun/%2E%2E%2F%2E%2E%2Fescape%2Fx.lock"));
    kolm0::CDualBoot nobody;
    EXPECT_TRUE(nobody.Create(""));
}

}  // namespace
