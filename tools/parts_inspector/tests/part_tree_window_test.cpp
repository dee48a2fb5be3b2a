/*
 * Runs the part tree window without a screen through three timer ticks, then checks its rows and
 * scroll ranges. The test puts three parts on the global engine and opens a frame on the
 * in-process backend, with a test clock in place of real time. Timer messages reach the frame,
 * which passes them on to the number refresh and the tree. Backend, clock and view registration
 * are global state, so the test resets them at its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "platform/window/window.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/part_tree_window.h"
#include "tools/parts_inspector/tests/window_clock.h"

namespace {

namespace pw = platform::window;
namespace msg = pw::msg;
using namespace partsengine;

using inspectortest::g_now;
using inspectortest::TestClock;

// A test frame holding the tree as a child; its 33 ms timer runs the page's
// part-number refresh and the tree's update.
class CTreeFrame : public inspectorkit::CWindow {
public:
    CTreeFrame() : inspectorkit::CWindow("PartTreeTestFrame") {}
    // Destroying the window here, not in the base destructor, means both members still exist and
    // messages still reach this WindowProc.
    ~CTreeFrame() override { Destroy(); }
    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message, inspectorkit::WParam first,
                                     inspectorkit::LParam second) override {
        if (message == msg::kCreate) {
            tree.m_source = &refresh;
            tree.Create(400, 142, "", pw::style::kChild | pw::style::kVisible, 0, 0, window, 0, 0);
            return 0;
        }
        if (message == msg::kTimer) {
            // The refresh goes first so that the tree updates from this tick's numbers.
            refresh.Tick();
            tree.Update();
            return 0;
        }
        return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
    dpparts::CPartNumberRefresh refresh;
    dpparts::CChildWindow tree;
};

TEST(PartTreeWindowTest, RowsFollowTheRefreshedNumbers) {
    pw::SetBackend(pw::Backend::kInProcess);
    pw::SetTimerClock(&TestClock);
    CGUIViewFactory::Register(kViewButton, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
        return new partstest::CFakeView(kViewButton, part);
    });
    CSoundManager sounds;
    ASSERT_TRUE(Create());
    GetEngine()->GetStack().Init(nullptr, nullptr, nullptr, nullptr, &sounds);
    for (int number : {5, 7, 9})
        GetEngine()->GetStack().Get(number)->MakeButtonView();
    GetEngine()->GetStack().Get(7)->GetModel().m_parent = 5;
    GetEngine()->GetStack().Get(9)->GetModel().m_parent = 8;  // not a part: shows nowhere
    {
        CTreeFrame frame;
        ASSERT_TRUE(frame.Create(420, 160, "tree", pw::style::kOverlappedWindow | pw::style::kClipChildren, 0, 0,
                                 platform::kNoWindow, 0, 0));
        pw::SetTimer(frame.GetHandle(), 1, 33);
        for (int tick = 0; tick < 3; ++tick) {
            // The clock moves by one full timer period, then the inner loop drains the queue.
            g_now += 33;
            pw::Message m;
            while (pw::PeekMessage(m))
                pw::DispatchMessage(m);
        }
        EXPECT_EQ(frame.tree.m_visibleRows,
                  (std::vector<std::string>{" -          51", " -          5 -          71"}));
        EXPECT_EQ(frame.tree.m_vBar.m_count, 3);
        // 27 is the length of the longer row, so the expected count is 6 * 29 = 174.
        EXPECT_EQ(frame.tree.m_hBar.m_count, 6 * (27 + 2));
    }
    // The frame's block has ended, so the tree is gone before the engine it shows.
    Destroy();
    CGUIViewFactory::Register(kViewButton, nullptr);
    pw::SetTimerClock(nullptr);
    pw::SetBackend(pw::Backend::kAuto);
}

}  // namespace
