#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "tools/inspector_kit/kit_names.h"
#include "tools/inspector_kit/tests/kit_fixture.h"

namespace {

using namespace inspectorkittest;
using inspectorkit::KitFlavour;

class SplitWindow : public testing::Test {
protected:
    void SetUp() override {
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
    }
    void TearDown() override {
        m_frame.reset();
        pw::ReleaseCapture();
        Pump();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
    }
    CTestFrame& Open(int columns, int rows, KitFlavour flavour, int width, int height,
                     std::vector<pw::Rect> sizes, std::uint32_t barColour = 0xD2D2D2) {
        m_frame = std::make_unique<CTestFrame>("InspectorKitTestFrame", columns, rows, flavour);
        EXPECT_TRUE(m_frame->Open(width, height, std::move(sizes), {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF},
                                  barColour));
        Pump();
        return *m_frame;
    }
    // Mouse events in the frame's client coordinates, then one timer tick.
    void Mouse(pw::HostEventKind kind, int x, int y) {
        pw::HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        pw::InjectEvent(m_frame->GetHandle(), e);
        Pump();
    }
    void Tick() {
        g_now += CTestFrame::kTick;
        Pump();
    }
    void MoveAndTick(int x, int y) {
        Mouse(pw::HostEventKind::kMouseMove, x, y);
        Tick();
    }

    std::unique_ptr<CTestFrame> m_frame;
};

TEST_F(SplitWindow, WindowBaseAndTwoColumnLayout) {
    CTestFrame& frame = Open(2, 1, KitFlavour::kParts, 800, 600, {{0, 0, 392, 600}, {0, 0, 100, 600}});
    CPane& left = *frame.panes[0];
    CPane& right = *frame.panes[1];

    // The object hears its window from kNcCreate on, and nothing after kDestroy.
    ASSERT_FALSE(left.messages.empty());
    EXPECT_EQ(left.messages.front(), msg::kNcCreate);
    // A message for a handle the map does not hold goes to the default procedure.
    EXPECT_EQ(CWindow::StaticWindowProc(0x7777, msg::kGetMinMaxInfo, 0, 0), 0);
    // A window made without an object never enters the map.
    pw::CreateWindowParams bare;
    bare.className = left.GetClassName();
    bare.parent = frame.GetHandle();
    bare.style = pw::style::kChild;
    const WindowHandle orphan = pw::CreateWindow(bare);
    ASSERT_NE(orphan, platform::kNoWindow);
    EXPECT_EQ(CWindow::FromHandle(orphan), nullptr);
    pw::DestroyWindow(orphan);

    // The bar lies right of the 392-wide pane, the right pane 8 further.
    const WindowHandle bar = frame.split.GetWidthBorder(0)->GetHandle();
    EXPECT_EQ(Placed(bar), (pw::Rect{392, 0, 400, 600}));
    EXPECT_EQ(Placed(right.GetHandle()), (pw::Rect{400, 0, 800, 600}));
    EXPECT_EQ(frame.split.GetHeightBorder(0), nullptr);
    EXPECT_EQ(frame.split.GetCrossBorder(0, 0), nullptr);

    // A wider client goes to the last column only.
    pw::MoveWindow(frame.GetHandle(), 0, 0, 1000, 600);
    EXPECT_EQ(Placed(left.GetHandle()), (pw::Rect{0, 0, 392, 600}));
    EXPECT_EQ(Placed(bar), (pw::Rect{392, 0, 400, 600}));
    EXPECT_EQ(Placed(right.GetHandle()), (pw::Rect{400, 0, 1000, 600}));

    // Cells outside the grid are refused.
    struct Cell {
        int column;
        int row;
    };
    for (const Cell cell : {Cell{2, 0}, Cell{0, 1}, Cell{-1, 0}, Cell{0, -1}})
        EXPECT_FALSE(frame.split.SetWindow(&left, cell.column, cell.row)) << cell.column << "," << cell.row;

    const WindowHandle leftHandle = left.GetHandle();
    left.messages.clear();
    left.Destroy();
    ASSERT_FALSE(left.messages.empty());
    EXPECT_EQ(left.messages.back(), msg::kDestroy);  // kNcDestroy never reached it
    EXPECT_EQ(CWindow::FromHandle(leftHandle), nullptr);
    EXPECT_FALSE(pw::IsWindow(leftHandle));
    EXPECT_FALSE(left.IsClassRegistered());
}

TEST_F(SplitWindow, TimerAdvancesADragWithinThePaneMinimum) {
    CTestFrame& frame = Open(2, 1, KitFlavour::kParts, 1000, 600, {{0, 0, 392, 600}, {0, 0, 100, 600}});
    const WindowHandle bar = frame.split.GetWidthBorder(0)->GetHandle();
    const WindowHandle left = frame.panes[0]->GetHandle();
    const WindowHandle right = frame.panes[1]->GetHandle();
    pw::SetCursor(pw::LoadCursor(pw::cursor::kArrow));
    // The tick before the press notes where the cursor rests: a drag follows
    // the cursor's travel from one tick to the next.
    MoveAndTick(396, 100);

    // The press alone grabs nothing; the first move after it does, and the
    // bar starts to follow at the next tick.
    Mouse(pw::HostEventKind::kButtonDown, 396, 100);
    Tick();
    EXPECT_FALSE(frame.split.IsDragging());
    Mouse(pw::HostEventKind::kMouseMove, 396, 110);
    EXPECT_TRUE(frame.split.IsDragging());
    EXPECT_TRUE(frame.split.GetWidthBorder(0)->IsGrabbed());
    EXPECT_EQ(pw::GetCursor(), pw::LoadCursor(pw::cursor::kSizeWE));
    EXPECT_EQ(Placed(bar).left, 392);
    Tick();
    EXPECT_EQ(Placed(bar).left, 392);

    // Far left stops at the minimum pane width; the bar waits there until
    // the cursor comes back past where it stopped.
    MoveAndTick(-500, 110);
    EXPECT_EQ(Placed(left).Width(), 50);
    EXPECT_EQ(Placed(bar).left, 50);
    MoveAndTick(40, 110);
    EXPECT_EQ(Placed(bar).left, 50);
    MoveAndTick(104, 110);
    EXPECT_EQ(Placed(bar).left, 100);
    EXPECT_EQ(Placed(right), (pw::Rect{108, 0, 1000, 600}));

    // Far right keeps the right pane 50 wide.
    MoveAndTick(5000, 110);
    EXPECT_EQ(Placed(bar).left, 1000 - 8 - 50);
    EXPECT_EQ(Placed(right), (pw::Rect{950, 0, 1000, 600}));

    // The release ends the drag at the next tick; later moves move nothing.
    Mouse(pw::HostEventKind::kButtonUp, 5000, 110);
    EXPECT_FALSE(frame.split.IsDragging());
    EXPECT_TRUE(frame.split.GetWidthBorder(0)->IsGrabbed());
    Tick();
    EXPECT_FALSE(frame.split.GetWidthBorder(0)->IsGrabbed());
    MoveAndTick(500, 110);
    EXPECT_EQ(Placed(bar).left, 942);
}

TEST_F(SplitWindow, CrossSquareMovesBothBars) {
    CTestFrame& frame = Open(2, 2, KitFlavour::kParts, 400, 300, {{0, 0, 150, 100}});
    const WindowHandle vertical = frame.split.GetWidthBorder(0)->GetHandle();
    const WindowHandle horizontal = frame.split.GetHeightBorder(0)->GetHandle();
    const WindowHandle cross = frame.split.GetCrossBorder(0, 0)->GetHandle();
    EXPECT_EQ(Placed(vertical), (pw::Rect{150, 0, 158, 300}));
    EXPECT_EQ(Placed(horizontal), (pw::Rect{0, 100, 400, 108}));
    EXPECT_EQ(Placed(cross), (pw::Rect{150, 100, 158, 108}));
    EXPECT_EQ(Placed(frame.panes[3]->GetHandle()), (pw::Rect{158, 108, 400, 300}));

    MoveAndTick(153, 103);
    Mouse(pw::HostEventKind::kButtonDown, 153, 103);
    Mouse(pw::HostEventKind::kMouseMove, 153, 103);
    EXPECT_EQ(pw::GetCursor(), pw::LoadCursor(pw::cursor::kSizeNWSE));
    Tick();
    MoveAndTick(183, 123);
    EXPECT_EQ(Placed(vertical).left, 180);
    EXPECT_EQ(Placed(horizontal).top, 120);
    EXPECT_EQ(Placed(cross), (pw::Rect{180, 120, 188, 128}));
    EXPECT_EQ(Placed(frame.panes[0]->GetHandle()), (pw::Rect{0, 0, 180, 120}));
    EXPECT_EQ(Placed(frame.panes[3]->GetHandle()), (pw::Rect{188, 128, 400, 300}));
    Mouse(pw::HostEventKind::kButtonUp, 183, 123);
    Tick();
    EXPECT_FALSE(frame.split.GetCrossBorder(0, 0)->IsGrabbed());

    // A horizontal bar shows the up-down cursor in its hot zone.
    Mouse(pw::HostEventKind::kMouseMove, 60, 124);
    EXPECT_EQ(pw::GetCursor(), pw::LoadCursor(pw::cursor::kSizeNS));
}

// The sound inspector's flavour of the kit: rows only, a bar that keeps its
// buffer at size 0, and a broken bar that ends the drag with false.
TEST_F(SplitWindow, SoundFlavour) {
    CTestFrame& frame = Open(1, 2, KitFlavour::kSound, 300, 400, {{0, 0, 300, 150}});
    EXPECT_FALSE(frame.split.SetWindow(frame.panes[0].get(), 2));
    EXPECT_FALSE(frame.split.SetWindow(frame.panes[0].get(), -1));
    const WindowHandle top = frame.panes[0]->GetHandle();
    const WindowHandle bottom = frame.panes[1]->GetHandle();
    EXPECT_EQ(Placed(top), (pw::Rect{0, 0, 300, 150}));
    EXPECT_EQ(Placed(bottom), (pw::Rect{0, 158, 300, 400}));

    // A zero size keeps the bar's buffer.
    inspectorkit::CSplitWindowBorder& bar = *frame.split.GetHeightBorder(0);
    ASSERT_TRUE(bar.GetBackBuffer().IsCreated());
    pw::SendMessage(bar.GetHandle(), msg::kSize, 0, pw::MakePoint(0, 8));
    EXPECT_TRUE(bar.GetBackBuffer().IsCreated());
    EXPECT_EQ(bar.GetBackBuffer().GetWidth(), 300);
    EXPECT_FALSE(bar.IsBroken());

    // A drag resizes both panes at the next tick.
    MoveAndTick(100, 153);
    Mouse(pw::HostEventKind::kButtonDown, 100, 153);
    Mouse(pw::HostEventKind::kMouseMove, 100, 153);
    Tick();
    Mouse(pw::HostEventKind::kMouseMove, 100, 203);
    EXPECT_EQ(Placed(top).Height(), 150);
    Tick();
    EXPECT_EQ(Placed(top), (pw::Rect{0, 0, 300, 200}));
    EXPECT_EQ(Placed(bottom), (pw::Rect{0, 208, 300, 400}));
    EXPECT_EQ(frame.updates.back(), true);

    // A bar whose buffer cannot be made is broken: the drag answers false.
    pw::SendMessage(bar.GetHandle(), msg::kSize, 0, pw::MakePoint(0xFFFF, 0xFFFF));
    EXPECT_TRUE(bar.IsBroken());
    MoveAndTick(100, 214);
    EXPECT_EQ(frame.updates.back(), false);
    Mouse(pw::HostEventKind::kButtonUp, 100, 214);
    Tick();
    EXPECT_EQ(frame.updates.back(), true);
}

// One class per object: a second live object with a taken name fails with
// a box; once the first is deleted the name registers again.
TEST_F(SplitWindow, OneClassPerObject) {
    platform::dialog::CBoxRecorder boxes;
    auto first = std::make_unique<CPane>("InspectorKitTakenName", 0xFFFFFF);
    ASSERT_TRUE(first->Create(10, 10, "", pw::style::kOverlappedWindow, 0, 0, platform::kNoWindow, 0, 0));
    CPane second("InspectorKitTakenName", 0xFFFFFF);
    EXPECT_FALSE(second.Create(10, 10, "", pw::style::kOverlappedWindow, 0, 0, platform::kNoWindow, 0, 0));
    EXPECT_EQ(second.GetHandle(), platform::kNoWindow);
    const auto records = boxes.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, "CWindow/addWindowClass/error");
    EXPECT_EQ(records[0].text, "ウィンドウクラス登録失敗\nInspectorKitTakenName");
    EXPECT_EQ(records[0].owner, platform::kNoWindow);

    // A window whose creation fails says so with its class name.
    class CRefusing : public CPane {
    public:
        using CPane::CPane;
        LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) override {
            return message == msg::kCreate ? -1 : CPane::WindowProc(window, message, first, second);
        }
    };
    CRefusing refusing("InspectorKitRefusing", 0xFFFFFF);
    EXPECT_FALSE(refusing.Create(10, 10, "", pw::style::kOverlappedWindow, 0, 0, platform::kNoWindow, 0, 0));
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[1].caption, "CWindow/cleateWindow/error\n");
    EXPECT_EQ(boxes.Records()[1].text, "ウィンドウ生成失敗\nInspectorKitRefusing");
    boxes.ClearRecorded();

    // A window that destroys itself keeps its class until its object goes.
    pw::DestroyWindow(first->GetHandle());
    EXPECT_TRUE(first->IsClassRegistered());
    first.reset();
    EXPECT_TRUE(second.Create(10, 10, "", pw::style::kOverlappedWindow, 0, 0, platform::kNoWindow, 0, 0));
    EXPECT_TRUE(boxes.Records().empty());
}

}  // namespace
