/*
 * Runs the parts page inside a small frame window with an in-process window backend and a clock
 * the test moves by hand. The frame creates the page as its child and updates it from a 33 ms
 * timer, so the engine's parts reach the list, the counts and the report as they would on a live
 * tick. Parts are made first, then the frame is opened, which returns after the first tick. The
 * tests check the counts read on that tick and that the wheel scrolls whichever pane is marked
 * active.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_parts_view.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "tools/parts_inspector/parts_page.h"
#include "tools/parts_inspector/tests/window_clock.h"

namespace {

namespace pw = platform::window;
namespace msg = pw::msg;
using namespace partsengine;
using common::SJ;

using inspectortest::g_now;
using inspectortest::TestClock;

// A test frame holding the parts page; its 33 ms timer is the page's tick.
class CPageFrame : public inspectorkit::CWindow {
public:
    CPageFrame() : inspectorkit::CWindow("PartsPageTestFrame") {}
    // The window has to go while this class is still whole: once the destructor body ends, page is
    // destroyed and the WindowProc override no longer applies.
    ~CPageFrame() override { Destroy(); }
    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message, inspectorkit::WParam first,
                                     inspectorkit::LParam second) override {
        if (message == msg::kCreate) {
            // The page is handed the address of the frame's pointer, not its value, so a test can
            // change the active pane later by assigning active.
            page.m_activeChild = &active;
            page.Create(400, 600, "", pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren, 0, 0,
                        window, 0, 0);
            return 0;
        }
        if (message == msg::kTimer) {
            // Open waits on this count to learn that the page has had its first update.
            ++ticks;
            page.Update();
            return 0;
        }
        return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
    dpparts::CDPPartsWindow page;
    inspectorkit::CWindow* active = nullptr;
    int ticks = 0;
};

enum : int { kPageTextPart = 100 };

class PartsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("veltorun_parts_page_" + std::to_string(static_cast<long>(getpid())));
        // A folder left behind by an earlier process with the same id would bring old contents
        // into the test.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The flag tells an unset variable from one set to an empty string, which m_old alone
        // could not. The value is copied because setenv may invalidate the pointer from getenv.
        m_hadOld = old != nullptr;
        m_old = old ? old : "";
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        // Backend and clock are chosen before a window or timer exists, so that the frame's timer
        // runs on g_now from its start.
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
        CGUIViewFactory::Register(kViewButton, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
            return new partstest::CFakeView(kViewButton, part);
        });
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        GetEngine()->GetStack().Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
    }
    void TearDown() override {
        // The frame goes first, while the engine its page reads is still there. Capture and
        // leftover messages are cleared next, then the engine, and after it the view factories,
        // the clock and the backend.
        m_frame.reset();
        pw::ReleaseCapture();
        Pump();
        Destroy();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_folder);
    }
    // Handles messages until the queue is empty, including timer messages that have fallen due on
    // the test clock.
    static void Pump() {
        pw::Message m;
        while (pw::PeekMessage(m))
            pw::DispatchMessage(m);
    }
    void Open() {
        m_frame = std::make_unique<CPageFrame>();
        ASSERT_TRUE(m_frame->Create(420, 620, "page", pw::style::kOverlappedWindow | pw::style::kClipChildren, 0, 0,
                                    platform::kNoWindow, 0, 0));
        pw::SetTimer(m_frame->GetHandle(), 1, 33);
        // Moves the clock one period at a time and stops at the first tick, so parts meant to be
        // in the first refresh must exist before Open is called.
        while (m_frame->ticks == 0) {
            g_now += 33;
            Pump();
        }
    }
    static std::uintptr_t Wheel(int delta) {
        return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16;
    }

    CSoundManager m_sounds;
    std::unique_ptr<CPageFrame> m_frame;
    std::filesystem::path m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(PartsPageTest, CountsOfTheFirstTick) {
    for (int number = 1; number <= 5; ++number) {
        GetEngine()->GetStack().Get(number)->MakeButtonView();
        GetEngine()->GetStack().Get(number)->GetModel().m_show = number <= 3;
    }
    Open();
    dpparts::CDPPartsWindow& page = m_frame->page;
    // Set by the refresh of the first tick; Open returns right after that tick, so the flag can
    // still be seen here.
    EXPECT_TRUE(page.m_refresh.m_changed);
    ASSERT_EQ(page.m_list->m_rows.size(), 5u);
    std::string status;
    page.GetCountText(status);
    EXPECT_EQ(status, SJ("ﾎﾞﾀﾝ:5, 計:5"));
    std::string report;
    page.GetCountReport(report);
    EXPECT_NE(report.find(SJ("　　　　　　　　　　　ボタン　      3　         2　    5\n")), std::string::npos);
}

TEST_F(PartsPageTest, WheelGoesToTheActivePane) {
    // Sixty rows leave the list enough room to scroll around position 10.
    for (int number = 1; number <= 60; ++number)
        GetEngine()->GetStack().Get(number)->MakeButtonView();
    CTextSprite* text =
        GetEngine()->GetStack().Get(kPageTextPart)->MakePartsView()->GetLLParts()->GetTextSprite(1);
    ASSERT_NE(text, nullptr);
    Open();
    dpparts::CDPPartsWindow& page = m_frame->page;
    dpparts::CDPPartsListWindow& list = *page.m_list;

    m_frame->active = &list;
    pw::SetScrollPos(list.GetHandle(), pw::kScrollBarVertical, 10);
    struct Step {
        int delta, position;
    };
    // The steps build on one another from position 10: 240 is two notches up, 10 - 6 = 4; -120
    // goes down to 4 + 3 = 7; half a notch leaves 7.
    for (const Step& step : {Step{240, 4}, Step{-120, 7}, Step{60, 7}}) {
        page.OnMouseWheel(Wheel(step.delta));
        EXPECT_EQ(list.m_vBar.GetPos(), step.position) << step.delta;
    }

    // With the report active the list stays still and the report scrolls.
    list.m_view.m_selectedNumber = kPageTextPart;
    // The selection was written straight into the list, so an update is needed to bring the chosen
    // part's lines into the report.
    page.Update();
    dpparts::CPartsWindow& report = *page.m_info->m_report;
    // The report must exceed its page by more than 3 lines, or the end of the range could cut the
    // step checked below.
    ASSERT_GT(report.m_lines.size(), static_cast<std::size_t>(report.m_vBar.m_page + 3));
    m_frame->active = &report;
    page.OnMouseWheel(Wheel(-120));
    EXPECT_EQ(list.m_vBar.GetPos(), 7);
    EXPECT_EQ(report.m_vBar.GetPos(), 3);
}

}  // namespace
