// The scroll bars: position and rate, the bar's measure and pictures, the
// arrows, the track press and the drag on the real input path, the links
// of other parts, the save image and bad inputs.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/tests/widget_input_context.h"
#include "parts/widgets/tests/widget_test_support.h"

namespace {

using namespace widgettest;

std::string Numbers(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        if (!out.empty())
            out.push_back(' ');
        out += std::to_string(v);
    }
    return out;
}

class ScrollbarTest : public testing::Test, public CWidgetFixture {
protected:
    ScrollbarTest() { CGUIScrollbarView::RegisterBoth(); }
    CGUIScrollbarView* Bar(int number, bool vertical) {
        CGUIComponent* part = m_list->Get(number);
        return vertical ? GetVScrollbarView(part) : GetHScrollbarView(part);
    }
    static CGUIButtonView* Arrow(CGUIScrollbarView* bar, int index) {
        return dynamic_cast<CGUIButtonView*>(bar->GetSubPart(index)->GetView());
    }
    static std::vector<std::uint8_t> Image(CGUIScrollbarView* view) {
        fileimage::CFileImageMaker writer;
        EXPECT_TRUE(view->Save(writer));
        return writer.GetVector();
    }
    static CConstructionSprite* Picture(CGUIScrollbarView* bar, int index, int state) {
        CLLParts* slots = bar->GetSubPart(index)->GetView()->GetLLParts();
        return dynamic_cast<CConstructionSprite*>(slots->GetSprite(state));
    }
};

struct PositionCase {
    const char* name;
    std::function<void(CGUIScrollbarModel&)> act;
    int pos;
    float rate;
    int barLength;  // 0: hidden bar, disabled arrows
};

TEST_F(ScrollbarTest, PositionAndRateOnBothKinds) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<PositionCase> cases = {
        {"new", [](CGUIScrollbarModel&) {}, 0, 0.0f, 16},
        {"past the range", [](auto& m) { m.SetVisible(10), m.SetPos(150); }, 90, 1.0f, 20},
        {"below 0", [](auto& m) { m.SetVisible(10), m.SetPos(50), m.SetPos(-3); }, 0, 0.0f, 20},
        {"middle", [](auto& m) { m.SetVisible(10), m.SetPos(45); }, 45, 0.5f, 20},
        {"nothing scrolls", [](auto& m) { m.SetTotal(10), m.SetVisible(10), m.SetPos(7); }, 0, 1.0f, 0},
        {"nothing scrolls, more visible", [](auto& m) { m.SetTotal(10), m.SetVisible(20), m.SetPos(7); }, 0,
         1.0f, 0},
        {"rate without range", [](auto& m) { m.SetTotal(10), m.SetVisible(10), m.SetRate(0.3f); }, 0, 0.3f, 0},
        {"rate kept as given", [](auto& m) { m.SetVisible(10), m.SetRate(0.55f); }, 49, 0.55f, 20},
        {"rate above 1", [](auto& m) { m.SetVisible(10), m.SetRate(2.0f); }, 90, 1.0f, 20},
        {"rate NaN", [](auto& m) { m.SetVisible(10), m.SetRate(nan); }, 90, 1.0f, 20},
        {"total down re-clamps", [](auto& m) { m.SetVisible(10), m.SetPos(80), m.SetTotal(50); }, 40, 1.0f, 41},
        {"visible 100", [](auto& m) { m.SetVisible(100); }, 0, 1.0f, 0},
        // Bad sizes: a total of 0 with a negative visible size still
        // scrolls, with the minimum bar; the range never leaves the int range.
        {"total 0, visible -5", [](auto& m) { m.SetTotal(0), m.SetVisible(-5), m.SetPos(9); }, 5, 1.0f, 16},
        {"total INT_MAX, visible -1", [](auto& m) { m.SetTotal(INT_MAX), m.SetVisible(-1), m.SetPos(INT_MAX); },
         INT_MAX, 1.0f, 16},
    };
    int number = 1;
    for (bool vertical : {false, true}) {
        for (const PositionCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? " (vertical)" : " (horizontal)"));
            CGUIScrollbarView* bar = Bar(number++, vertical);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->GetViewKind(), vertical ? kViewVScrollbar : kViewHScrollbar);
            c.act(bar->GetModel());
            EXPECT_EQ(bar->GetModel().GetPos(), c.pos);
            EXPECT_EQ(bar->GetModel().GetRate(), c.rate);
            EXPECT_EQ(bar->GetScrollOffset(), c.pos);
            EXPECT_EQ(bar->GetBarLength(), c.barLength);
            const bool scrolls = c.barLength != 0;
            EXPECT_EQ(Arrow(bar, CGUIScrollbarView::kFirstButton)->GetModel().IsEnabled(), scrolls);
            EXPECT_EQ(Arrow(bar, CGUIScrollbarView::kSecondButton)->GetModel().IsEnabled(), scrolls);
        }
    }
}

TEST_F(ScrollbarTest, TooShortABarIsWidened) {
    // 40 long with two 24-pixel arrows and a 16-pixel bar: 64.
    CGUIScrollbarView* h = Bar(1, false);
    h->GetModel().SetSize(40, 24);
    EXPECT_EQ(h->GetModel().GetWidth(), 64);
    EXPECT_EQ(h->GetWidth(1), 64);
    CGUIScrollbarView* v = Bar(2, true);
    v->GetModel().SetSize(24, 40);
    EXPECT_EQ(v->GetHeight(1), 64);
    EXPECT_EQ(v->GetWidth(1), 24);
    // Arrow lengths near INT_MAX: the sum stops at the int range.
    CGUIScrollbarView* huge = Bar(3, false);
    huge->GetModel().SetFirstButtonLength(INT_MAX);
    huge->GetModel().SetSecondButtonLength(INT_MAX);
    EXPECT_EQ(huge->GetModel().GetWidth(), INT_MAX);
    EXPECT_EQ(huge->GetBarLength(), 16);
    m_list->Get(3)->Update(33, false, true);
}

TEST_F(ScrollbarTest, DefaultBarAndTrackPictures) {
    // A new horizontal bar: a 16 x 24 bar over a 208 x 24 track.
    CGUIScrollbarView* bar = Bar(1, false);
    struct Want {
        int state, fill, from, to;
    };
    for (const Want& w : {Want{1, 160, 140, 160}, Want{2, 180, 160, 180}, Want{3, 140, 120, 140}}) {
        SCOPED_TRACE(w.state);
        CConstructionSprite* sprite = Picture(bar, CGUIScrollbarView::kBar, w.state);
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(sprite->GetStepCount(), 3);
        EXPECT_EQ(Describe(sprite->GetStep(0)), "create1 16 24");
        const CConstructionSpriteData fill = sprite->GetStep(1);
        EXPECT_EQ(fill.m_type, 4);
        EXPECT_EQ(Numbers({fill.m_x, fill.m_y, fill.m_width, fill.m_height, fill.m_r, fill.m_g, fill.m_b, fill.m_a}),
                  Numbers({0, 0, 16, 24, w.fill, w.fill, w.fill, 255}));
        EXPECT_EQ(Describe(sprite->GetStep(2)), "grad " + Numbers({0, 0, 16, 24, w.from, w.from, w.from, w.to, w.to,
                                                                 w.to}));
    }
    CConstructionSprite* track = Picture(bar, CGUIScrollbarView::kBackground, 1);
    ASSERT_EQ(track->GetStepCount(), 2);
    EXPECT_EQ(Describe(track->GetStep(0)), "create1 208 24");
    const CConstructionSpriteData fill = track->GetStep(1);
    EXPECT_EQ(Numbers({fill.m_type, fill.m_width, fill.m_height, fill.m_r, fill.m_g, fill.m_b}),
              Numbers({3, 208, 24, 200, 200, 200}));
    // The arrows draw the bar's looks at their own size.
    EXPECT_EQ(Arrow(bar, 0)->GetModel().GetWidth(), 24);
    EXPECT_EQ(Arrow(bar, 0)->GetModel().GetHeight(), 24);
    EXPECT_NE(Arrow(bar, 0)->GetModel().GetLook(CGUIButtonModel::kLookNormal), nullptr);
}

TEST_F(ScrollbarTest, LinkedPartsMoveAndFade) {
    CGUIScrollbarView* bar = Bar(1, false);
    bar->GetModel().SetVisible(20);  // range 80
    bar->GetModel().SetPos(20);      // rate 0.25
    CGUIComponent* picture = m_list->Get(2);
    picture->GetModel().m_x = 100;
    picture->GetModel().m_y = 50;
    picture->SetHScrollLink(1);
    picture->SetVScrollLink(1);
    picture->SetAlphaLink(1);
    // The offsets are taken at the linked part's frame.
    picture->Update(33, false, true);
    EXPECT_EQ(picture->GetTotalX(), 80.0f);
    EXPECT_EQ(picture->GetTotalY(), 30.0f);
    EXPECT_EQ(picture->GetTotalAlpha(), 63);  // 255 x 0.25
    // A bar that cannot scroll stands at rate 1: full alpha.
    bar->GetModel().SetVisible(100);
    picture->Update(33, false, true);
    EXPECT_EQ(picture->GetTotalAlpha(), 255);
    EXPECT_EQ(picture->GetTotalX(), 100.0f);
}

TEST_F(ScrollbarTest, SaveImageAndLoad) {
    CGUIScrollbarView* bar = Bar(1, true);
    CGUIScrollbarModel& m = bar->GetModel();
    m.SetCursorOnSound(7);
    m.SetPressSound(8);
    m.SetSize(30, 300);
    m.SetVisible(10);
    m.SetPos(45);
    m.SetStep(3);
    m.SetCGName("sb");
    std::vector<std::uint8_t> expected;
    for (std::int32_t v : {7, 8, 30, 300, 24, 24, 100, 10, 45, std::bit_cast<std::int32_t>(0.5f), 3})
        for (int k = 0; k < 4; ++k)
            expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    for (char c : std::string("sb"))
        expected.push_back(static_cast<std::uint8_t>(c));
    expected.push_back(0);
    EXPECT_EQ(Image(bar), expected);

    // A position outside the saved range is kept until the next SetPos.
    std::vector<std::uint8_t> image = expected;
    image[32] = 200;  // position 200 with range 90
    fileimage::CFileImageAnalyser reader(image.data(), image.size());
    CGUIScrollbarView* copy = Bar(2, true);
    ASSERT_TRUE(copy->Load(reader, true));
    EXPECT_EQ(copy->GetModel().GetPos(), 200);
    EXPECT_EQ(copy->GetModel().GetFirstButtonCGName(), "sb" + common::SJ("／上ボタン"));
    m_list->Get(2)->Update(33, false, true);
    copy->GetModel().SetPos(copy->GetModel().GetPos());
    EXPECT_EQ(copy->GetModel().GetPos(), 90);

    // Cut at every length: false, no harm, and a frame still runs.
    for (std::size_t length = 0; length < expected.size(); ++length) {
        fileimage::CFileImageAnalyser cut(expected.data(), length);
        CGUIScrollbarView* target = Bar(3, length % 2 == 1);
        EXPECT_FALSE(target->Load(cut, true)) << length;
        m_list->Get(3)->Update(33, false, true);
    }
}

TEST_F(ScrollbarTest, ALoadedRateOfAnyValueDrawsNoWildOffset) {
    for (float rate : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f}) {
        CGUIScrollbarView* bar = Bar(1, false);
        std::vector<std::uint8_t> image = Image(bar);
        const auto bits = std::bit_cast<std::uint32_t>(rate);
        for (int k = 0; k < 4; ++k)
            image[36 + k] = static_cast<std::uint8_t>(bits >> (8 * k));
        fileimage::CFileImageAnalyser reader(image.data(), image.size());
        ASSERT_TRUE(Bar(2, false)->Load(reader, true));
        m_list->Get(2)->Update(33, false, true);
        const float barX = Bar(2, false)->GetSubPart(CGUIScrollbarView::kBar)->GetModel().m_x;
        EXPECT_GE(barX, 24.0f) << rate;
        EXPECT_LE(barX, 24.0f + 208 - 16) << rate;
    }
}

// ---- The real input path ----------------------------------------------------------

class ScrollbarInputTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.Ready()); }
    CGUIScrollbarView* Horizontal(int number, int x, int y) {
        return dynamic_cast<CGUIScrollbarView*>(c.Make(number, kViewHScrollbar, x, y));
    }
    // A bar whose length starts at 20 and whose thickness starts at 100 on
    // the screen: (20, 100) horizontal, (100, 20) vertical; points are given
    // along and across it.
    CGUIScrollbarView* Bar(int number, bool vertical) {
        m_vertical = vertical;
        return dynamic_cast<CGUIScrollbarView*>(
            c.Make(number, vertical ? kViewVScrollbar : kViewHScrollbar, vertical ? 100 : 20, vertical ? 20 : 100));
    }
    int X(int along, int across) const { return m_vertical ? across : along; }
    int Y(int along, int across) const { return m_vertical ? along : across; }
    void Move(int along, int across) { c.Move(X(along, across), Y(along, across)); }
    void Down(int along, int across) { c.Down(X(along, across), Y(along, across)); }
    void Up(int along, int across) { c.Up(X(along, across), Y(along, across)); }
    void Click(int along, int across) { c.Click(X(along, across), Y(along, across)); }
    std::string Point(int along, int across) const {
        return std::to_string(X(along, across)) + " " + std::to_string(Y(along, across));
    }
    float BarAlong(CGUIScrollbarView* bar) const {
        const CGUIModel& m = bar->GetSubPart(CGUIScrollbarView::kBar)->GetModel();
        return m_vertical ? m.m_y : m.m_x;
    }

    widgetinput::CWidgetInputContext c;
    bool m_vertical = false;
};

TEST_F(ScrollbarInputTest, HeldArrowStepsAtPressThenRepeats) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // The second arrow covers 252..275 along the bar.
        const int number = vertical ? 2 : 1;
        CGUIScrollbarView* bar = Bar(number, vertical);
        bar->GetModel().SetVisible(80);  // range 20
        bar->GetModel().SetStep(5);
        c.Frame();
        c.Messages();
        Move(260, 110);
        c.m_window.ButtonDown(0, X(260, 110), Y(260, 110));
        std::vector<int> positions;
        for (int frame = 0; frame < 24; ++frame) {
            c.Frame();
            positions.push_back(bar->GetModel().GetPos());
        }
        Up(260, 110);
        // 5 at the press; the first repeat once more than 500 ms have passed
        // since (16 frames of 33 ms), then each time more than 80 ms have
        // (every third frame); it stops at the range. The press gave the
        // arrow the focus.
        std::vector<int> expected(24, 5);
        for (int k = 16; k < 24; ++k)
            expected[k] = 10;
        for (int k = 19; k < 24; ++k)
            expected[k] = 15;
        for (int k = 22; k < 24; ++k)
            expected[k] = 20;
        EXPECT_EQ(positions, expected);
        // Each change reported once, with the range, in the frame after it
        // (the bar made before loses the focus meanwhile).
        const std::string n = std::to_string(number);
        std::vector<std::string> messages;
        for (const std::string& m : c.Messages())
            if (m.rfind(n + " ", 0) == 0)
                messages.push_back(m);
        EXPECT_EQ(messages, (std::vector<std::string>{n + " 1 " + Point(260, 110), n + " 14 1", n + " 18",
                                                          n + " 20 5 20", n + " 20 10 20", n + " 20 15 20",
                                                          n + " 20 20 20", n + " 5 " + Point(260, 110) + " 1",
                                                          n + " 17 1"}));

        // A step near INT_MAX stops at the range, also from the first arrow.
        bar->GetModel().SetStep(INT_MAX);
        bar->GetModel().SetPos(10);
        Click(260, 110);
        EXPECT_EQ(bar->GetModel().GetPos(), 20);
        Click(30, 110);
        EXPECT_EQ(bar->GetModel().GetPos(), 0);
        c.Part(number)->GetModel().m_show = false;
        c.Move(600, 470);
    }
}

TEST_F(ScrollbarInputTest, TrackPressCentresTheBarAndTheDragFollows) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // Track from 44 (20 + 24), 208 long; the bar 16: 192 pixels of play.
        const int number = vertical ? 2 : 1;
        CGUIScrollbarView* bar = Bar(number, vertical);
        bar->GetModel().SetVisible(4);  // range 96, bar 208 / 100 x 4 = 8 -> 16
        c.Frame();
        // Press at 200: rate (200 - 44 - 8) / 192.
        Move(200, 110);
        Down(200, 110);
        const float pressed = (200.0f - 44.0f - 8.0f) / 192.0f;
        EXPECT_FLOAT_EQ(bar->GetModel().GetRate(), pressed);
        EXPECT_EQ(bar->GetModel().GetPos(), static_cast<int>(96 * pressed));
        EXPECT_EQ(bar->GetSubPart(CGUIScrollbarView::kBar)->GetView()->GetState(), 3);
        c.Frame();
        EXPECT_EQ(BarAlong(bar), 44.0f + static_cast<int>(192 * pressed));
        // Dragging 40 pixels back, off the bar and the track's thickness, follows.
        Move(160, 140);
        EXPECT_FLOAT_EQ(bar->GetModel().GetRate(), -40.0f / 192.0f + pressed);
        Move(470, 140);
        EXPECT_EQ(bar->GetModel().GetRate(), 1.0f);
        EXPECT_EQ(bar->GetModel().GetPos(), 96);
        Up(470, 140);
        EXPECT_FALSE(bar->GetSubPart(CGUIScrollbarView::kBar)->GetModel().m_stateLocked);
        // Released: moving no longer drags.
        Move(100, 110);
        EXPECT_EQ(bar->GetModel().GetPos(), 96);
        c.Part(number)->GetModel().m_show = false;
        c.Move(600, 470);
    }
}

// No game window and no main system: the controller's press and the bar's
// drag are read from the host input the test gives, and from nowhere else.
class ScrollbarScriptedInputTest : public testing::Test {
protected:
    void SetUp() override {
        graph::Create();
        surfacefactory::Create();
        partstest::StartSpriteEngine(m_factory, m_graph);
        CGUIPartsView::Register();
        CGUIButtonView::Register();
        CGUIScrollbarView::RegisterBoth();
        m_host.m_width = 640;
        m_host.m_height = 480;
        m_host.m_x = 600;
        m_host.m_y = 470;
        m_stack = std::make_unique<CGUIControllerStack>(&m_messages);
        m_stack->Init(nullptr, &m_factory, &m_engine, &m_graph, &m_sounds);
        m_stack->GetTop();
        m_stack->LatchAll();
        Frame();
    }
    void TearDown() override {
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        chipmunk::Destroy();
    }
    void Frame() { m_stack->Update(widgetinput::CWidgetInputContext::kFrame, false, true); }
    void MoveTo(int x, int y) {
        m_host.m_x = x;
        m_host.m_y = y;
        Frame();
    }

    partstest::CScriptedHostInput m_host;
    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    partsengine::CSurfaceSource m_factory;
    partsengine::CPixelLibrary m_graph;
    CSpriteEngineWrapper m_engine;
    std::unique_ptr<CGUIControllerStack> m_stack;
};

TEST_F(ScrollbarScriptedInputTest, PressAndDragComeFromTheHostInput) {
    CGUIComponent* part = m_stack->Get(1);
    part->GetModel().m_x = 20;
    part->GetModel().m_y = 100;
    auto* bar = dynamic_cast<CGUIScrollbarView*>(part->MakeView(kViewHScrollbar));
    ASSERT_NE(bar, nullptr);
    bar->GetModel().SetVisible(4);  // track from 44, 192 pixels of play for a bar of 16
    Frame();
    MoveTo(200, 110);
    m_host.m_down.insert(platform::window::vk::kLButton);
    Frame();
    const float pressed = (200.0f - 44.0f - 8.0f) / 192.0f;
    EXPECT_FLOAT_EQ(bar->GetModel().GetRate(), pressed);
    MoveTo(160, 140);
    EXPECT_FLOAT_EQ(bar->GetModel().GetRate(), -40.0f / 192.0f + pressed);
    // Released: moving no longer drags.
    m_host.m_down.clear();
    Frame();
    MoveTo(470, 140);
    EXPECT_FLOAT_EQ(bar->GetModel().GetRate(), -40.0f / 192.0f + pressed);
}

TEST_F(ScrollbarInputTest, NoFreeTrackLeavesTheRate) {
    // The track is exactly the bar: a press and a drag keep the rate.
    CGUIScrollbarView* bar = Horizontal(1, 20, 100);
    bar->GetModel().SetSize(64, 24);
    bar->GetModel().SetPos(30);
    c.Frame();
    const float rate = bar->GetModel().GetRate();
    c.Move(50, 110);
    c.Down(50, 110);
    c.Move(70, 110);
    c.Up(70, 110);
    EXPECT_EQ(bar->GetModel().GetRate(), rate);
    EXPECT_EQ(bar->GetModel().GetPos(), 30);
}

TEST_F(ScrollbarInputTest, VisibleSizeOfTheTotalReportsOnce) {
    CGUIScrollbarView* bar = Horizontal(1, 20, 100);
    c.Frame();
    c.Messages();
    bar->GetModel().SetVisible(100);
    c.Frame(3);
    EXPECT_EQ(c.Messages(), (std::vector<std::string>{"1 20 0 0"}));
    // Hidden, a change waits for the first frame it is shown in.
    c.Part(1)->GetModel().m_show = false;
    bar->GetModel().SetVisible(10);
    bar->GetModel().SetPos(5);
    c.Frame(2);
    EXPECT_EQ(c.Messages(), std::vector<std::string>{});
    c.Part(1)->GetModel().m_show = true;
    c.Frame(2);
    EXPECT_EQ(c.Messages(), (std::vector<std::string>{"1 20 5 90"}));
}

}  // namespace
