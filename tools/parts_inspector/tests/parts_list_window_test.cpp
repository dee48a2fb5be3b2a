#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/parts_list.h"
#include "tools/parts_inspector/parts_page_counts.h"
#include "tools/parts_inspector/tests/window_clock.h"

namespace {

namespace pw = platform::window;
namespace msg = pw::msg;
using namespace partsengine;
using dpparts::CDPPartsListWindow;

using inspectortest::g_now;
using inspectortest::TestClock;

using inspectortest::Pump;

// A test frame standing in for the inspector's: it holds the parts list as a
// child and drives the page's tick from its 33 ms timer.
class CListFrame : public inspectorkit::CWindow {
public:
    static constexpr int kTick = 33;

    CListFrame() : inspectorkit::CWindow("PartsListTestFrame") {}
    ~CListFrame() override { Destroy(); }

    bool Open() {
        if (!Create(420, 320, "parts list", pw::style::kOverlappedWindow | pw::style::kClipChildren, 0, 0,
                    platform::kNoWindow, 0, 0))
            return false;
        pw::SetTimer(GetHandle(), 1, kTick);
        return list.GetHandle() != platform::kNoWindow;
    }

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message, inspectorkit::WParam first,
                                     inspectorkit::LParam second) override {
        if (message == msg::kCreate) {
            list.m_source = &refresh;
            list.m_activeChild = &active;
            list.LoadSettings();
            list.Create(400, 292, "", pw::style::kChild | pw::style::kVisible, 0, 0, window, 0, 0);
            return 0;
        }
        if (message == msg::kTimer) {
            refresh.Tick();
            list.Update();
            return 0;
        }
        return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }

    dpparts::CPartNumberRefresh refresh;
    CDPPartsListWindow list;
    inspectorkit::CWindow* active = nullptr;
};

class PartsListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("veltorun_parts_list_window_" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        m_old = old ? old : "";
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);

        CGUIViewFactory::Register(kViewButton, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
            auto* view = new partstest::CFakeView(kViewButton, part);
            view->m_width = 10 * part->GetNumber();
            view->m_height = 10;
            return view;
        });
        ASSERT_TRUE(Create());
        GetEngine()->GetStack().Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
    }
    void TearDown() override {
        m_frame.reset();
        Destroy();
        CGUIViewFactory::Register(kViewButton, nullptr);
        pw::ReleaseCapture();
        Pump();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_folder);
    }

    void AddButtons(std::initializer_list<int> numbers) {
        for (int number : numbers)
            GetEngine()->GetStack().Get(number)->MakeButtonView();
    }
    void Open() {
        m_frame = std::make_unique<CListFrame>();
        ASSERT_TRUE(m_frame->Open());
        Tick();
    }
    void Tick() {
        g_now += CListFrame::kTick;
        Pump();
    }
    // A press and release at a point of the list's client area, with a tick
    // while the button is down.
    void Click(int x, int y) {
        const platform::WindowHandle list = m_frame->list.GetHandle();
        const inspectorkit::LParam at = static_cast<inspectorkit::LParam>(x | (y << 16));
        pw::SendMessage(list, msg::kMouseMove, 0, at);
        pw::SendMessage(list, msg::kLButtonDown, 1, at);
        Tick();
        pw::SendMessage(list, msg::kLButtonUp, 0, at);
    }
    std::vector<int> Order() const {
        std::vector<int> numbers;
        for (const auto& row : m_frame->list.m_rows)
            numbers.push_back(row.m_number);
        return numbers;
    }

    CSoundManager m_sounds;
    std::unique_ptr<CListFrame> m_frame;
    std::filesystem::path m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

// With the six default columns caption 6 (the area) spans x 320 .. 368.
constexpr int kAreaCaptionX = 340;
constexpr int kSizeCaptionX = 8 + (11 + 9 + 10 + 6) * 6 + 20;

TEST_F(PartsListWindowTest, HeaderClicksSortAndSelectNothing) {
    AddButtons({3, 1, 2});
    Open();
    CDPPartsListWindow& list = m_frame->list;
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));

    const std::int32_t down = static_cast<std::int32_t>(dpparts::kSortDescending);
    struct Step {
        int x;
        std::int32_t state;
        std::vector<int> order;
    };
    for (const Step& step : std::vector<Step>{{kAreaCaptionX, 1 << 6, {1, 2, 3}},
                                              {kAreaCaptionX, (1 << 6) | down, {3, 2, 1}},
                                              {kAreaCaptionX, 1 << 6, {1, 2, 3}},
                                              {kAreaCaptionX, (1 << 6) | down, {3, 2, 1}},
                                              {kSizeCaptionX, 1 << 4, {1, 2, 3}}}) {
        SCOPED_TRACE(step.state);
        Click(step.x, 5);
        EXPECT_EQ(list.m_sortState, step.state);
        EXPECT_EQ(Order(), step.order);  // sorted on the tick itself
        EXPECT_EQ(list.GetSelectedNumber(), 0);
        EXPECT_EQ(m_frame->active, &list);
    }
}

TEST_F(PartsListWindowTest, RowClickSelectsThePartEvenWithNoColumnHidden) {
    AddButtons({4, 9, 6});
    Open();
    CDPPartsListWindow& list = m_frame->list;
    dpparts::CListItem columns = list.GetListItem();
    columns.m_show[0] = false;
    list.SetListItem(columns);
    Tick();

    Click(50, 24 + 8 + 12 + 3);  // the second row
    EXPECT_EQ(list.GetSelectedNumber(), 6);
    Click(50, 24 + 8 + 3);
    EXPECT_EQ(list.GetSelectedNumber(), 4);
    // Below the last row nothing changes.
    Click(50, 24 + 8 + 36 + 3);
    EXPECT_EQ(list.GetSelectedNumber(), 4);
}

// A quick click: the press and the release both reach the list between two
// ticks (a touchpad tap, `xdotool click`), through the window's own event
// path. The tick after them still sees the press and chooses the row; the
// tick after that sees the button up.
TEST_F(PartsListWindowTest, QuickClickBetweenTwoTicksChoosesTheRow) {
    AddButtons({4, 9, 6});
    Open();
    CDPPartsListWindow& list = m_frame->list;
    const auto event = [&](pw::HostEventKind kind, int x, int y) {
        pw::HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        ASSERT_TRUE(pw::InjectEvent(m_frame->GetHandle(), e));
    };
    const int secondRow = 24 + 8 + 12 + 3;
    event(pw::HostEventKind::kMouseMove, 50, secondRow);
    event(pw::HostEventKind::kButtonDown, 50, secondRow);
    event(pw::HostEventKind::kButtonUp, 50, secondRow);
    Tick();
    EXPECT_FALSE(list.m_mouse.m_buttonDown);
    EXPECT_EQ(list.GetSelectedNumber(), 6);
    EXPECT_EQ(m_frame->active, &list);
    // The press counted once: the next tick sees the button up and a row
    // chosen by other means stays chosen.
    list.m_view.m_selectedNumber = 9;
    Tick();
    EXPECT_EQ(list.GetSelectedNumber(), 9);
    EXPECT_FALSE(list.m_mouse.TakeButtonDown());
}

TEST_F(PartsListWindowTest, EmptyListAndColumnChanges) {
    Open();
    CDPPartsListWindow& list = m_frame->list;
    EXPECT_TRUE(list.m_rows.empty());
    EXPECT_TRUE(list.m_visibleTexts.empty());
    pw::ScrollInfo info;
    ASSERT_TRUE(pw::GetScrollInfo(list.GetHandle(), pw::kScrollBarVertical, info));
    EXPECT_EQ(info.min, 0);
    EXPECT_EQ(info.max, 0);
    // The header is drawn all the same: its grey band and the first caption.
    const std::uint8_t* corner = list.m_header.m_buffer.GetPixelAddress(2, 2);
    EXPECT_EQ(corner[2], 180);
    const int hRange = list.m_hBar.m_count;
    EXPECT_EQ(hRange, (11 + 9 + 10 + 6 + 10 + 6 + 8 + 8 + 11 + 2) * 6);

    // Hiding a column changes the header at once, the horizontal range at the
    // next rebuild (31 ticks later).
    dpparts::CListItem columns = list.GetListItem();
    columns.m_show[3] = false;
    list.SetListItem(columns);
    int shownCaptions = 0;
    for (const auto& item : list.m_header.m_items)
        shownCaptions += item.m_shown ? 1 : 0;
    EXPECT_EQ(shownCaptions, 8 - 3 + 1);
    for (int tick = 0; tick < 30; ++tick)
        Tick();
    EXPECT_EQ(list.m_hBar.m_count, hRange);
    Tick();
    EXPECT_EQ(list.m_hBar.m_count, hRange - 24 * 6);
}

}  // namespace
