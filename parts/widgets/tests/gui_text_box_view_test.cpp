// The one-line text box on the real input path (text_box_context.h): typing,
// the editing and clipboard keys, the mouse, scrolling, focus, the caret's
// blink and what the script hears; its save image; bad inputs.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "foundation/system/clipboard.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/part_tree/clipboard_wrapper.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/sjis_chars.h"
#include "parts/widgets/tests/text_box_context.h"

namespace {

using namespace textboxtest;
using common::SJ;

CGUIComponent* Sub(CGUITextBoxView* box, int index) {
    return box->GetSubPart(index);
}
bool CaretShown(CGUITextBoxView* box) {
    return Sub(box, CGUITextBoxView::kCaret)->GetModel().m_show;
}
float CaretX(CGUITextBoxView* box) {
    return Sub(box, CGUITextBoxView::kCaret)->GetModel().m_x;
}
CConstructionSprite* Field(CGUITextBoxView* box) {
    return Sub(box, CGUITextBoxView::kBackground)->GetView()->GetLLParts()->GetConstructionSprite(1);
}
// The sprite's text is separate from the model's; one writer case overwrites it here directly and
// expects the box to put the model's text back.
CTextSprite* TextSprite(CGUITextBoxView* box) {
    return Sub(box, CGUITextBoxView::kText)->GetView()->GetLLParts()->GetTextSprite(1);
}

// gtest builds a fresh fixture, and so a fresh box, for each test; the cases looped over inside
// one test share a box and inherit its limit and focus from the case before.
class TextBoxTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.Ready()); }
    // Script text, then a click into the box and Right to the end (focus
    // in, no selection).
    void Start(const std::string& text) {
        // Text from the script puts the caret at 0 in the next frame, so that frame must run
        // before the click or the caret would jump back to the start.
        c.m_box->GetModel().SetText(text);
        c.Frame();
        c.ClickAt(1000);
        // Ends as long as Right takes something off the text after the caret. The click at 1000
        // lies right of a short text and can already leave nothing to do here.
        while (!c.m_box->GetTextAfterCaret().empty())
            c.Key(vk::kRight);
        c.Messages();
    }
    void SetClipboard(const std::string& sjis) { win32only::CClipboard().SetText(sjis); }
    std::string Clipboard() { return win32only::CClipboard().GetText(); }

    CTextBoxContext c;
};

// Each case starts from the script's text with the caret at its end and the
// box focused, acts, and expects the model's text and the caret position.
struct LineEditCase {
    const char* name;
    const char* start;  // UTF-8
    std::function<void(CTextBoxContext&)> act;
    const char* text;  // UTF-8
    int caret;
};

TEST_F(TextBoxTest, EditingThroughInjectedEvents) {
    const std::vector<LineEditCase> cases = {
        {"typing appends at the caret", "ab", [](CTextBoxContext& x) { x.Type("cあ"); }, "abcあ", 4},
        {"a full box inserts nothing", "abc",
         [](CTextBoxContext& x) {
             x.m_box->GetModel().SetMaxLength(3);
             x.Type("d");
         },
         "abc", 3},
        {"room for one takes the first of three", "abc",
         [](CTextBoxContext& x) {
             x.m_box->GetModel().SetMaxLength(4);
             // The limit counts characters, not bytes: with "abc" and a limit of 4 there is room
             // for one, so い goes in whole with its two bytes and x and y are dropped.
             x.Type("いxy");
         },
         "abcい", 4},
        {"paste cleans tab, line feed and carriage return", "",
         [](CTextBoxContext& x) {
             // Tab and line feed each become a space and the carriage return goes, so 6 bytes
             // leave "a b c" with the caret at 5.
             win32only::CClipboard().SetText("a\tb\nc\r");
             x.KeyWith(vk::kControl, 'V');
         },
         "a b c", 5},
        {"Ctrl+A then Backspace empties", "abcう",
         [](CTextBoxContext& x) {
             x.KeyWith(vk::kControl, 'A');
             x.Key(vk::kBack);
         },
         "", 0},
        {"Ctrl+A then typing replaces", "abcう",
         [](CTextBoxContext& x) {
             x.KeyWith(vk::kControl, 'A');
             x.Type("z");
         },
         "z", 1},
        {"Backspace and Delete around the caret", "aあb",
         [](CTextBoxContext& x) {
             // From caret 3, Left goes to 2, Backspace removes あ as one character and leaves the
             // caret at 1, and Delete takes b.
             x.Key(vk::kLeft);
             x.Key(vk::kBack);
             x.Key(vk::kDelete);
         },
         "a", 1},
        {"Shift+Left selects, Ctrl+X cuts, Ctrl+V puts it back at the start", "abcd",
         [](CTextBoxContext& x) {
             // The caret goes from 4 to 2 and selects "cd"; the cut leaves "ab" with the caret at
             // 2, two Lefts reach 0, and the paste gives "cdab" with the caret after the pasted
             // part. Shift is down for a frame before the first Left so that the box already knows
             // it.
             x.m_window.KeyDown(vk::kShift);
             x.Frame();
             x.Key(vk::kLeft);
             x.Key(vk::kLeft);
             x.m_window.KeyUp(vk::kShift);
             x.Frame();
             x.KeyWith(vk::kControl, 'X');
             x.Key(vk::kLeft);
             x.Key(vk::kLeft);
             x.KeyWith(vk::kControl, 'V');
         },
         "cdab", 2},
        {"Backspace at the start deletes nothing", "abc",
         [](CTextBoxContext& x) {
             for (int i = 0; i < 3; ++i)
                 x.Key(vk::kLeft);
             x.Key(vk::kBack);
         },
         "abc", 0},
        {"Delete at the end deletes nothing", "abc", [](CTextBoxContext& x) { x.Key(vk::kDelete); }, "abc",
         3},
        {"composing blocks Backspace and Left", "abc",
         [](CTextBoxContext& x) {
             x.m_window.Composition(true);
             x.Frame();
             x.Key(vk::kBack);
             x.Key(vk::kLeft);
             x.m_window.Composition(false);
             x.Frame();
         },
         "abc", 3},
        {"a script text puts the caret at the start", "abc",
         [](CTextBoxContext& x) {
             x.m_box->GetModel().SetText("xyz");
             x.Frame();
         },
         "xyz", 0},
    };
    for (const LineEditCase& edit : cases) {
        SCOPED_TRACE(edit.name);
        // Undoes the limit a case before may have lowered: the paste case yields 5 characters and
        // would be cut by the 4 its predecessor sets.
        c.m_box->GetModel().SetMaxLength(2000);
        Start(SJ(edit.start));
        edit.act(c);
        c.Frame();
        EXPECT_EQ(c.Text(), SJ(edit.text));
        EXPECT_EQ(c.m_box->GetCaretPos(), edit.caret);
        EXPECT_EQ(c.m_box->GetTextBeforeCaret() + c.m_box->GetTextAfterCaret(), SJ(edit.text));
    }
}

TEST_F(TextBoxTest, ComposingStillSendsTheKeysToTheScript) {
    Start("abc");
    c.m_window.Composition(true);
    c.Frame();
    c.Key(vk::kBack);
    c.m_window.Composition(false);
    c.Frame();
    EXPECT_EQ(c.Messages(), (std::vector<int>{14, 16, 17}));
    EXPECT_EQ(c.Text(), "abc");
}

TEST_F(TextBoxTest, LoneLeadByteBeforeTheCaretStopsLeftAndBackspace) {
    Start("a\x82");
    EXPECT_EQ(c.m_box->GetCaretPos(), 2);
    // The caret is past the lone lead byte, which counts as a character. Taking the last character
    // off the text before the caret yields nothing there, as with PopLastSJISChar, so neither key
    // moves or deletes anything.
    c.Key(vk::kLeft);
    c.Key(vk::kBack);
    EXPECT_EQ(c.Text(), "a\x82");
    EXPECT_EQ(c.m_box->GetCaretPos(), 2);
}

TEST_F(TextBoxTest, ClickWithoutDragLeavesNoSelectionAndADragSelects) {
    Start("abcdef");
    c.ClickAt(2 * kHalf);
    EXPECT_EQ(c.m_box->GetCaretPos(), 2);
    EXPECT_EQ(c.m_box->GetAnchor(), -1);

    const int y = CTextBoxContext::kTop + 10;
    // 3 is the inset of the text in the box, so x0 is the edge between the first and second
    // characters. Dragging three cells on gives anchor 1 and caret 4, which enclose "bcd".
    const int x0 = CTextBoxContext::kLeft + 3 + kHalf;
    c.m_window.MoveMouse(x0, y);
    c.Frame();
    c.m_window.ButtonDown(0, x0, y);
    c.Frame();
    c.m_window.MoveMouse(x0 + 3 * kHalf, y);
    c.Frame();
    c.m_window.ButtonUp(0, x0 + 3 * kHalf, y);
    c.Frame();
    EXPECT_EQ(c.m_box->GetAnchor(), 1);
    EXPECT_EQ(c.m_box->GetCaretPos(), 4);
    c.KeyWith(vk::kControl, 'C');
    EXPECT_EQ(Clipboard(), "bcd");
}

TEST_F(TextBoxTest, AClickLandsBeforeACharacterUpToAQuarterCellPastItsLeftEdge) {
    Start("abcd");
    const int quarter = c.m_box->GetModel().GetTextProperty().GetCellSize() / 4;
    ASSERT_EQ(quarter, 4);
    // Left edge of the third character: 2 half-width cells in.
    for (const auto& [offset, caret] : std::vector<std::pair<int, int>>{{-1, 2}, {0, 2}, {1, 3}}) {
        // The third character starts at 24, so 27 and 28 still give caret 2 while 29 gives 3: the
        // quarter cell itself belongs to the left side.
        c.ClickAt(2 * kHalf + quarter + offset);
        EXPECT_EQ(c.m_box->GetCaretPos(), caret) << offset;
    }
}

TEST_F(TextBoxTest, LongTextScrollsToKeepTheCaretInside) {
    Start(std::string(60, 'a'));
    const int left = CTextBoxContext::kLeft;
    // 720 pixels of text: the caret sits on the last visible column.
    EXPECT_EQ(c.m_box->GetScroll(), 200 - 6 - 60 * kHalf - 1);
    // The scroll is 194 - 720 - 1 = -527, so the caret at 720 is drawn 193 pixels into the visible
    // 194.
    EXPECT_FLOAT_EQ(CaretX(c.m_box), static_cast<float>(left + 3 + 200 - 6 - 1));
    // Left until the caret meets the left edge: it comes back 3 pixels inside.
    int presses = 0;
    // The caret moves inside the visible part while the scroll stays at -527; at 43 characters it
    // would be at 516 - 527 = -11, outside, so the scroll must have changed by then. The cap of 60
    // presses ends the loop if it does not.
    while (c.m_box->GetScroll() == 200 - 6 - 60 * kHalf - 1 && presses < 60) {
        c.Key(vk::kLeft);
        ++presses;
    }
    EXPECT_FLOAT_EQ(CaretX(c.m_box), static_cast<float>(left + 3 + 3));
    while (c.m_box->GetCaretPos() > 0)
        c.Key(vk::kLeft);
    EXPECT_EQ(c.m_box->GetScroll(), 0);
    EXPECT_FLOAT_EQ(CaretX(c.m_box), static_cast<float>(left + 3));
    EXPECT_EQ(TextSprite(c.m_box)->GetClipRect().m_width, 200 - 6);
}

TEST_F(TextBoxTest, CaretBlinksHalfASecondAndStaysOnWhileAnEditingKeyIsHeld) {
    Start("abc");
    // The blink clock restarted at the focus; count the frames shown.
    std::string shown;
    // Sampling before each frame keeps the state right after the focus as the first mark. "10" and
    // "01" then prove one switch off and one on; a caret stuck either way would give neither.
    for (int frame = 0; frame < 32; ++frame) {
        shown += CaretShown(c.m_box) ? '1' : '0';
        c.Frame();
    }
    const int blink = c.m_box->GetBlinkTime();
    EXPECT_NE(shown.find("10"), std::string::npos);
    EXPECT_NE(shown.find("01"), std::string::npos);
    EXPECT_EQ(CaretShown(c.m_box), blink % 1000 < 500);
    c.m_window.KeyDown(vk::kLeft);
    // Held for more frames than the 32 above, which were enough for the caret to go off and on
    // again, so a blink that kept running would show up here.
    for (int frame = 0; frame < 40; ++frame) {
        c.Frame();
        ASSERT_TRUE(CaretShown(c.m_box)) << frame;
    }
    c.m_window.KeyUp(vk::kLeft);
    c.Frame();
    // Without the focus there is no caret.
    c.m_window.MoveMouse(600, 600);
    c.Frame();
    c.m_window.ButtonDown(0, 600, 600);
    c.Frame();
    c.m_window.ButtonUp(0, 600, 600);
    for (int frame = 0; frame < 31; ++frame) {
        c.Frame();
        ASSERT_FALSE(CaretShown(c.m_box)) << frame;
    }
}

TEST_F(TextBoxTest, ScriptTextReportsOnceInTheNextShownFrameAndEnterAlwaysReports) {
    Start("abc");
    c.m_box->GetModel().SetText("new");
    EXPECT_EQ(c.Count(21), 0);
    c.Frame(3);
    // Count also takes the messages away: this 1 is followed by a 0 below, so a count covers just
    // the time since the one before.
    EXPECT_EQ(c.Count(21), 1);
    // Hidden: nothing until it is shown again.
    c.m_box->GetComponent()->GetModel().m_show = false;
    c.m_box->GetModel().SetText("hidden");
    c.Frame(2);
    EXPECT_EQ(c.Count(21), 0);
    c.m_box->GetComponent()->GetModel().m_show = true;
    c.Frame(2);
    EXPECT_EQ(c.Count(21), 1);
    c.ClickAt(1000);
    c.Messages();
    c.Key(vk::kReturn);
    EXPECT_EQ(c.Count(21), 1);
    c.Type("x");
    EXPECT_EQ(c.Count(21), 1);
}

// An idle focused box compares its text with the model's and the text
// sprite's only after one of them changed: every writer, also one that keeps
// the length, reaches the next frame.
struct WriterCase {
    const char* name;
    std::function<void(CTextBoxContext&)> write;
    const char* text;  // model and text sprite afterwards
    int caret;
    int reports;
    int caretMove;  // sign of the caret bar's move
};

TEST_F(TextBoxTest, EveryWriterOfTheTextReachesTheNextFrame) {
    const std::vector<WriterCase> cases = {
        {"script text of the same length", [](CTextBoxContext& x) { x.m_box->GetModel().SetText("wxyz"); },
         "wxyz", 0, 1, -1},
        {"a loaded text of the same length",
         [](CTextBoxContext& x) {
             CGUITextBoxModel saved;
             saved.SetSize(200, 30);
             saved.SetText("wxyz");
             fileimage::CFileImageMaker image;
             saved.Save(image);
             fileimage::CFileImageAnalyser reader(image.GetVector());
             // Inside a lambda ASSERT_TRUE leaves just the lambda, so after a failed load the
             // checks in the loop still run.
             ASSERT_TRUE(x.m_box->Load(reader, false));
         },
         "wxyz", 0, 1, -1},
        {"the text sprite's text replaced", [](CTextBoxContext& x) { TextSprite(x.m_box)->SetText("wxyz"); },
         "abcd", 4, 0, 0},
        {"typing", [](CTextBoxContext& x) { x.Type("e"); }, "abcde", 5, 1, 1},
        {"the caret moved", [](CTextBoxContext& x) { x.Key(vk::kLeft); }, "abcd", 3, 0, -1},
        {"select all and type",
         [](CTextBoxContext& x) {
             x.KeyWith(vk::kControl, 'A');
             x.Type("wxyz");
         },
         "wxyz", 4, 1, 0},
        // Last: the limit stays lowered.
        {"a lower limit", [](CTextBoxContext& x) { x.m_box->GetModel().SetMaxLength(2); }, "ab", 0, 1, -1},
    };
    for (const WriterCase& k : cases) {
        SCOPED_TRACE(k.name);
        Start("abcd");
        // Lets the box go idle after the start, so the write has to wake the comparison by itself
        // and caretX is a settled position to measure from.
        c.Frame(3);
        const float caretX = CaretX(c.m_box);
        k.write(c);
        c.Frame(2);
        EXPECT_EQ(c.Text(), k.text);
        EXPECT_EQ(TextSprite(c.m_box)->GetText(), k.text);
        EXPECT_EQ(c.m_box->GetTextBeforeCaret() + c.m_box->GetTextAfterCaret(), k.text);
        EXPECT_EQ(c.m_box->GetCaretPos(), k.caret);
        EXPECT_EQ(c.Count(21), k.reports);
        const float moved = CaretX(c.m_box) - caretX;
        EXPECT_EQ((moved > 0) - (moved < 0), k.caretMove) << moved;
    }
}

TEST_F(TextBoxTest, ReadOnlyKeepsCaretSelectionAndCopyButDropsEdits) {
    c.m_box->GetModel().SetReadOnly(true);
    // Read without a frame in between: the setter itself must reach the field's colour, 150 when
    // read-only and 255 when not.
    EXPECT_EQ(Field(c.m_box)->GetStep(1).m_r, 150);
    EXPECT_EQ(Field(c.m_box)->GetStep(1).m_g, 150);
    Start("abc");
    c.Type("x");
    c.Key(vk::kBack);
    c.Key(vk::kLeft);
    EXPECT_EQ(c.m_box->GetCaretPos(), 2);
    c.KeyWith(vk::kControl, 'A');
    EXPECT_EQ(c.m_box->GetAnchor(), 0);
    c.KeyWith(vk::kControl, 'C');
    EXPECT_EQ(Clipboard(), "abc");
    // Replaces the copied "abc" so that the last clipboard check can tell that Ctrl+X on a
    // read-only box does not even copy; the text alone would not show that.
    SetClipboard("zz");
    c.KeyWith(vk::kControl, 'V');
    c.KeyWith(vk::kControl, 'X');
    c.Key(vk::kDelete);
    EXPECT_EQ(c.Text(), "abc");
    EXPECT_EQ(Clipboard(), "zz");
    // Typed text is dropped, not kept for later.
    c.m_box->GetModel().SetReadOnly(false);
    EXPECT_EQ(Field(c.m_box)->GetStep(1).m_r, 255);
    c.Frame();
    EXPECT_EQ(c.Text(), "abc");
}

TEST_F(TextBoxTest, FocusStartsAndEndsInputAndTheInputMethodFollowsTheCaret) {
    c.m_box->GetModel().SetText("ab");
    c.Frame();
    c.m_window.Text("q");  // typed before the focus: not taken
    c.Frame();
    c.m_method.m_calls.clear();
    c.ClickAt(1000);
    EXPECT_EQ(c.m_method.m_calls, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(c.Input().m_accepting);
    EXPECT_EQ(c.Text(), "ab");
    // The input method takes the cell height as a character height (negative).
    EXPECT_EQ(c.m_method.m_fontHeight, -c.m_box->GetModel().GetTextProperty().GetCellSize());
    EXPECT_EQ(c.m_method.m_fontFace, SJ("ＭＳ ゴシック"));
    EXPECT_EQ(c.m_method.m_pointX, CTextBoxContext::kLeft + 3 + 2 * kHalf);
    EXPECT_EQ(c.m_method.m_pointY, CTextBoxContext::kTop + 3);
    c.Key(vk::kLeft);
    EXPECT_EQ(c.m_method.m_pointX, CTextBoxContext::kLeft + 3 + kHalf);

    // Both modifiers go down while the box has the focus and are not released until the end, so
    // the flags can be cleared by the focus loss alone.
    c.m_window.KeyDown(vk::kShift);
    c.m_window.KeyDown(vk::kControl);
    c.Frame();
    c.Key(vk::kLeft);
    EXPECT_NE(c.m_box->GetAnchor(), -1);
    c.Messages();
    // Focus out: a click outside the box, modifiers still held.
    c.m_window.MoveMouse(600, 600);
    c.Frame();
    c.m_window.ButtonDown(0, 600, 600);
    c.Frame();
    // The press alone takes the focus away, before the button is up, and that reports the text
    // once more although nothing was edited.
    EXPECT_EQ(c.Count(21), 1);
    EXPECT_EQ(c.m_method.m_calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_FALSE(c.Input().m_accepting);
    EXPECT_EQ(c.m_box->GetAnchor(), -1);
    EXPECT_FALSE(c.m_box->IsShiftHeld());
    EXPECT_FALSE(c.m_box->IsCtrlHeld());
    c.m_window.ButtonUp(0, 600, 600);
    c.m_window.KeyUp(vk::kShift);
    c.m_window.KeyUp(vk::kControl);
    c.Frame();
}

TEST_F(TextBoxTest, BadSizesLimitsTextsAndClipboardsDoNotBreakTheBox) {
    Start("abc");
    // The font size follows the height without a lower bound: 3 gives -3 and -5 gives -11. Keys
    // and clicks must survive that, and a width of 0 as well.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{200, 0}, {200, 3}, {200, -5}, {0, 30}}) {
        c.m_box->GetModel().SetSize(width, height);
        c.Type("xy");
        c.Key(vk::kLeft);
        c.ClickAt(5);
        c.Frame(2);
        EXPECT_EQ(c.m_box->GetModel().GetTextProperty().m_fontSize, height - 6);
    }
    c.m_box->GetModel().SetSize(200, 30);
    c.ClickAt(5);
    // Limits of 0 and below empty the text. INT_MAX must come last: the text is empty by then, so
    // it is the typed k that makes it non-empty, and the huge limit stays for the long text below.
    for (int limit : {0, -1, INT_MIN, INT_MAX}) {
        c.m_box->GetModel().SetMaxLength(limit);
        c.Type("k");
        c.Frame();
        EXPECT_EQ(c.Text().empty(), limit <= 0) << limit;
    }
    // Elapsed times from the script may be anything.
    for (int elapsed : {INT_MAX, INT_MAX, INT_MIN})
        c.m_box->GetComponent()->Update(elapsed, false, true);
    // A long script text, then a shorter one that leaves the anchor past its end.
    c.m_box->GetModel().SetText(std::string(100000, 'w'));
    c.Frame();
    EXPECT_EQ(c.Text().size(), 100000u);
    c.ClickAt(1000);
    c.KeyWith(vk::kControl, 'A');
    c.Key(vk::kLeft);
    c.Key(vk::kRight);
    // The Left and Right above drop the selection and end at 100000, where Shift now sets the
    // anchor. The shorter text moves the caret to 0 but leaves that anchor, so the keys below work
    // with a position far past three characters.
    c.m_window.KeyDown(vk::kShift);
    c.Frame();
    c.m_box->GetModel().SetText("abc");
    c.Frame();
    c.m_window.KeyUp(vk::kShift);
    c.Frame();
    EXPECT_EQ(c.m_box->GetAnchor(), 100000);
    EXPECT_EQ(c.m_box->GetCaretPos(), 0);
    c.KeyWith(vk::kControl, 'C');
    c.KeyWith(vk::kControl, 'X');
    c.Key(vk::kBack);
    c.Key(vk::kRight);
    EXPECT_EQ(c.Text(), "abc");
    // A mebibyte of clipboard with NUL bytes and lone lead bytes.
    std::string noise(1 << 20, 'n');
    for (std::size_t i = 0; i < noise.size(); i += 97)
        noise[i] = static_cast<char>(i % 3 == 0 ? 0x00 : i % 3 == 1 ? 0x82 : 0x1F);
    c.m_box->GetModel().SetMaxLength(2000);
    c.Frame();
    c.m_box->InsertText("");
    SetClipboard(noise);
    c.KeyWith(vk::kControl, 'V');
    EXPECT_LE(CountSJISChars(c.Text()), 2000);
    // The cast matters where char is signed: 0x82 would be negative there and pass for a control
    // byte below 0x20.
    for (char byte : c.Text())
        EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F);
}

TEST_F(TextBoxTest, SaveImageIsByteExactAndTheLoadKeepsWhatWasRead) {
    CGUITextBoxModel& model = c.m_box->GetModel();
    model.SetSize(120, 40);
    model.SetTextProperty(CCharSpriteProperty(1, 99, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60));
    model.SetReadOnly(true);
    model.SetText("hi");
    model.SetMaxLength(7);
    model.SetSelectionColor(300, -2, 9);
    model.SetBackgroundCGName("bg");
    model.SetSpareValue(-3);
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(c.m_box->Save(image));

    fileimage::CFileImageMaker expected;
    // Width, height, then the text property: the font size is 34, the height 40 less 6, and not
    // the 99 given, and the colours go out with their last component first, 30, 20, 10.
    for (int v : {120, 40, 1, 34, 30, 20, 10})
        expected.WriteInt(v);
    expected.WriteInt(std::bit_cast<std::int32_t>(1.5f));
    expected.WriteInt(std::bit_cast<std::int32_t>(2.0f));
    for (int v : {60, 50, 40})
        expected.WriteInt(v);
    // The read-only flag takes one byte, not an int. With the twelve ints before it that makes 49
    // bytes, the length copied into the second image below.
    expected.GetVector().push_back(1);
    expected.WriteString("hi");
    for (int v : {7, 300, -2, 9})
        expected.WriteInt(v);
    expected.WriteString("bg");
    expected.WriteInt(-3);
    EXPECT_EQ(image.GetVector(), expected.GetVector());

    // A text longer than the limit read is cut; the font size stays as read.
    std::vector<std::uint8_t> bytes = image.GetVector();
    // Low byte of the fourth int, so 77 replaces the 34. The load must keep it rather than work
    // out the height less 6 again.
    bytes[12] = 77;  // font size
    fileimage::CFileImageMaker longer;
    longer.GetVector().assign(bytes.begin(), bytes.begin() + 49);
    longer.WriteString(SJ("あいうえおかきくけこ"));
    // The limit comes after the text in the image, so the ten characters are read first and cut to
    // three once this is known.
    longer.WriteInt(3);
    for (int v : {1, 2, 3})
        longer.WriteInt(v);
    longer.WriteString("");
    longer.WriteInt(0);
    fileimage::CFileImageAnalyser reader(longer.GetVector());
    ASSERT_TRUE(c.m_box->Load(reader, false));
    EXPECT_EQ(model.GetText(), SJ("あいう"));
    EXPECT_EQ(model.GetTextProperty().m_fontSize, 77);
    EXPECT_EQ(model.GetHeight(), 40);

    // Every shorter image fails; the model's setters still reach the view.
    for (std::size_t cut = 0; cut < image.GetVector().size(); ++cut) {
        std::vector<std::uint8_t> part(image.GetVector().begin(), image.GetVector().begin() + cut);
        fileimage::CFileImageAnalyser shortReader(part);
        EXPECT_FALSE(c.m_box->Load(shortReader, false)) << cut;
        const int refreshes = c.m_box->GetRefreshCount();
        // A value that differs from round to round. Exactly one more refresh shows that the failed
        // load left the model tied to its view, with the link neither lost nor doubled.
        model.SetSpareValue(static_cast<int>(cut) + 1000);
        EXPECT_EQ(c.m_box->GetRefreshCount(), refreshes + 1) << cut;
    }
}

}  // namespace
