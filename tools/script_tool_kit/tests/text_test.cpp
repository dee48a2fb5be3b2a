#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/scroll_bar.h"
#include "tools/script_tool_kit/balloon_help.h"
#include "tools/script_tool_kit/tests/kit_fixture.h"

namespace {

using namespace kittest;
using dpanalysis::PixelAt;
using dpanalysis::Rgb;

// Counts the pixels of columns [left, right) that pass `test`.
int Count(win32only::CDIBSurface& surface, int left, int right, const std::function<bool(Rgb)>& test) {
    int count = 0;
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = left; x < right; ++x)
            count += test(PixelAt(surface, x, y)) ? 1 : 0;
    return count;
}

bool Blue(Rgb c) {
    return c.b > 150 && c.r + 100 < c.b && c.g + 100 < c.b;
}
bool Green(Rgb c) {
    return c.g > 60 && c.r + 40 < c.g && c.b + 40 < c.g;
}
bool Dark(Rgb c) {
    return c.r < 128 && c.g < 128 && c.b < 128 && !Blue(c) && !Green(c);
}
bool Inked(Rgb c) {
    return !(c == Rgb{255, 255, 255});
}

class TextDrawing : public testing::Test {
protected:
    void SetUp() override {
        m_pane.SetFontSize(16);
        ASSERT_TRUE(m_pane.m_font.IsCreated());
        ASSERT_TRUE(m_line.Create(platform::kNoWindow, 200, 17));
        m_line.FillColor(255, 255, 255);
    }
    int Draw(const std::string& text) {
        m_line.FillColor(255, 255, 255);
        m_pane.tokens.clear();
        return m_pane.Draw(m_line, text, 0, 0);
    }

    CTestTextPane m_pane;
    win32only::CDIBSurface m_line;
};

// "int", a tab and "x": int in blue, the tab one space wide (column 3 to 4),
// x black at column 4 (32 pixels at size 16).
TEST_F(TextDrawing, KeywordsTabsAndColumns) {
    EXPECT_EQ(Draw("int\tx"), 5);
    EXPECT_GT(Count(m_line, 0, 24, Blue), 10);
    EXPECT_EQ(Count(m_line, 0, 24, Dark), 0);
    EXPECT_EQ(Count(m_line, 24, 32, Inked), 0);
    EXPECT_GT(Count(m_line, 32, 40, Dark), 5);
    EXPECT_EQ(Count(m_line, 32, 40, Blue), 0);
    EXPECT_EQ(Count(m_line, 40, 200, Inked), 0);
}

// Digits end a word: abc1 is abc and 1, and int1 colours its int.
TEST_F(TextDrawing, DigitsEndAWord) {
    Draw("abc1");
    EXPECT_EQ(m_pane.tokens, (std::vector<std::string>{"abc", "1"}));
    Draw("int1");
    EXPECT_EQ(m_pane.tokens, (std::vector<std::string>{"int", "1"}));
    EXPECT_GT(Count(m_line, 0, 24, Blue), 10);
    EXPECT_EQ(Count(m_line, 24, 32, Blue), 0);
    // Letters and double-byte characters make one word.
    Draw("a\x82\xA0_b c");
    EXPECT_EQ(m_pane.tokens, (std::vector<std::string>{"a\x82\xA0_b", " ", "c"}));
}

// A double-byte character is 16 pixels and two columns; a tab after it goes
// to column 4.
TEST_F(TextDrawing, DoubleByteCharactersTakeTwoColumns) {
    EXPECT_EQ(Draw("\x82\xA0\tx"), 5);
    EXPECT_GT(Count(m_line, 0, 16, Dark), 10);
    EXPECT_EQ(Count(m_line, 16, 32, Inked), 0);
    EXPECT_GT(Count(m_line, 32, 40, Dark), 5);
}

// The comment colour from "//" on, whatever the word's colour.
TEST_F(TextDrawing, CommentsAreGreen) {
    EXPECT_EQ(Draw("x //int"), 7);
    EXPECT_GT(Count(m_line, 0, 8, Dark), 5);
    EXPECT_EQ(Count(m_line, 0, 8, Green), 0);
    EXPECT_GT(Count(m_line, 16, 56, Green), 20);
    EXPECT_EQ(Count(m_line, 16, 56, Blue), 0);
}

// A lead byte with nothing after it draws alone and ends the line; a NUL
// ends the line too.
TEST_F(TextDrawing, ALeadByteAtTheEndDrawsAlone) {
    EXPECT_EQ(Draw("a\x82"), 3);
    EXPECT_EQ(Draw(std::string("\x82\0zz", 4)), 2);
    EXPECT_EQ(Count(m_line, 16, 200, Inked), 0);
    EXPECT_EQ(Draw(""), 0);
    EXPECT_EQ(Count(m_line, 0, 200, Inked), 0);
}

// The variable viewer's copy: no keyword colours, the ideographic space a
// pale box, rows as high as the font.
TEST_F(TextDrawing, TheViewerCopyMarksIdeographicSpacesOnly) {
    m_pane.m_variant = CTestTextPane::Variant::kVariableViewer;
    EXPECT_EQ(m_pane.LinePitch(), 16);
    EXPECT_EQ(Draw("int\x81\x40x"), 6);
    EXPECT_TRUE(m_pane.tokens.empty());
    EXPECT_EQ(Count(m_line, 0, 24, Blue), 0);
    EXPECT_GT(Count(m_line, 0, 24, Dark), 10);
    const auto pale = [](Rgb c) { return c.b > 200 && c.r < 235 && c.r > 150 && c.g < 235 && c.g > 150; };
    EXPECT_GT(Count(m_line, 24, 40, pale), 10);
    EXPECT_GT(Count(m_line, 40, 48, Dark), 5);
    EXPECT_EQ(m_pane.m_textColour, (Rgb{0, 0, 0}));
}

// A text pane in a 300 x 100 tool window in process.
class TextPane : public testing::Test {
protected:
    void SetUp() override {
        pw::SetBackend(pw::Backend::kInProcess);
        m_frame.m_style = pw::style::kOverlappedWindow | pw::style::kVisible | pw::style::kClipChildren;
        m_frame.m_x = 0;
        m_frame.m_y = 0;
        m_frame.m_width = 300;
        m_frame.m_height = 100;
        ASSERT_TRUE(m_frame.Create(0));
        for (int i = 0; i < 20; ++i)
            m_pane.lines.push_back("line " + std::to_string(i));
        ASSERT_TRUE(m_pane.Create(m_frame.GetHandle()));
        pw::MoveWindow(m_pane.GetHandle(), 0, 0, 300, 100);
        pw::SetFocus(m_pane.GetHandle());
        Pump();
    }
    void TearDown() override {
        pw::DestroyWindow(m_frame.GetHandle());
        Pump();
        pw::SetBackend(pw::Backend::kAuto);
    }
    int Position() {
        pw::ScrollInfo info;
        info.mask = pw::scrollmask::kPos;
        pw::GetScrollInfo(m_pane.GetHandle(), pw::kScrollBarVertical, info);
        return info.pos;
    }
    void Wheel(int steps) {
        pw::HostEvent e;
        e.kind = pw::HostEventKind::kWheel;
        e.wheel = steps;
        pw::InjectEvent(m_frame.GetHandle(), e);
        Pump();
    }

    CFrameWnd m_frame;
    CTestTextPane m_pane;
};

// 100 pixels hold five lines of 17: the 15 below are white.
TEST_F(TextPane, ShowsWholeLinesOnlyWithWhiteBelow) {
    pw::Rect client;
    pw::GetClientRect(m_pane.GetHandle(), client);
    ASSERT_EQ(client.Height(), 100);
    m_pane.drawn.clear();
    pw::InvalidateWindow(m_pane.GetHandle());
    EXPECT_EQ(m_pane.drawn, (std::vector<int>{0, 1, 2, 3, 4}));
    win32only::CDIBSurface& buffer = m_pane.m_backBuffer;
    int inkBelow = 0;
    for (int y = 85; y < 100; ++y)
        for (int x = 0; x < buffer.GetWidth(); ++x)
            inkBelow += PixelAt(buffer, x, y) == Rgb{255, 255, 255} ? 0 : 1;
    EXPECT_EQ(inkBelow, 0);
    // The gap row under each line and the left margin are white too.
    for (int x = 0; x < buffer.GetWidth(); ++x)
        ASSERT_EQ(PixelAt(buffer, x, 16), (Rgb{255, 255, 255})) << x;
    for (int y = 0; y < 85; ++y)
        ASSERT_EQ(PixelAt(buffer, 2, y), (Rgb{255, 255, 255})) << y;
}

// Each wheel message scrolls three lines, down when turned towards the user.
TEST_F(TextPane, TheWheelScrollsThreeLinesEachWay) {
    EXPECT_EQ(Position(), 0);
    Wheel(-1);
    EXPECT_EQ(Position(), 3);
    Wheel(-2);  // one message, whatever its delta
    EXPECT_EQ(Position(), 6);
    Wheel(1);
    EXPECT_EQ(Position(), 3);
    m_pane.drawn.clear();
    pw::InvalidateWindow(m_pane.GetHandle());
    EXPECT_EQ(m_pane.drawn, (std::vector<int>{3, 4, 5, 6, 7}));
    Wheel(5);
    EXPECT_EQ(Position(), 0);
}

// The balloon: its lines, its size, and a click that closes it.
TEST_F(TextPane, BalloonLinesSizeAndClick) {
    pw::HostEvent move;
    move.kind = pw::HostEventKind::kMouseMove;
    move.x = 30;
    move.y = 10;
    pw::InjectEvent(m_frame.GetHandle(), move);
    Pump();
    dpanalysis::CBalloonHelp balloon;
    ASSERT_TRUE(balloon.Show(m_pane.GetHandle(), "a\nbc"));
    EXPECT_EQ(balloon.m_lines, (std::vector<std::string>{"a", "bc"}));
    pw::Rect rect;
    pw::GetWindowRect(balloon.m_balloon, rect);
    EXPECT_EQ(rect, (pw::Rect{50, 30, 66, 58}));  // 16 x 28 at the mouse + 20, 20

    balloon.Update("");
    EXPECT_TRUE(balloon.m_lines.empty());
    balloon.Update("a\n");
    EXPECT_EQ(balloon.m_lines, (std::vector<std::string>{"a"}));
    balloon.Update("\x82\xA0\n\nb");
    EXPECT_EQ(balloon.m_lines, (std::vector<std::string>{"\x82\xA0", "", "b"}));

    ASSERT_TRUE(balloon.Show(m_pane.GetHandle(), "ab"));
    const WindowHandle shown = balloon.m_balloon;
    pw::HostEvent click;
    click.kind = pw::HostEventKind::kButtonDown;
    click.x = 52;
    click.y = 32;
    pw::InjectEvent(m_frame.GetHandle(), click);
    Pump();
    EXPECT_FALSE(pw::IsWindow(shown));
    EXPECT_EQ(balloon.m_balloon, shown);  // the handle stays stored
    balloon.Update("cd");                 // and updating it does nothing
    EXPECT_FALSE(pw::IsWindow(shown));
}

}  // namespace
