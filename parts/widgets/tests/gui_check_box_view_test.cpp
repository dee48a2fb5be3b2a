// The check box: pictures, hover over box and label, toggling, the check
// listeners and the image. Input arrives as the inner parts' events.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <functional>

#include "foundation/text/sjis_literal.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/tests/widget_test_support.h"

namespace {

using namespace widgettest;

constexpr int kBox = 0;
constexpr int kLabel = 1;

class CheckBoxViewTest : public testing::Test, public CWidgetFixture {
protected:
    CGUICheckBoxView* CheckBox(int number) {
        return dynamic_cast<CGUICheckBoxView*>(m_list->Get(number)->MakeCheckBoxView());
    }
    static IEventSender* Sender(CGUICheckBoxView* box, int inner) { return box->GetSubPart(inner)->GetSender(); }
    // The cursor over an inner part for a frame, as its input source reports it.
    void Over(CGUICheckBoxView* box, int inner, int hoverTime) {
        box->OnMouseOver(Sender(box, inner), 0, 0, hoverTime);
        box->Update(10, false, true);
    }
    static std::vector<std::uint8_t> Image(CGUIView* view) {
        fileimage::CFileImageMaker writer;
        EXPECT_TRUE(view->Save(writer));
        return writer.GetVector();
    }
};

TEST_F(CheckBoxViewTest, SizeFromBoxAndLabel) {
    CGUICheckBoxView* box = CheckBox(1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetViewKind(), kViewCheckBox);
    EXPECT_EQ(box->GetWidth(1), 16);
    EXPECT_EQ(box->GetHeight(1), 16);
    EXPECT_EQ(Steps(box->GetSubPart(kBox), 1)[1], "grad 0 0 16 16 210 210 210 190 190 190");
    EXPECT_TRUE(Steps(box->GetSubPart(kLabel), 1).empty());
    box->GetModel().SetCaption("abc");
    EXPECT_EQ(box->GetWidth(1), 16 + 10 + 24);
    EXPECT_EQ(Steps(box->GetSubPart(kLabel), 1),
              (std::vector<std::string>{"create0 24 16", "alpha 0 0 24 16 0", "copy 0 0 'abc'"}));
    // A taller label sets the height; the box is centred beside it.
    box->GetModel().SetCaption("a\nb");
    EXPECT_EQ(box->GetHeight(1), 32);
    m_list->Get(1)->GetModel().m_x = 100;
    box->Update(10, false, true);
    EXPECT_EQ(box->GetSubPart(kBox)->GetModel().m_y, 8.0f);
    EXPECT_EQ(box->GetSubPart(kLabel)->GetModel().m_x, 126.0f);
    EXPECT_TRUE(box->GetSubPart(kLabel)->GetModel().m_show);
    // In the button look the widget is the box with the caption on it.
    box->GetModel().SetButtonLook(true);
    EXPECT_EQ(box->GetWidth(1), 16);
    box->Update(10, false, true);
    EXPECT_FALSE(box->GetSubPart(kLabel)->GetModel().m_show);
}

// The box faces: checked marks, and the pressed face in the button look.
TEST_F(CheckBoxViewTest, BoxFaces) {
    CGUICheckBoxView* box = CheckBox(2);
    box->GetModel().SetBoxSize(20, 20);
    auto faces = [&] {
        std::vector<std::size_t> counts;
        for (int state = 1; state <= 3; ++state)
            counts.push_back(Steps(box->GetSubPart(kBox), state).size());
        return counts;
    };
    EXPECT_EQ(faces(), (std::vector<std::size_t>{8, 8, 8}));
    box->SetCheck(true);
    EXPECT_EQ(faces(), (std::vector<std::size_t>{19, 19, 19}));  // face and 11 check lines
    EXPECT_EQ(Steps(box->GetSubPart(kBox), 3)[8], "line 5 11 5 13 0 0 0 255");
    box->GetModel().SetButtonLook(true);
    box->GetModel().SetCaption("ab");
    for (int state = 1; state <= 3; ++state) {
        const auto steps = Steps(box->GetSubPart(kBox), state);
        ASSERT_EQ(steps.size(), 9u);
        EXPECT_EQ(steps[1], "grad 0 0 20 20 200 200 200 180 180 180");  // the pressed face
    }
    // Caption position 4 (the default): left of the middle row; pressed one pixel on.
    EXPECT_EQ(Steps(box->GetSubPart(kBox), 1).back(), "blend 3 2 'ab'");
    EXPECT_EQ(Steps(box->GetSubPart(kBox), 3).back(), "blend 4 3 'ab'");
}

TEST_F(CheckBoxViewTest, LabelClickTogglesAndRightClickDoesNot) {
    CGUIComponent* part = m_list->Get(3);
    part->GetModel().m_x = 10.25f;
    part->GetModel().m_y = 20.5f;
    CGUICheckBoxView* box = CheckBox(3);
    box->GetModel().SetCaption("label");
    Messages();
    Over(box, kLabel, 0);
    EXPECT_EQ(box->GetState(), 1);  // the first hovered frame has hover time 0
    Over(box, kLabel, 10);
    EXPECT_EQ(box->GetState(), 2);
    box->OnKeyPressing(Sender(box, kLabel), 1);
    box->OnKeyUp(Sender(box, kLabel), 1);
    EXPECT_TRUE(box->GetCheckState());
    // Without a cursor the position is (0, 0): relative to (10.25, 20.5) rounded up.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"3 1 0 0", "3 17 1", "3 22 1", "3 5 -11 -21 1"}));
    box->OnKeyUp(Sender(box, kBox), 2);
    EXPECT_TRUE(box->GetCheckState());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"3 17 2", "3 5 -11 -21 2"}));
    // Away from both: a release neither toggles nor clicks.
    box->OnMouseLeave(Sender(box, kLabel), 0, 0);
    box->Update(10, false, true);
    box->OnKeyUp(Sender(box, kLabel), 1);
    EXPECT_TRUE(box->GetCheckState());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"3 3 0 0", "3 17 1"}));
}

TEST_F(CheckBoxViewTest, HoverTimeGrowsFromBoxToLabel) {
    CGUICheckBoxView* box = CheckBox(4);
    box->GetModel().SetCaption("x");
    Over(box, kBox, 30);
    box->OnMouseLeave(Sender(box, kBox), 0, 0);
    Over(box, kLabel, 10);
    Messages();
    Over(box, kLabel, 20);
    // The box's 30 are kept, the label's 20 added; still one hover, no leave.
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"4 6 0 0 50"}));
}

// Observes a check box: each change as text, and optionally sets it back.
class CListener : public CEventObserverBase {
public:
    void OnCheckChanged(IEventSender* sender, bool checked) override {
        m_heard.push_back(std::string(sender == m_box->GetCheckSender() ? "box " : "? ") + (checked ? "1" : "0"));
        if (m_undo) {
            m_undo = false;
            m_box->SetCheck(!checked);
        }
    }
    CGUICheckBoxView* m_box = nullptr;
    bool m_undo = false;
    std::vector<std::string> m_heard;
};

TEST_F(CheckBoxViewTest, ListenersHearFirstAndMayUndo) {
    CGUICheckBoxView* box = CheckBox(5);
    CListener listener;
    listener.m_box = box;
    box->AddCheckListener(&listener);
    box->AddCheckListener(&listener);
    box->SetCheck(false);  // the same value: nothing
    EXPECT_TRUE(listener.m_heard.empty());
    box->SetCheck(true);
    EXPECT_EQ(listener.m_heard, (std::vector<std::string>{"box 1"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"5 22 1"}));
    // A listener that sets the state back: the part hears only that.
    listener.m_undo = true;
    box->SetCheck(false);
    EXPECT_TRUE(box->GetCheckState());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"5 22 1"}));
    box->RemoveCheckListener(&listener);
    box->SetCheck(false);
    EXPECT_EQ(listener.m_heard.size(), 3u);
}

std::vector<std::uint8_t> ExpectedCheckBoxImage() {
    fileimage::CFileImageMaker w;
    w.WriteInt(18);
    w.WriteInt(14);
    w.GetVector().insert(w.GetVector().end(), {1, 1});
    for (int v : {1, 2, 3})
        w.WriteInt(v);
    w.WriteInt(0);
    w.WriteInt(12);
    for (int v : {30, 20, 10})
        w.WriteInt(v);
    w.WriteInt(std::bit_cast<std::int32_t>(0.5f));
    w.WriteInt(std::bit_cast<std::int32_t>(1.0f));
    for (int v : {0, 0, 255})
        w.WriteInt(v);
    w.WriteInt(21);
    w.WriteInt(22);
    w.WriteString("chk");
    w.WriteString("Sound");
    w.WriteInt(6);
    w.GetVector().push_back(1);
    w.WriteInt(3);
    w.WriteInt(-1);
    return w.GetVector();
}

void SetExpectedCheckBox(CGUICheckBoxView& box) {
    CGUICheckBoxModel& m = box.GetModel();
    m.SetBoxSize(18, 14);
    m.SetDraggable(true);
    box.SetCheck(true);
    m.SetColor(1, 2, 3);
    m.SetTextProperty(CCharSpriteProperty(0, 12, 10, 20, 30, 0.5f, 1.0f, 255, 0, 0));
    m.SetCursorSound(21);
    m.SetClickSound(22);
    m.SetCGName("chk");
    m.SetCaption("Sound");
    m.SetCaptionPosition(6);
    m.SetButtonLook(true);
    m.SetCharacterSpacing(3);
    m.SetLineSpacing(-1);
}

TEST_F(CheckBoxViewTest, ImageIsByteExactAndLoadsBack) {
    CGUICheckBoxView* box = CheckBox(6);
    SetExpectedCheckBox(*box);
    const auto expected = ExpectedCheckBoxImage();
    EXPECT_EQ(Image(box), expected);
    CGUICheckBoxView* loaded = CheckBox(7);
    fileimage::CFileImageAnalyser reader(expected);
    ASSERT_TRUE(loaded->Load(reader, false));
    EXPECT_EQ(reader.GetCursor(), reader.GetEnd());
    EXPECT_EQ(Image(loaded), expected);
    EXPECT_TRUE(loaded->GetCheckState());
    EXPECT_EQ(loaded->GetModel().GetStateCGName(true, 3), "chk" + common::SJ("／チェック／ダウン"));
}

TEST_F(CheckBoxViewTest, ImageCutAtEveryLengthFailsAndTheBoxStillWorks) {
    const auto image = ExpectedCheckBoxImage();
    for (std::size_t length = 0; length < image.size(); ++length) {
        SCOPED_TRACE(length);
        CGUICheckBoxView* box = CheckBox(10);
        const std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        fileimage::CFileImageAnalyser reader(cut.data(), cut.size());
        EXPECT_FALSE(box->Load(reader, false));
        box->GetModel().SetButtonLook(false);
        box->GetModel().SetCaption("");
        box->GetModel().SetBoxSize(31, 17);
        EXPECT_EQ(box->GetWidth(1), 31);
        m_list->Remove(10);
    }
}

TEST_F(CheckBoxViewTest, BadSizesAndCaptions) {
    CGUICheckBoxView* box = CheckBox(8);
    for (auto [w, h] : std::vector<std::pair<int, int>>{{-1, -1}, {0, 0}, {INT_MIN, INT_MIN}, {100000, 100000},
                                                        {INT_MAX, INT_MAX}}) {
        box->GetModel().SetBoxSize(w, h);
        box->GetModel().SetCaption("a\x82");
        box->GetModel().SetCharacterSpacing(INT_MAX);
        box->SetCheck(!box->GetCheckState());
        box->Update(10, false, true);
        box->GetModel().SetCaption("");
    }
    EXPECT_EQ(box->GetWidth(1), INT_MAX);
}

}  // namespace

// The frame step leaves idle widgets alone; whatever their update would act
// on brings them back: a model change, a move, the cursor, the focus.
class IdleWidgetTest : public CheckBoxViewTest {
protected:
    void Frame(bool conditionSwitch = true) {
        std::int32_t depth = 1;
        m_list->UpdateParts(10, false, conditionSwitch, depth);
    }
    void CheckHoveredBoxFollowsWhatItsUpdateReads(bool linkedParent);
};

TEST_F(IdleWidgetTest, IdleWidgetsWakeForWhatTheirUpdateReads) {
    auto* button = dynamic_cast<CGUIButtonView*>(m_list->Get(1)->MakeButtonView());
    CGUICheckBoxView* box = CheckBox(2);
    box->GetModel().SetCaption("ab");
    EXPECT_FALSE(button->IsSettled());  // no update yet
    Frame();
    Frame();
    EXPECT_TRUE(button->IsSettled());
    EXPECT_TRUE(box->IsSettled());
    Messages(true);

    // A model change: the button updates once (its inner part takes the new
    // drag flag) and is idle again.
    button->GetModel().SetDraggable(true);
    EXPECT_FALSE(button->IsSettled());
    Frame();
    auto* inner = dynamic_cast<CGUIPartsView*>(button->GetSubPart(0)->GetView());
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->GetModel().IsDraggable());
    EXPECT_TRUE(button->IsSettled());

    // The box's sounds are stored without a rebuild and handed on by the
    // next frame.
    box->GetModel().SetCursorSound(7);
    Frame();
    auto* boxInner = dynamic_cast<CGUIPartsView*>(box->GetSubPart(kBox)->GetView());
    ASSERT_NE(boxInner, nullptr);
    EXPECT_EQ(boxInner->GetModel().GetSound(2), 7);
    EXPECT_TRUE(box->IsSettled());

    // The part moved: the inner parts follow on the next frame.
    m_list->Get(2)->GetModel().m_x = 40;
    m_list->Get(2)->GetModel().m_changed = true;
    Frame();
    EXPECT_EQ(box->GetSubPart(kBox)->GetModel().m_x, 40.0f);
    EXPECT_EQ(box->GetSubPart(kLabel)->GetModel().m_x, 66.0f);

    // Under the cursor every frame reports the hover; after the leave one
    // frame reports it and the box is idle again.
    box->OnMouseOver(Sender(box, kBox), 0, 0, 5);
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_FALSE(box->IsSettled());
    }
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 1 0 0", "2 6 0 0 5", "2 6 0 0 5", "2 6 0 0 5"}));
    // While the cursor stays, its input source's report moves only the time:
    // it wakes no other part (the step looks at this one tree as it is).
    const std::uint64_t changes = GetChangeCount();
    box->OnMouseOver(Sender(box, kBox), 0, 0, 38);
    EXPECT_EQ(GetChangeCount(), changes);
    Frame();
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 6 0 0 38"}));
    // A frame whose depths start elsewhere (a layer below took more) gives
    // them again, and the hover is still reported once.
    std::int32_t depth = 50;
    m_list->UpdateParts(10, false, true, depth);
    EXPECT_GT(depth, 50);
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 6 0 0 38"}));
    Frame();
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 6 0 0 38"}));
    box->OnMouseLeave(Sender(box, kBox), 0, 0);
    Frame();
    Frame();
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 3 0 0"}));
    EXPECT_TRUE(box->IsSettled());

    // A focus taken by a script is reported by the next frame.
    box->SetFocus();
    Frame();
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 18"}));  // focus in
    Frame();
    EXPECT_TRUE(box->IsSettled());
    EXPECT_TRUE(Messages(true).empty());
}

// A hovered widget is updated every frame to report its hover, and an
// update that would hand its inner parts what they hold already may leave
// them alone; whatever changes on the part or above it still reaches them
// (also when written without the changed mark, as placing code does).
TEST_F(IdleWidgetTest, HoveredWidgetsFollowEveryChangeOfTheirPart) {
    CGUIComponent* parent = m_list->Get(9);
    CGUIComponent* part = m_list->Get(2);
    ASSERT_TRUE(part->SetParent(9));
    CGUICheckBoxView* box = CheckBox(2);
    box->GetModel().SetCaption("ab");
    box->OnMouseOver(Sender(box, kBox), 0, 0, 5);
    struct SInner {
        float x, y;
        bool shown;
        std::int32_t alpha, add, multiply, filter;
        bool operator==(const SInner&) const = default;
    };
    auto inner = [&](int index) {
        const CGUIModel& m = box->GetSubPart(index)->GetModel();
        return SInner{m.m_x, m.m_y, m.m_show, m.m_alpha, m.m_addColor[1], m.m_multiplyColor[2], m.m_drawFilter};
    };
    const struct {
        const char* what;
        std::function<void()> change;
        SInner box, label;
    } cases[] = {
        {"nothing", [] {}, {0, 0, true, 255, 0, 255, 0}, {26, 0, true, 255, 0, 255, 0}},
        {"moved unmarked", [&] { part->GetModel().m_x = 40; }, {40, 0, true, 255, 0, 255, 0},
         {66, 0, true, 255, 0, 255, 0}},
        {"parent moved", [&] { parent->GetModel().m_y = 30; }, {40, 30, true, 255, 0, 255, 0},
         {66, 30, true, 255, 0, 255, 0}},
        {"alpha", [&] { part->SetAlpha(100); }, {40, 30, true, 100, 0, 255, 0}, {66, 30, true, 100, 0, 255, 0}},
        {"parent's colours", [&] { parent->GetModel().SetAddColor(0, 20, 0), parent->GetModel().SetMultiplyColor(255, 255, 51); },
         {40, 30, true, 100, 20, 51, 0}, {66, 30, true, 100, 20, 51, 0}},
        {"draw filter", [&] { part->GetModel().m_drawFilter = 2; }, {40, 30, true, 100, 20, 51, 2},
         {66, 30, true, 100, 20, 51, 2}},
        {"parent hidden", [&] { parent->GetModel().m_show = false; }, {40, 30, false, 100, 20, 51, 2},
         {66, 30, false, 100, 20, 51, 2}},
        {"parent shown", [&] { parent->GetModel().m_show = true; }, {40, 30, true, 100, 20, 51, 2},
         {66, 30, true, 100, 20, 51, 2}},
        {"caption dropped", [&] { box->GetModel().SetCaption(""); }, {40, 30, true, 100, 20, 51, 2},
         {66, 30, false, 100, 20, 51, 2}},
    };
    Frame();
    Messages(true);
    for (const auto& c : cases) {
        c.change();
        Frame();
        EXPECT_EQ(inner(kBox), c.box) << c.what;
        EXPECT_EQ(inner(kLabel), c.label) << c.what;
        // Shown or not, the hover is reported every frame.
        EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 6 0 0 5"})) << c.what;
        EXPECT_FALSE(box->IsSettled()) << c.what;
    }

    // The focus taken and then lost while hovered: each reported once, by
    // the next frame, after the hover.
    box->SetFocus();
    Frame();
    Frame();
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 6 0 0 5", "2 18", "2 6 0 0 5"}));
    CPartsController* source = box->GetSubPart(kBox)->GetView()->GetPartsController();
    ASSERT_NE(source, nullptr);
    source->GetSubject().NotifyFocusOut();
    source->SetFocused(false);
    Frame();
    Frame();
    EXPECT_EQ(Messages(true), (std::vector<std::string>{"2 6 0 0 5", "2 19", "2 6 0 0 5"}));
}

// A hovered box whose update finds nothing changed since the last one
// leaves its inner parts alone; whatever that update reads still reaches
// them on the next frame, marked or not: the part, its parent and the
// parent's parent, the chain itself, the condition switch, a fade running
// with time and a linked scroll bar. The box had idle frames before each
// change and has some after it. Under a parent with a scroll link the tree
// is never settled and the box is updated every frame; without the link
// its idle frames only send the report, from the step.
void IdleWidgetTest::CheckHoveredBoxFollowsWhatItsUpdateReads(bool linkedParent) {
    // (A scroll bar reports every frame: with one, no frame finds every
    // tree settled.)
    CGUIScrollbarView* bar = nullptr;
    if (linkedParent) {
        CGUIScrollbarView::RegisterBoth();
        bar = GetHScrollbarView(m_list->Get(20));
        ASSERT_NE(bar, nullptr);
        bar->GetModel().SetVisible(20);
    }
    CGUIComponent* grand = m_list->Get(8);
    CGUIComponent* parent = m_list->Get(9);
    CGUIComponent* part = m_list->Get(2);
    m_list->Get(10)->GetModel().m_x = 1000;
    ASSERT_TRUE(parent->SetParent(8));
    ASSERT_TRUE(part->SetParent(9));
    if (linkedParent)
        parent->SetHScrollLink(20);
    CGUICheckBoxView* box = CheckBox(2);
    box->GetModel().SetCaption("ab");
    box->OnMouseOver(Sender(box, kBox), 0, 0, 5);
    bool conditionSwitch = true;
    // What the part's own getters give, on each inner part.
    auto check = [&](const std::string& what) {
        const bool shown = part->IsTotalShown(conditionSwitch);
        auto clamped = [](std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 255); };
        const std::int32_t add[3] = {part->GetTotalAddR(), part->GetTotalAddG(), part->GetTotalAddB()};
        const std::int32_t multiply[3] = {part->GetTotalMultiplyR(), part->GetTotalMultiplyG(),
                                          part->GetTotalMultiplyB()};
        const CGUIModel& own = part->GetModel();
        for (int index : {kBox, kLabel}) {
            const CGUIModel& got = box->GetSubPart(index)->GetModel();
            ASSERT_EQ(got.m_show, shown) << what;
            if (!shown)
                continue;
            EXPECT_EQ(got.m_x, static_cast<float>(box->GetLeft(1) + (index == kLabel ? 26 : 0))) << what;
            EXPECT_EQ(got.m_y, static_cast<float>(box->GetTop(1))) << what;
            EXPECT_EQ(got.m_alpha, clamped(part->GetTotalAlpha())) << what;
            EXPECT_EQ(got.m_alphaClipper, part->GetTotalAlphaClipper()) << what;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(got.m_addColor[c], clamped(add[c])) << what;
                EXPECT_EQ(got.m_multiplyColor[c], clamped(multiply[c])) << what;
            }
            EXPECT_EQ(got.m_conditionalShow, own.m_conditionalShow) << what;
            EXPECT_EQ(got.m_drawFilter, own.m_drawFilter) << what;
            EXPECT_EQ(got.m_smoothing, own.m_smoothing) << what;
            EXPECT_EQ(got.m_textureFlag, own.m_textureFlag) << what;
            EXPECT_EQ(got.m_speedFactor, own.m_speedFactor) << what;
        }
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"moved", [&] { part->GetModel().m_x = 40; }},
        {"shaken", [&] { part->GetModel().m_shakeY = -3; }},
        {"parent moved", [&] { parent->GetModel().m_y = 30.5f; }},
        {"parent's parent moved", [&] { grand->GetModel().m_x = -7.25f; }},
        {"origin mode", [&] { part->GetModel().m_originMode = 5; }},
        {"alpha", [&] { part->GetModel().m_alpha = 100; }},
        {"parent's fade", [&] { parent->GetModel().m_fadeFactor = 0.5f; }},
        {"parent's parent's add colour", [&] { grand->GetModel().m_addColor[1] = 20; }},
        {"parent's multiply colour", [&] { parent->GetModel().m_multiplyColor[2] = 51; }},
        {"own colour out of range", [&] { part->GetModel().m_multiplyColor[0] = -100; }},
        {"draw filter", [&] { part->GetModel().m_drawFilter = 2; }},
        {"smoothing", [&] { part->GetModel().m_smoothing = 0; }},
        {"texture flag", [&] { part->GetModel().m_textureFlag = true; }},
        {"speed factor", [&] { part->GetModel().m_speedFactor = 5; }},
        {"clipper above", [&] { grand->GetModel().m_alphaClipper = 30; }},
        {"clipper gone", [&] { grand->GetModel().m_alphaClipper = 0; }},
        {"hidden", [&] { part->GetModel().m_show = false; }},
        {"shown again", [&] { part->GetModel().m_show = true; }},
        {"parent hidden", [&] { parent->GetModel().m_show = false; }},
        {"parent shown again", [&] { parent->GetModel().m_show = true; }},
        {"conditional", [&] { part->GetModel().m_conditionalShow = true; }},
        {"switch off", [&] { conditionSwitch = false; }},
        {"switch on", [&] { conditionSwitch = true; }},
        {"parent conditional, switch off",
         [&] {
             part->GetModel().m_conditionalShow = false, parent->GetModel().m_conditionalShow = true,
             conditionSwitch = false;
         }},
        {"switch on again", [&] { conditionSwitch = true; }},
        {"scroll bar moved", [&] {
             if (bar)
                 bar->GetModel().SetPos(20);
         }},
        {"parent fading with the box's hover", [&] { parent->SetFadeLink(2); }},
        {"fade link dropped", [&] { parent->SetFadeLink(0); }},
        {"parent's parent under another part", [&] { grand->GetModel().m_parent = 10; }},
        {"parent number changed", [&] { part->GetModel().m_parent = 8; }},
        {"parent number back", [&] { part->GetModel().m_parent = 9; }},
        {"parent's parent removed", [&] { m_list->Remove(8); }},
    };
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    Messages(true);
    for (const auto& c : cases) {
        c.change();
        for (int frame = 0; frame < 4; ++frame) {
            Frame(conditionSwitch);
            check(std::string(c.what) + ", frame " + std::to_string(frame));
        }
        // Shown or not, the hover is reported every frame, once (the bar
        // reports its scroll).
        std::vector<std::string> boxMessages = Messages(true);
        std::erase_if(boxMessages, [](const std::string& m) { return m.starts_with("20 "); });
        EXPECT_EQ(boxMessages, std::vector<std::string>(4, "2 6 0 0 5")) << c.what;
    }
}

TEST_F(IdleWidgetTest, HoveredBoxLeftAloneStillFollowsWhatItsUpdateReads) {
    CheckHoveredBoxFollowsWhatItsUpdateReads(true);
}

TEST_F(IdleWidgetTest, HoveredBoxReportingFromTheStepStillFollowsWhatItsUpdateReads) {
    CheckHoveredBoxFollowsWhatItsUpdateReads(false);
}
