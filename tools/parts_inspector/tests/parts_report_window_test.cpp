/*
 * Drives the report window for a single part through a frame that refreshes it from a 33 ms timer
 * on a test clock. A test picks the part by setting the frame's part number and then calls Tick,
 * which advances the clock by one period and lets the refresh rebuild the lines. Clicks are sent
 * as mouse messages with a tick while the button is down, so that the refresh can notice the
 * press. The last test sets the fields of a window that was not created, since it checks only how
 * a sprite number is chosen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/parts_report_window.h"
#include "tools/parts_inspector/tests/window_clock.h"

namespace {

namespace pw = platform::window;
namespace msg = pw::msg;
using namespace partsengine;
using common::SJ;
using dpparts::CPartsWindow;

using inspectortest::g_now;
using inspectortest::TestClock;

using inspectortest::Pump;

// A test frame holding the report as a child, refreshed from its 33 ms
// timer with the part the test chooses.
class CReportFrame : public inspectorkit::CWindow {
public:
    static constexpr int kTick = 33;

    CReportFrame() : inspectorkit::CWindow("PartsReportTestFrame") {}
    // Destroys the window while report and the WindowProc override still exist; after this body
    // neither can be relied on.
    ~CReportFrame() override { Destroy(); }

    // The report is created inside Create, while the frame handles its creation message, so its
    // handle can be checked here. The timer needs the frame's handle and therefore comes after
    // Create.
    bool Open() {
        if (!Create(420, 160, "report", pw::style::kOverlappedWindow | pw::style::kClipChildren, 0, 0,
                    platform::kNoWindow, 0, 0))
            return false;
        pw::SetTimer(GetHandle(), 1, kTick);
        return report.GetHandle() != platform::kNoWindow;
    }
    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message, inspectorkit::WParam first,
                                     inspectorkit::LParam second) override {
        if (message == msg::kCreate) {
            // The report gets the address of active and stores itself there when clicked, which
            // the caption test checks.
            report.m_activeChild = &active;
            report.Create(400, 142, "", pw::style::kChild | pw::style::kVisible, 0, 0, window, 0, 0);
            return 0;
        }
        if (message == msg::kTimer) {
            ++ticks;
            // The number is passed on even if no such part exists; the report then shows no lines.
            report.Refresh(part);
            return 0;
        }
        return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }

    CPartsWindow report;
    inspectorkit::CWindow* active = nullptr;
    std::int32_t part = 0;
    int ticks = 0;
};

enum : int { kButton = 3, kReportTextPart = 5 };

class PartsReportWindowTest : public ::testing::Test {
protected:
    // The view factories must be registered before the parts below ask for their views, and the
    // parts are made before the frame opens. The closing Tick gives the report one refresh with
    // part 0.
    void SetUp() override {
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
        CGUIViewFactory::Register(kViewButton, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
            return new partstest::CFakeView(kViewButton, part);
        });
        CGUIPartsView::Register();
        ASSERT_TRUE(Create());
        Stack().Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
        Stack().Get(kButton)->MakeButtonView();
        // Called for its effect: it gives the part a text sprite in slot 1, the slot behind the
        // first caption. Slots 2 and 3 are not touched.
        Stack().Get(kReportTextPart)->MakePartsView()->GetLLParts()->GetTextSprite(1);
        m_frame = std::make_unique<CReportFrame>();
        ASSERT_TRUE(m_frame->Open());
        Tick();
    }
    // The frame is destroyed before the engine it reads, and the factories are cleared after the
    // engine. Clock and backend go back last, when no window of the test is left.
    void TearDown() override {
        m_frame.reset();
        pw::ReleaseCapture();
        Pump();
        Destroy();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
    }
    static CGUIControllerStack& Stack() { return GetEngine()->GetStack(); }
    // One timer tick of the frame; false when the timer did not fire.
    bool Tick() {
        const int before = m_frame->ticks;
        // One full period makes the timer due once; the comparison also fails if it fired more
        // than once.
        g_now += CReportFrame::kTick;
        Pump();
        return m_frame->ticks == before + 1;
    }
    void Click(int x, int y) {
        const platform::WindowHandle window = m_frame->report.GetHandle();
        // x goes in the low word and y in the high word, so both must lie between 0 and 65535.
        const inspectorkit::LParam at = static_cast<inspectorkit::LParam>(x | (y << 16));
        pw::SendMessage(window, msg::kMouseMove, 0, at);
        pw::SendMessage(window, msg::kLButtonDown, 1, at);
        // The refresh looks at the button at tick time, so a press and release without a tick
        // between them could go unnoticed.
        Tick();
        pw::SendMessage(window, msg::kLButtonUp, 0, at);
    }

    CSoundManager m_sounds;
    std::unique_ptr<CReportFrame> m_frame;
};

TEST_F(PartsReportWindowTest, NoPartAndVanishedPart) {
    CPartsWindow& report = m_frame->report;
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(report.m_lines.empty());
    // The range is the number of lines plus one, so an empty report gives 0 + 1 = 1.
    EXPECT_EQ(report.m_vBar.m_count, 1);
    EXPECT_EQ(report.m_hBar.m_count, 12);
    EXPECT_EQ(report.m_header.m_buffer.GetPixelAddress(2, 2)[2], 180);  // the header is drawn

    // Shown at once after part 0, without a tick's delay.
    m_frame->part = kButton;
    ASSERT_TRUE(Tick());
    ASSERT_FALSE(report.m_lines.empty());
    EXPECT_EQ(report.m_vBar.m_count, static_cast<int>(report.m_lines.size()) + 1);

    // The frame still asks for part 3 after its removal; the next refresh must drop the old lines
    // rather than keep them.
    Stack().RemoveComponent(kButton);
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(report.m_lines.empty());
}

TEST_F(PartsReportWindowTest, KeyDownCaptionSwitchesStateAndStays) {
    CPartsWindow& report = m_frame->report;
    m_frame->part = kReportTextPart;
    ASSERT_TRUE(Tick());
    EXPECT_EQ(report.m_usedColumn, 0);
    const std::vector<std::string> normal = report.m_lines;
    // " 通常 " 6 bytes and " ｵﾝｶｰｿﾙ " 8 from x 8: " ｷｰﾀﾞｳﾝ " starts at 8 + 14 x 6.
    Click(8 + 14 * 6 + 10, 5);
    // The click is at x = 8 + 84 + 10 = 102, inside the third caption, which begins at 92. Columns
    // count from 0, so that is column 2.
    EXPECT_EQ(report.m_selectedColumn, 2);
    EXPECT_EQ(m_frame->active, &report);
    EXPECT_EQ(report.m_usedColumn, 2);
    EXPECT_NE(report.m_lines, normal);  // slot 3 holds no sprite
    // The chosen state belongs to the window and not to the part, so changing to the button keeps
    // column 2.
    m_frame->part = kButton;
    ASSERT_TRUE(Tick());
    EXPECT_EQ(report.m_usedColumn, 2);
}

TEST_F(PartsReportWindowTest, WheelMovesThreeLinesAndStopsAtTheEnds) {
    CPartsWindow& report = m_frame->report;
    m_frame->part = kReportTextPart;
    ASSERT_TRUE(Tick());
    const int lines = static_cast<int>(report.m_lines.size());
    const int page = report.m_vBar.m_page;
    // With more than 3 lines beyond the page, the first step can move its full 3 lines.
    ASSERT_GT(lines, page + 3) << "the text report is longer than the pane";
    auto wheel = [](int delta) {
        return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16;
    };
    report.OnMouseWheel(wheel(-120));
    EXPECT_EQ(report.m_vBar.GetPos(), 3);
    report.OnMouseWheel(wheel(120));
    EXPECT_EQ(report.m_vBar.GetPos(), 0);
    report.OnMouseWheel(wheel(120));
    EXPECT_EQ(report.m_vBar.GetPos(), 0);
    // Fifty notches ask for 150 lines. The position stops at the range minus the page: with 30
    // lines and a page of 10 that would be 31 - 10 = 21.
    for (int i = 0; i < 50; ++i)
        report.OnMouseWheel(wheel(-120));
    EXPECT_EQ(report.m_vBar.GetPos(), lines + 1 - page);
}

TEST(PartsReportSpriteTest, SelectedSpriteNumber) {
    CPartsWindow report;
    // One sprite: that one, whatever line was clicked.
    report.m_spriteCount = 1;
    report.m_firstSprite = 40;
    report.m_clickedLine = SJ("スプライト番号   : 57");
    EXPECT_EQ(report.GetSelectedSpriteNumber(), 40);

    // Three frames: the first, until a sprite number line is clicked.
    report.m_spriteCount = 3;
    report.m_firstSprite = 55;
    // The 57 in this line is part of a file name, so it must not be taken as a sprite number.
    report.m_clickedLine = SJ("ファイル名 : frame57");
    EXPECT_EQ(report.GetSelectedSpriteNumber(), 55);
    report.m_clickedLine = SJ("スプライト番号   : 57");
    EXPECT_EQ(report.GetSelectedSpriteNumber(), 57);
    // The number from the last valid click is remembered: neither an empty line nor the number 0
    // replaces 57. The checks therefore depend on their order.
    report.m_clickedLine.clear();
    EXPECT_EQ(report.GetSelectedSpriteNumber(), 57);
    report.m_clickedLine = SJ("スプライト番号   : 0");
    EXPECT_EQ(report.GetSelectedSpriteNumber(), 57);
}

}  // namespace
