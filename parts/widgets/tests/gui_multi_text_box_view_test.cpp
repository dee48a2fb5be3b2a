// The multi-line text box on the real input path (text_box_context.h): the
// editing keys, Up and Down, clicks, the wheel and the two scroll bars, the
// clipboard forms, focus by polling, what the script hears; its save image;
// bad inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "foundation/system/clipboard.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "graphics/tests/cg_test_support.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/tests/gui_fixture.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/sjis_chars.h"
#include "parts/widgets/tests/text_box_context.h"

namespace {

using namespace textboxtest;
using common::SJ;

// The box sits below the context's one-line box; cells are 16 pixels high,
// half-width characters kHalf (8) wide.
constexpr int kLeft = 100;
constexpr int kTop = 120;
constexpr int kCell = 16;

class MultiTextBoxTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(c.Ready());
        CGUIScrollbarView::RegisterBoth();
        CGUIMultiTextBoxView::Register();
        m_box = MakeBox(2, kLeft, kTop);
        ASSERT_NE(m_box, nullptr);
        c.Frame();
        c.Messages();
    }
    CGUIMultiTextBoxView* MakeBox(int number, int x, int y) {
        CGUIComponent* part = c.m_stack->Get(number);
        part->GetModel().m_x = static_cast<float>(x);
        part->GetModel().m_y = static_cast<float>(y);
        part->GetModel().m_z = number;
        CGUIMultiTextBoxView* box = GetMultiTextBoxView(part);
        if (box)
            box->GetModel().SetSize(256, 128);
        return box;
    }
    int VPos() { return m_box->GetVScrollbar()->GetModel().GetPos(); }
    int HPos() { return m_box->GetHScrollbar()->GetModel().GetPos(); }
    CGUIComponent* Caret() { return m_box->GetSubPart(CGUIMultiTextBoxView::kCaret); }
    std::string Text() { return m_box->GetModel().GetText(); }
    void Click(int x, int y) {
        c.m_window.MoveMouse(x, y);
        c.Frame();
        c.m_window.ButtonDown(0, x, y);
        c.Frame();
        c.m_window.ButtonUp(0, x, y);
        c.Frame();
    }
    // A click at text pixel x of line `line` (unscrolled).
    void ClickText(int x, int line) { Click(kLeft + 3 + x, kTop + 3 + line * kCell + kCell / 2); }
    // The counts last until cleared, as a game clears them after its frame.
    void Wheel(int notches) {
        c.m_window.Wheel(notches);
        c.Frame();
        c.m_window.Window().GetMouseWheel().Clear();
    }
    // Script text, focus by a click at its start, the caret moved right.
    void Start(const std::string& text, int caret) {
        m_box->GetModel().SetMaxLength(2000);
        m_box->GetModel().SetText(text);
        m_box->GetVScrollbar()->GetModel().SetPos(0);
        m_box->GetHScrollbar()->GetModel().SetPos(0);
        c.Frame();
        ClickText(1, 0);
        for (int i = 0; i < caret; ++i)
            c.Key(vk::kRight);
        c.Messages();
    }
    void Shift(int key, int times) {
        c.m_window.KeyDown(vk::kShift);
        c.Frame();
        for (int i = 0; i < times; ++i)
            c.Key(key);
        c.m_window.KeyUp(vk::kShift);
        c.Frame();
    }
    static std::string Lines(int count, int width = 3) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += (i ? "\n" : "") + std::string(static_cast<std::size_t>(width), static_cast<char>('a' + i % 26));
        return out;
    }

    CTextBoxContext c;
    CGUIMultiTextBoxView* m_box = nullptr;
};

struct MultiLineEditCase {
    const char* name;
    const char* start;  // UTF-8
    int caret;
    std::function<void(MultiTextBoxTest&, CTextBoxContext&)> act;
    const char* text;  // UTF-8
    int caretAfter;
};

TEST_F(MultiTextBoxTest, EditingKeysClipboardAndCaretMoves) {
    using T = MultiTextBoxTest;
    using X = CTextBoxContext;
    const std::vector<MultiLineEditCase> cases = {
        {"typing goes in at the caret", "ab\ncd", 4, [](T&, X& x) { x.Type("日本"); }, "ab\nc日本d", 6},
        {"Enter inserts a line feed", "abcd", 2, [](T&, X& x) { x.Key(vk::kReturn); }, "ab\ncd", 3},
        {"Enter in a full box inserts nothing", "abc", 3,
         [](T& t, X& x) {
             t.m_box->GetModel().SetMaxLength(3);
             x.Key(vk::kReturn);
         },
         "abc", 3},
        {"Enter replaces a selection by a line feed", "abcd", 4,
         [](T& t, X& x) {
             t.Shift(vk::kLeft, 2);
             x.Key(vk::kReturn);
         },
         "ab\n", 3},
        {"pasting a, CR, LF, b gives a, LF, b", "", 0,
         [](T&, X& x) {
             win32only::CClipboard().SetText("a\r\nb");
             x.KeyWith(vk::kControl, 'V');
         },
         "a\nb", 3},
        {"a pasted tab becomes a space, other control bytes go", "", 0,
         [](T&, X& x) {
             win32only::CClipboard().SetText(std::string("x\ty\x01\rz\x7F", 7));
             x.KeyWith(vk::kControl, 'V');
         },
         "x yz", 4},
        {"cut and paste of two lines comes back whole", "ab\ncd", 5,
         [](T&, X& x) {
             x.KeyWith(vk::kControl, 'A');
             x.KeyWith(vk::kControl, 'X');
             x.KeyWith(vk::kControl, 'V');
         },
         "ab\ncd", 5},
        {"Backspace joins two lines", "ab\ncd", 3, [](T&, X& x) { x.Key(vk::kBack); }, "abcd", 2},
        {"Backspace at the start deletes nothing", "ab\ncd", 0, [](T&, X& x) { x.Key(vk::kBack); }, "ab\ncd",
         0},
        {"Delete at the end deletes nothing", "ab", 2, [](T&, X& x) { x.Key(vk::kDelete); }, "ab", 2},
        {"Down onto a shorter line lands at its end", "abcdef\nxy", 4, [](T&, X& x) { x.Key(vk::kDown); },
         "abcdef\nxy", 9},
        {"Up from byte column 3 onto double-byte characters lands at byte 4", "日本語\nabcd", 7,
         [](T&, X& x) { x.Key(vk::kUp); }, "日本語\nabcd", 2},
        {"Shift+Down selects to the next line", "abc\ndef", 1,
         [](T& t, X& x) {
             t.Shift(vk::kDown, 1);
             x.Key(vk::kBack);
         },
         "aef", 1},
        {"Up clears a selection without Shift", "abc\ndef", 6,
         [](T& t, X& x) {
             t.Shift(vk::kLeft, 1);
             x.Key(vk::kUp);
             x.Key(vk::kBack);
         },
         "bc\ndef", 0},
    };
    for (const MultiLineEditCase& edit : cases) {
        SCOPED_TRACE(edit.name);
        Start(SJ(edit.start), edit.caret);
        edit.act(*this, c);
        c.Frame();
        EXPECT_EQ(Text(), SJ(edit.text));
        EXPECT_EQ(m_box->GetCaretPos(), edit.caretAfter);
        EXPECT_EQ(m_box->GetTextBeforeCaret() + m_box->GetTextAfterCaret(), SJ(edit.text));
    }
}

TEST_F(MultiTextBoxTest, CopyWritesCarriageReturnsBeforeLineFeeds) {
    Start("a\nb", 0);
    c.KeyWith(vk::kControl, 'A');
    c.KeyWith(vk::kControl, 'C');
    EXPECT_EQ(clipboard::GetText(), "a\r\nb");
    EXPECT_EQ(CGUIMultiTextBoxView::ToClipboardText("\na\r\nb\n"), "\r\na\r\nb\r\n");
}

TEST_F(MultiTextBoxTest, UpAndDownKeepTheColumnInBytes) {
    struct Case {
        const char* text;  // UTF-8
        int caret;
        int key;
        int expected;
    };
    const Case cases[] = {
        {"abcdef\nabc", 10, vk::kUp, 3},      // column 3 on a longer line
        {"ab\nabcdef", 9, vk::kUp, 2},        // past the end of a shorter line: its end
        {"abc\nabc", 7, vk::kUp, 3},          // the same length
        {"日本\nab", 4, vk::kUp, 1},          // byte 1 splits 日: after it
        {"a\nbcd\nefg", 9, vk::kUp, 5},       // from the third line onto the second
        {"abc", 2, vk::kUp, 2},               // no line above
        {"abc\nxyz", 1, vk::kDown, 5},        // column 1
        {"ab\n日本", 1, vk::kDown, 4},        // byte 1 of the next line splits 日
        {"abcd\n日本語", 3, vk::kDown, 7},    // byte column 3 onto double-byte: byte 4
        {"ab\ncd", 4, vk::kDown, 4},          // no line below
        {"\n\n", 0, vk::kDown, 1},            // empty lines
        {"\n\n", 2, vk::kUp, 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.text);
        Start(SJ(t.text), t.caret);
        c.Key(t.key);
        EXPECT_EQ(m_box->GetCaretPos(), t.expected);
    }
}

TEST_F(MultiTextBoxTest, ClicksPlaceTheCaretByLineAndColumn) {
    Start("ab\ncdef\ngh", 0);
    const struct {
        int x, line, caret;
    } clicks[] = {
        {kHalf + 3, 0, 1},   // up to a quarter cell past a character's left edge: before it
        {kHalf + 5, 0, 2},   // further: after it
        {200, 1, 7},         // right of a line's end: before its line feed
        {1, 1, 3},           // the start of the second line
        {1, 5, 10},          // below the last line: on the last line
        {200, 6, 10},
    };
    for (const auto& click : clicks) {
        ClickText(click.x, click.line);
        EXPECT_EQ(m_box->GetCaretPos(), click.caret) << click.x << " " << click.line;
    }
}

TEST_F(MultiTextBoxTest, WheelScrollBarsAndTheCaret) {
    // 20 lines of 3: 320 pixels in a text area of 128 - 6 - 16.
    Start(Lines(20), 0);
    EXPECT_EQ(m_box->GetVScrollbar()->GetModel().GetRange(), 320 - 106);
    EXPECT_EQ(m_box->GetHScrollbar()->GetModel().GetRange(), 0);
    // One notch toward the player: three cells down, shown by the clip.
    Wheel(-1);
    EXPECT_EQ(VPos(), 3 * kCell);
    c.Frame();
    EXPECT_EQ(m_box->GetModel().GetVScrollPos(), 3 * kCell);
    CTextSprite* sprite =
        m_box->GetSubPart(CGUIMultiTextBoxView::kText)->GetView()->GetLLParts()->GetTextSprite(1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->GetSpaceAtLineBreak());
    EXPECT_EQ(sprite->GetClipRect().m_y, 3 * kCell);
    EXPECT_EQ(sprite->GetClipRect().m_height, 106);
    // The caret on line 0 is above the area now: hidden through the blink.
    bool shown = false;
    for (int frame = 0; frame < 40; ++frame) {
        c.Frame();
        shown = shown || Caret()->GetModel().m_show;
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(static_cast<int>(Caret()->GetModel().m_y), kTop + 3 - 3 * kCell);
    Wheel(5);  // away from the player, clamped at 0
    EXPECT_EQ(VPos(), 0);
    for (int frame = 0; frame < 40; ++frame) {
        c.Frame();
        shown = shown || Caret()->GetModel().m_show;
    }
    EXPECT_TRUE(shown);
    Wheel(-100);
    EXPECT_EQ(VPos(), 214);

    // A short text: nothing scrolls.
    Start("ab\ncd", 0);
    EXPECT_EQ(m_box->GetVScrollbar()->GetModel().GetRange(), 0);
    EXPECT_EQ(m_box->GetHScrollbar()->GetModel().GetRange(), 0);
    EXPECT_EQ(VPos(), 0);
}

TEST_F(MultiTextBoxTest, DownFollowsTheCaretAndTypedTextWaitsForTheNextKey) {
    Start(Lines(20), 0);
    // A key held for one frame scrolls to the caret of the frame before:
    // after eight taps line 7 ends at the area's bottom edge.
    for (int i = 0; i < 8; ++i)
        c.Key(vk::kDown);
    EXPECT_EQ(m_box->GetCaretPos(), 8 * 4);
    EXPECT_EQ(VPos(), 8 * kCell - 106);
    // Held a second frame, it scrolls to the caret as it stands (line 9).
    c.m_window.KeyDown(vk::kDown);
    c.Frame(2);
    c.m_window.KeyUp(vk::kDown);
    c.Frame();
    EXPECT_EQ(VPos(), 10 * kCell - 106);
    Start(Lines(20), 0);
    Wheel(-3);
    ASSERT_EQ(VPos(), 9 * kCell);
    c.Type("x");
    c.Frame(2);
    EXPECT_EQ(Text().substr(0, 4), "xaaa");
    EXPECT_EQ(VPos(), 9 * kCell);
    // A letter key is not otherwise handled, yet it scrolls back to the caret.
    c.Key('K');
    EXPECT_EQ(VPos(), 0);
    // A long line scrolls sideways with the caret.
    Start(std::string(60, 'w'), 0);
    for (int i = 0; i < 40; ++i)
        c.Key(vk::kRight);
    EXPECT_EQ(HPos(), 39 * kHalf + 1 - (256 - 6 - 16));
}

TEST_F(MultiTextBoxTest, FocusIsPolledAndReported) {
    m_box->GetModel().SetText("abc");
    c.Frame();
    c.Messages();
    c.m_method.m_calls.clear();
    ClickText(1, 0);
    std::vector<int> kinds = c.Messages();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 18), 1);
    EXPECT_EQ(c.m_method.m_calls, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(m_box->IsFocused());
    // The input method's point: the caret, kept on the field above the bar.
    EXPECT_EQ(c.m_method.m_pointX, kLeft + 3);
    EXPECT_EQ(c.m_method.m_pointY, kTop + 3);

    // Enter in a full box changes nothing and sends no OnTextChanged.
    m_box->GetModel().SetMaxLength(3);
    c.Frame();
    c.Messages();
    c.Key(vk::kReturn);
    EXPECT_EQ(c.Count(21), 0);
    // Focus out (a click on the other box) sends no OnTextChanged either.
    c.m_window.KeyDown(vk::kShift);
    c.Frame();
    c.Key(vk::kRight);
    ASSERT_NE(m_box->GetAnchor(), -1);
    c.Messages();
    c.ClickAt(5);
    kinds = c.Messages();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 19), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 21), 0);
    EXPECT_FALSE(m_box->IsFocused());
    EXPECT_EQ(m_box->GetAnchor(), -1);
    c.m_window.KeyUp(vk::kShift);
    c.Frame();
}

TEST_F(MultiTextBoxTest, SaveImageIsByteExactAndTheLoadRestoresTheScroll) {
    CGUIMultiTextBoxModel& m = m_box->GetModel();
    m.SetSize(200, 100);
    m.SetTextProperty(CCharSpriteProperty(1, 20, 10, 20, 30, 0.5f, 1.5f, 40, 50, 60));
    m.SetMaxLength(3000);
    m.SetSelectionColor(-1, 300, 7);
    m.SetCGName("mt");
    m.SetSpareValueA(11);
    m.SetSpareValueB(-12);
    m.SetText(Lines(30, 40));
    c.Frame();
    m_box->GetVScrollbar()->GetModel().SetPos(50);
    m_box->GetHScrollbar()->GetModel().SetPos(70);
    c.Frame();

    fileimage::CFileImageMaker expected;
    for (int v : {200, 100, 1, 20, 30, 20, 10})
        expected.WriteInt(v);
    const float bold = 0.5f, edge = 1.5f;
    expected.WriteInt(std::bit_cast<std::int32_t>(bold));
    expected.WriteInt(std::bit_cast<std::int32_t>(edge));
    for (int v : {60, 50, 40})
        expected.WriteInt(v);
    expected.WriteString(m.GetText());
    for (int v : {3000, -1, 300, 7, 50, 70})
        expected.WriteInt(v);
    expected.WriteString("mt");
    expected.WriteInt(11);
    expected.WriteInt(-12);
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(m_box->Save(image));
    ASSERT_EQ(image.GetVector(), expected.GetVector());

    CGUIMultiTextBoxView* copy = MakeBox(3, 400, 300);
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(copy->Load(reader, false));
    EXPECT_EQ(copy->GetVScrollbar()->GetModel().GetPos(), 50);
    EXPECT_EQ(copy->GetHScrollbar()->GetModel().GetPos(), 70);
    EXPECT_EQ(copy->GetModel().GetHScrollbarCGName(), SJ("mt／横スクロール"));
    fileimage::CFileImageMaker again;
    copy->Save(again);
    EXPECT_EQ(again.GetVector(), image.GetVector());

    // A text longer than its limit is kept as loaded.
    CGUIMultiTextBoxView* longer = MakeBox(4, 400, 300);
    std::vector<std::uint8_t> bytes = image.GetVector();
    const std::size_t limitAt = 48 + m.GetText().size() + 1;
    bytes[limitAt] = 5;
    bytes[limitAt + 1] = 0;
    fileimage::CFileImageAnalyser cutLimit(bytes);
    ASSERT_TRUE(longer->Load(cutLimit, false));
    c.Frame();
    EXPECT_EQ(longer->GetModel().GetMaxLength(), 5);
    EXPECT_EQ(longer->GetModel().GetText(), m.GetText());

    // Every shorter image fails; the setters still work afterwards.
    for (std::size_t length = 0; length < image.GetVector().size(); ++length) {
        CGUIMultiTextBoxView* cut = MakeBox(5, 400, 300);
        fileimage::CFileImageAnalyser part(image.GetVector().data(), length);
        EXPECT_FALSE(cut->Load(part, false)) << length;
        cut->GetModel().SetText("z");
        cut->GetModel().SetSpareValueB(3);
        EXPECT_EQ(cut->GetModel().GetText(), "z");
        EXPECT_EQ(cut->GetModel().GetSpareValueB(), 3);
    }
}

TEST_F(MultiTextBoxTest, BadSizesLimitsAndTextsDoNotBreakTheBox) {
    Start("abc\ndef", 2);
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{0, 0}, {256, 0}, {-5, -10}, {10, 10},
                                                                        {INT_MAX, INT_MAX}, {INT_MIN, 5}}) {
        m_box->GetModel().SetSize(width, height);
        c.Type("x");
        c.Key(vk::kDown);
        c.Key(vk::kUp);
        Wheel(-1);
        ClickText(5, 0);
        c.Frame(2);
    }
    // Too small a box shows bars with a visible size below 0 and no range above the total.
    m_box->GetModel().SetSize(10, 10);
    c.Frame();
    EXPECT_LT(m_box->GetVScrollbar()->GetModel().GetVisible(), 0);
    m_box->GetModel().SetSize(256, 128);
    ClickText(1, 0);
    ASSERT_TRUE(m_box->IsFocused());
    for (int limit : {0, -1, INT_MIN, INT_MAX}) {
        m_box->GetModel().SetMaxLength(limit);
        c.Type("k");
        c.Key(vk::kReturn);
        c.Frame();
        EXPECT_EQ(Text().empty(), limit <= 0) << limit;
    }
    // 20,000 characters in lines of 5,000.
    m_box->GetModel().SetMaxLength(20000);
    m_box->GetModel().SetText(Lines(4, 4999) + "\n");
    c.Frame();
    EXPECT_EQ(CountSJISChars(Text()), 20000);
    ClickText(100, 2);
    c.Key(vk::kDown);
    c.Key(vk::kUp);
    c.Key(vk::kReturn);
    EXPECT_EQ(CountSJISChars(Text()), 20000);
    // Lone lead bytes before a line feed and at the end.
    for (const std::string& text : {std::string("a\x82\nbc"), std::string("ab\ncd\x82"), std::string("\x82")}) {
        m_box->GetModel().SetText(text);
        c.Frame();
        ClickText(200, 3);
        for (int key : {vk::kLeft, vk::kUp, vk::kDown, vk::kRight, vk::kRight, vk::kBack, vk::kDelete})
            c.Key(key);
        ClickText(1, 0);
        c.Key(vk::kDown);
        c.Key(vk::kRight);
        EXPECT_LE(Text().size(), text.size());
    }
    // Elapsed times from the script may be anything.
    for (int elapsed : {INT_MAX, INT_MAX, INT_MIN})
        m_box->GetComponent()->Update(elapsed, false, true);
    // A huge font scrolled to the bottom: the clip's corner plus the text's
    // screen place stays an int.
    m_box->GetModel().SetTextProperty(CCharSpriteProperty(0, 0x53000010, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0));
    m_box->GetModel().SetText("a\nb\nc");
    c.Frame();
    m_box->GetVScrollbar()->GetModel().SetPos(INT_MAX);
    c.Frame();
    CTextSprite* sprite =
        m_box->GetSubPart(CGUIMultiTextBoxView::kText)->GetView()->GetLLParts()->GetTextSprite(1);
    EXPECT_GT(VPos(), 1 << 30);
    EXPECT_LE(std::int64_t{sprite->GetClipRect().m_y} + kTop + 3, 2147483520);
}

}  // namespace

// With pictures: the field CG and the bars' thickness from their background
// CGs, which a new base name changes only at the refresh after it.
namespace {

class MultiTextBoxCGTest : public cgtest::CGGame {
protected:
    void SetUp() override {
        cgtest::CGGame::SetUp();
        testsupport::CQPKWriter writer;
        writer.Add(SJ("mt／縦スクロール／背景.qnt"), PictureQNT(20, 50, 1));
        writer.Add(SJ("mt／横スクロール／背景.qnt"), PictureQNT(50, 12, 2));
        writer.Add(SJ("mt／背景.qnt"), PictureQNT(300, 30, 3));
        ASSERT_TRUE(writer.Save(ArchiveHostPath()));
        ASSERT_TRUE(cgmanager::Init());
        CGUIScrollbarView::RegisterBoth();
        CGUIMultiTextBoxView::Register();
    }
    void TearDown() override {
        m_parts.reset();
        cgtest::CGGame::TearDown();
    }
    std::unique_ptr<partstest::CGUIFixture> m_parts = std::make_unique<partstest::CGUIFixture>();
};

TEST_F(MultiTextBoxCGTest, ANewBaseNameSetsTheBarThicknessAtTheNextRefresh) {
    CGUIMultiTextBoxView* box = GetMultiTextBoxView(m_parts->m_list->Get(1));
    ASSERT_NE(box, nullptr);
    CGUIScrollbarModel& v = box->GetVScrollbar()->GetModel();
    CGUIScrollbarModel& h = box->GetHScrollbar()->GetModel();
    EXPECT_EQ(std::vector<int>({v.GetWidth(), v.GetHeight(), h.GetWidth(), h.GetHeight()}),
              std::vector<int>({16, 256 - 16, 256 - 16, 16}));
    box->GetModel().SetCGName("mt");
    // The bars now carry the new names, measured at the refresh before.
    EXPECT_EQ(v.GetBackgroundCGName(), SJ("mt／縦スクロール／背景"));
    EXPECT_EQ(v.GetWidth(), 16);
    EXPECT_EQ(h.GetHeight(), 16);
    box->GetModel().SetSpareValueA(1);
    EXPECT_EQ(std::vector<int>({v.GetWidth(), v.GetHeight(), v.GetFirstButtonLength(), v.GetVisible()}),
              std::vector<int>({20, 256 - 12, 20, 256 - 6 - 12}));
    EXPECT_EQ(std::vector<int>({h.GetWidth(), h.GetHeight(), h.GetSecondButtonLength(), h.GetVisible()}),
              std::vector<int>({256 - 20, 12, 12, 256 - 6 - 20}));
    // The field's surface holds both the box and its CG (the copy step itself
    // needs the sprite engine, which this list's parts do not have).
    CConstructionSprite* field = box->GetSubPart(CGUIMultiTextBoxView::kBackground)
                                     ->GetView()
                                     ->GetLLParts()
                                     ->GetConstructionSprite(1);
    ASSERT_NE(field, nullptr);
    ASSERT_GE(field->GetStepCount(), 1);
    EXPECT_EQ(field->GetStep(0).m_width, 300);
    EXPECT_EQ(field->GetStep(0).m_height, 256);
}

}  // namespace
