// The push button: its pictures, caption placement, input relay and image.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <functional>
#include <limits>

#include "foundation/text/sjis_literal.h"

#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_caption.h"
#include "parts/widgets/gui_plain_cg.h"
#include "parts/widgets/tests/widget_test_support.h"

namespace {

using namespace widgettest;

class ButtonViewTest : public testing::Test, public CWidgetFixture {
protected:
    CGUIButtonView* Button(int number) {
        return dynamic_cast<CGUIButtonView*>(m_list->Get(number)->MakeButtonView());
    }
    static std::vector<std::uint8_t> Image(CGUIButtonView* view) {
        fileimage::CFileImageMaker writer;
        EXPECT_TRUE(view->Save(writer));
        return writer.GetVector();
    }
};

TEST_F(ButtonViewTest, NewButtonIsAGreyDefaultFace) {
    CGUIButtonView* button = Button(1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetViewKind(), kViewButton);
    EXPECT_EQ(button->GetWidth(1), 200);
    EXPECT_EQ(button->GetHeight(3), 30);
    const auto steps = Steps(button->GetSubPart(0), 1);
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0], "create1 200 30");
    EXPECT_EQ(steps[1], "grad 0 0 200 30 210 210 210 190 190 190");
    // An empty caption measures 0 x one cell (16): centred at (100, 7).
    EXPECT_EQ(steps[8], "blend 100 7 ''");
}

// What the caption and its settings do to the faces.
struct CaptionCase {
    const char* name;
    std::function<void(CGUIButtonModel&)> set;
    const char* state1;  // the caption step of state 1
    const char* state3;  // and of state 3
};

TEST_F(ButtonViewTest, CaptionSteps) {
    const std::vector<CaptionCase> cases = {
        // 3 characters of 8: 24 x 16 in 200 x 30.
        {"centred", [](CGUIButtonModel& m) { m.SetCaption("abc"); }, "blend 88 7 'abc'", "blend 89 8 'abc'"},
        {"position 0", [](CGUIButtonModel& m) { m.SetCaption("abc"), m.SetCaptionPosition(0); },
         "blend 0 0 'abc'", "blend 1 1 'abc'"},
        {"position 10", [](CGUIButtonModel& m) { m.SetCaption("abc"), m.SetCaptionPosition(10); },
         "blend 0 0 'abc'", "blend 1 1 'abc'"},
        // Two lines with line spacing 4: two cells high (32), so FH = -8.
        {"two lines", [](CGUIButtonModel& m) { m.SetCaption("ab\ncdef"), m.SetLineSpacing(4); },
         "blend 84 -1 'ab\ncdef'", "blend 85 0 'ab\ncdef'"},
        // Character spacing 2 after each of 3 characters, minus one: 28 wide.
        {"spacing", [](CGUIButtonModel& m) { m.SetCaption("abc"), m.SetCharacterSpacing(2); },
         "blend 86 7 'abc'", "blend 87 8 'abc'"},
        // Disabled: the same disabled face in all three states, no shift.
        {"disabled", [](CGUIButtonModel& m) { m.SetCaption("abc"), m.SetEnabled(false); }, "blend 88 7 'abc'",
         "blend 88 7 'abc'"},
    };
    int number = 1;
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGUIButtonView* button = Button(number++);
        c.set(button->GetModel());
        EXPECT_EQ(Steps(button->GetSubPart(0), 1).back(), c.state1);
        EXPECT_EQ(Steps(button->GetSubPart(0), 3).back(), c.state3);
    }
}

TEST_F(ButtonViewTest, NinePlacesOfTheCaption) {
    // A 100 x 50 picture and a 20 x 10 text: FW = 74, FH = 34.
    const int expected[10][2] = {{0, 0},   {3, 3},   {40, 3},  {77, 3},  {3, 20},
                                 {40, 20}, {77, 20}, {3, 37},  {40, 37}, {77, 37}};
    for (int position = 0; position <= 10; ++position) {
        int x = -1, y = -1;
        PlaceCaption(position, 100, 50, 20, 10, x, y);
        const int* want = expected[position == 10 ? 0 : position];
        EXPECT_EQ(x, want[0]) << position;
        EXPECT_EQ(y, want[1]) << position;
    }
    // Odd free space halves toward zero, also when negative.
    int x = 0, y = 0;
    PlaceCaption(5, 10, 10, 9, 9, x, y);  // FW = FH = -5
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

// A lead byte that ends the caption is one character on its own; the byte
// after it is never read.
TEST_F(ButtonViewTest, CaptionEndingInALeadByte) {
    std::vector<std::string> measured;
    const auto widths = [&](const std::string& c) {
        measured.push_back(c);
        return 8 * static_cast<int>(c.size());
    };
    CCharSpriteProperty style;
    int width = 0, height = 0;
    const std::string caption = std::string("a\x82\xA0") + "\x82";
    MeasureCaption(style, caption.substr(0, 4), 0, 0, width, height, widths);
    EXPECT_EQ(measured, (std::vector<std::string>{"a", "\x82\xA0", "\x82"}));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
}

TEST_F(ButtonViewTest, DisabledButtonKeepsEverythingButClicks) {
    CGUIComponent* part = m_list->Get(4);
    CGUIButtonView* button = Button(4);
    button->GetModel().SetEnabled(false);
    for (int state = 1; state <= 3; ++state) {
        const auto steps = Steps(button->GetSubPart(0), state);
        ASSERT_EQ(steps.size(), 16u) << state;  // create, 14 disabled face steps, caption
        EXPECT_EQ(steps[1], "grad 0 0 200 30 240 240 240 230 230 230");
    }
    IEventSender* inner = button->GetSubPart(0)->GetSender();
    button->OnMouseEnter(inner, 5, 6);
    button->OnClick(inner, 5, 6, 1);
    button->OnKeyDown(inner, 13);
    button->OnKeyUp(inner, 13);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"4 1 5 6", "4 14 13", "4 17 13"}));
    button->GetModel().SetEnabled(true);
    button->OnClick(inner, 5, 6, 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"4 5 5 6 1"}));
    (void)part;
}

TEST_F(ButtonViewTest, HoverStateAndDragFollow) {
    CGUIComponent* part = m_list->Get(2);
    CGUIButtonView* button = Button(2);
    CGUIComponent* inner = button->GetSubPart(0);
    EXPECT_EQ(button->GetState(), 1);
    button->OnMouseOver(inner->GetSender(), 1, 1, 0);
    EXPECT_EQ(button->GetState(), 2);
    button->OnMouseLeave(inner->GetSender(), 1, 1);
    EXPECT_EQ(button->GetState(), 1);
    // The controller moved the inner part: the widget part follows.
    inner->GetModel().m_x = 40.5f;
    inner->GetModel().m_y = 7.0f;
    part->GetModel().m_changed = false;
    button->OnDrag(inner->GetSender(), 0, 0, 10, 10);
    EXPECT_EQ(part->GetModel().m_x, 40.5f);
    EXPECT_EQ(part->GetModel().m_y, 7.0f);
    EXPECT_TRUE(part->GetModel().m_changed);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"2 3 1 1", "2 8 0 0 10 10"}));
}

TEST_F(ButtonViewTest, LookSlotsDrawOverThePlainFacesAndAreNotSaved) {
    CGUIButtonView* button = Button(3);
    CGUIPlainCG arrow(CGUIPlainCG::BuildDownArrowPressed, 10, 20, 30);
    button->GetModel().SetSize(20, 20);
    button->GetModel().SetLook(CGUIButtonModel::kLookPressed, &arrow);
    EXPECT_FALSE(arrow.NeedsRebuild());
    const auto pressed = Steps(button->GetSubPart(0), 3);
    ASSERT_EQ(pressed.size(), 17u);  // create, face, 8 arrow lines, caption
    EXPECT_EQ(pressed[1], "grad 0 0 20 20 10 20 30 -10 0 10");
    EXPECT_EQ(Steps(button->GetSubPart(0), 1)[1], "grad 0 0 20 20 210 210 210 190 190 190");
    // The image has no slots; a button loaded from it starts with none.
    const auto image = Image(button);
    CGUIButtonView* other = Button(4);
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(other->Load(reader, false));
    EXPECT_EQ(other->GetModel().GetLook(CGUIButtonModel::kLookPressed), nullptr);
    EXPECT_EQ(Image(other), image);
    button->GetModel().SetLook(CGUIButtonModel::kLookPressed, nullptr);
}

TEST_F(ButtonViewTest, OneRebuildAcrossBeginAndEndUpdate) {
    CGUIButtonView* button = Button(5);
    const int before = button->GetRefreshCount();
    button->BeginUpdate();
    button->GetModel().SetSize(50, 20);
    button->GetModel().SetCaption("x");
    button->GetModel().SetColor(1, 2, 3);
    EXPECT_EQ(button->GetRefreshCount(), before);
    button->EndUpdate();
    EXPECT_EQ(button->GetRefreshCount(), before + 1);
    EXPECT_EQ(button->GetWidth(1), 50);
    button->GetModel().SetColor(1, 2, 3);  // equal: no rebuild
    EXPECT_EQ(button->GetRefreshCount(), before + 1);
}

// The image as the layout gives it, built here byte by byte.
std::vector<std::uint8_t> ExpectedButtonImage() {
    fileimage::CFileImageMaker w;
    w.WriteInt(64);
    w.WriteInt(24);
    w.GetVector().insert(w.GetVector().end(), {1, 0, 1});
    for (int v : {-5, 300, 7})  // widget colour as set
        w.WriteInt(v);
    w.WriteInt(2);   // font type
    w.WriteInt(20);  // size
    for (int v : {30, 20, 10})  // text colour b, g, r
        w.WriteInt(v);
    const float bold = 1.5f, edge = 2.0f;
    w.WriteInt(std::bit_cast<std::int32_t>(bold));
    w.WriteInt(std::bit_cast<std::int32_t>(edge));
    for (int v : {3, 2, 1})
        w.WriteInt(v);
    w.WriteInt(11);  // cursor sound
    w.WriteInt(12);  // click sound
    w.WriteString("btn");
    w.WriteString("OK\ngo");
    w.WriteInt(9);
    w.WriteInt(-2);
    w.WriteInt(4);
    return w.GetVector();
}

void SetExpectedButton(CGUIButtonModel& m) {
    m.SetSize(64, 24);
    m.SetDraggable(true);
    m.SetEnabled(false);
    m.SetExactHit(true);
    m.SetColor(-5, 300, 7);
    m.SetTextProperty(CCharSpriteProperty(2, 20, 10, 20, 30, 1.5f, 2.0f, 1, 2, 3));
    m.SetCursorSound(11);
    m.SetClickSound(12);
    m.SetCGName("btn");
    m.SetCaption("OK\ngo");
    m.SetCaptionPosition(9);
    m.SetCharacterSpacing(-2);
    m.SetLineSpacing(4);
}

TEST_F(ButtonViewTest, ImageIsByteExactAndLoadsBack) {
    CGUIButtonView* button = Button(6);
    SetExpectedButton(button->GetModel());
    const auto expected = ExpectedButtonImage();
    EXPECT_EQ(Image(button), expected);
    CGUIButtonView* loaded = Button(7);
    fileimage::CFileImageAnalyser reader(expected);
    ASSERT_TRUE(loaded->Load(reader, false));
    EXPECT_EQ(reader.GetCursor(), reader.GetEnd());
    EXPECT_EQ(Image(loaded), expected);
    EXPECT_EQ(loaded->GetModel().GetTextProperty().m_color, (CColor{10, 20, 30, 255}));
    EXPECT_EQ(loaded->GetModel().GetDisabledCGName(), "btn" + common::SJ("／無効"));
    // Colours beyond 0..255 in the style are clamped when read.
    auto bright = expected;
    bright[31] = 0x2C, bright[32] = 0x01;  // text blue 300
    fileimage::CFileImageAnalyser brightReader(bright);
    ASSERT_TRUE(loaded->Load(brightReader, false));
    EXPECT_EQ(loaded->GetModel().GetTextProperty().m_color.b, 255);
}

TEST_F(ButtonViewTest, ImageCutAtEveryLengthFailsAndTheButtonStillWorks) {
    const auto image = ExpectedButtonImage();
    for (std::size_t length = 0; length < image.size(); ++length) {
        SCOPED_TRACE(length);
        CGUIButtonView* button = Button(10);
        // A copy of exactly `length` bytes: a read past it would be caught.
        const std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        fileimage::CFileImageAnalyser reader(cut.data(), cut.size());
        EXPECT_FALSE(button->Load(reader, false));
        const int before = button->GetRefreshCount();
        button->GetModel().SetSize(77, 33);
        EXPECT_EQ(button->GetRefreshCount(), before + 1);
        EXPECT_EQ(button->GetWidth(1), 77);
        m_list->Remove(10);
    }
}

// Found by the widget_image harness: a caption style whose bold weight is
// far beyond the int range (and a font size at the top of it) measures a
// cell without undefined conversions.
TEST_F(ButtonViewTest, StyleValuesBeyondTheIntRange) {
    CGUIButtonView* button = Button(9);
    for (float weight : {1.89082e28f, -1.0e30f, std::numeric_limits<float>::quiet_NaN()})
        for (int size : {16, INT_MAX, INT_MIN}) {
            const CCharSpriteProperty style(0, size, 0, 0, 0, weight, weight, 0, 0, 0);
            button->GetModel().SetTextProperty(style);
            (void)style.GetCellSize();
        }
    EXPECT_EQ(CCharSpriteProperty(0, 15, 0, 0, 0, 2.5f, 1.0f, 0, 0, 0).GetCellSize(), 16 + 2 * 3);
    EXPECT_EQ(CCharSpriteProperty(0, 16, 0, 0, 0, 1.0e30f, 0.0f, 0, 0, 0).GetCellSize(), 16 + 2 * 16);
}

TEST_F(ButtonViewTest, BadSizesDrawNothingNewAndDoNotCrash) {
    CGUIButtonView* button = Button(8);
    button->GetModel().SetCaption("a\x82");
    const auto before = Steps(button->GetSubPart(0), 1);
    for (auto [w, h] : std::vector<std::pair<int, int>>{{-1, 5}, {0, 0}, {INT_MIN, INT_MIN}}) {
        button->GetModel().SetSize(w, h);
        EXPECT_EQ(Steps(button->GetSubPart(0), 1), before) << w;
        EXPECT_EQ(button->GetWidth(1), w);
    }
    button->GetModel().SetSize(100000, 100000);
    const auto huge = Steps(button->GetSubPart(0), 1);
    ASSERT_EQ(huge.size(), 2u);  // the surface step and the caption: no face for a picture that cannot be
    EXPECT_EQ(huge[0], "create1 100000 100000");
    button->GetModel().SetCharacterSpacing(INT_MAX);
    button->GetModel().SetLineSpacing(INT_MIN);
    m_list->Get(8)->Update(16, false, true);
}

}  // namespace
