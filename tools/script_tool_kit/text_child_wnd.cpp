/*
 * Shows lines of Shift-JIS text in a scrolling child window, colouring keywords and comments.
 * OnSize makes a back buffer of the window's size and sets the scroll pages; OnPaint draws the
 * visible lines into that buffer and then puts it on the window. The scroll positions are kept in
 * the scroll bars, counted in lines and in columns of half the font size, and are read again at
 * each paint. Wheel messages become scroll messages, which step the bar and ask for a repaint.
 * DrawText reports its width in columns, the unit OnPaint uses to find where a line's text ends.
 */
#include "tools/script_tool_kit/text_child_wnd.h"

#include <algorithm>
#include <string>

#include "foundation/text/sjis_literal.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

// Goes up with each PreCreate and never down, so each creation registers under a class name of its
// own.
int g_textClassCounter = 0;

constexpr Rgb kKeywordColour{0, 0, 255};
constexpr Rgb kCommentColour{0, 128, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kIdeographicSpaceColour{192, 192, 255};

// The second byte of a pair can equal an ASCII letter or sign, so text has to be walked from its
// start, pair by pair. Bytes 0xA1 to 0xDF are half-width katakana and count as single.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

// Digits are left out on purpose: int1 splits into int and 1, and int still gets its colour.
bool IsWordLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

// Only describes the font; SetFontSize makes it, at the latest when Create calls it.
CTextChildWnd::CTextChildWnd() {
    m_font.m_faceName = common::SJ("ＭＳ ゴシック");
    m_font.m_size = 16;
    m_font.m_weight = 400;
}

CTextChildWnd::~CTextChildWnd() = default;

void CTextChildWnd::PreCreate() {
    m_className = "DPAnalysis_TextChildWnd" + std::to_string(g_textClassCounter++);
    m_title.clear();
    m_style = pw::style::kChild | pw::style::kVisible | pw::style::kBorder | pw::style::kThickFrame;
}

// The font, the parent and the fields from PreCreate must be in place before CWindow::Create uses
// them. A font that fails does not make this return false.
bool CTextChildWnd::Create(WindowHandle parent) {
    SetFontSize(m_fontSize);
    m_parent = parent;
    PreCreate();
    if (!CWindow::Create(0))
        return false;
    pw::ShowWindow(m_window, pw::kShow);
    pw::InvalidateWindow(m_window);
    return true;
}

// Neither the scroll pages nor the picture follow by themselves: they keep the old size until the
// next OnSize and the next paint.
void CTextChildWnd::SetFontSize(int size) {
    m_fontSize = size;
    m_font.m_size = size;
    // A font that cannot be made leaves the window without one: its text is
    // then not drawn, and the window goes on.
    m_font.Create();
}

// The range includes its end, so 20 lines give 0 to 19, and an empty text gives an end of -1. The
// mask leaves the position out, so this call does not ask for a new one.
void CTextChildWnd::UpdateVScroll(WindowHandle window, int page) {
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage;
    info.min = 0;
    info.max = GetLineCount() - 1;
    info.page = static_cast<unsigned>(std::max(0, page));
    pw::SetScrollInfo(window, pw::kScrollBarVertical, info);
}

void CTextChildWnd::UpdateHScroll(WindowHandle window, int page) {
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage;
    info.min = 0;
    info.max = GetColumnCount() + m_columnRangeEnd;
    info.page = static_cast<unsigned>(std::max(0, page));
    pw::SetScrollInfo(window, pw::kScrollBarHorizontal, info);
}

void CTextChildWnd::EnsureLineVisible(int line) {
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    const int page = client.Height() / LinePitch();
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kPos;
    pw::GetScrollInfo(m_window, pw::kScrollBarVertical, info);
    if (line >= info.pos && line < info.pos + page)
        return;
    pw::ScrollInfo set;
    // The range goes along with the position, because the number of lines may have changed since
    // the last OnSize.
    set.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
    set.min = 0;
    set.max = GetLineCount() - 1;
    set.page = static_cast<unsigned>(std::max(0, page));
    set.pos = std::max(0, line - page / 2);
    pw::SetScrollInfo(m_window, pw::kScrollBarVertical, set);
}

void CTextChildWnd::SetTextColour(Rgb colour) {
    m_textColour = colour;
}

// Returns the columns used, with a double-byte character counting two: "int", a tab and "x" give 3
// + 1 + 1 = 5. Tab stops count from the start of the text, wherever x lies.
int CTextChildWnd::DrawText(win32only::CDIBSurface& dc, std::string_view text, int x, int y) {
    int columns = 0;
    int offset = 0;
    // Without a NUL, find gives the largest size_t and the text's own length wins.
    const std::size_t end = std::min(text.size(), text.find('\0'));
    // Text is drawn opaque: each piece fills its cells with the background
    // colour first, as the line's own background.
    const auto draw = [&](std::string_view piece, int cells) {
        FillRect24(dc, x + offset, y, cells * (m_fontSize / 2), m_fontSize, m_backColour);
        if (m_font.IsCreated())
            m_font.TextOut(dc, x + offset, y, piece, m_textColour.Packed());
    };
    const bool viewer = m_variant == Variant::kVariableViewer;
    std::size_t at = 0;
    while (viewer && at < end) {
        // The viewer's copy: character by character, no colours of its own.
        const auto c = static_cast<unsigned char>(text[at]);
        if (IsLeadByte(c)) {
            const std::size_t length = at + 1 < end ? 2 : 1;
            // The pair 0x81 0x40 is the ideographic space, which would be invisible; a pale square
            // of the same width stands in its place.
            if (length == 2 && c == 0x81 && static_cast<unsigned char>(text[at + 1]) == 0x40) {
                const Rgb before = m_textColour;
                SetTextColour(kIdeographicSpaceColour);
                draw("\x81\xA0", 2);  // a white square
                SetTextColour(before);
            } else {
                draw(text.substr(at, length), 2);
            }
            offset += m_fontSize;
            columns += 2;
            at += length;
        } else if (c == '\t') {
            // A tab takes at least one space: from column 3 it goes to 4, from column 4 on to 8.
            do {
                draw(" ", 1);
                offset += m_fontSize / 2;
                ++columns;
            } while (columns % 4 != 0);
            ++at;
        } else {
            draw(text.substr(at, 1), 1);
            offset += m_fontSize / 2;
            ++columns;
            ++at;
        }
    }
    while (!viewer && at < end) {
        // Cut the next token: a word of letters and double-byte characters
        // (digits end it), or any other single byte.
        const auto first = static_cast<unsigned char>(text[at]);
        std::size_t tokenEnd = at + 1;
        if (IsLeadByte(first) || IsWordLetter(first)) {
            tokenEnd = at;
            while (tokenEnd < end) {
                const auto c = static_cast<unsigned char>(text[tokenEnd]);
                // The second byte is skipped unread, since it could pass for a letter or a sign.
                // The minimum stops a lone lead byte from running past the end.
                if (IsLeadByte(c))
                    tokenEnd = std::min(end, tokenEnd + 2);
                else if (IsWordLetter(c))
                    ++tokenEnd;
                else
                    break;
            }
        }
        // The drawing helper takes its colour from m_textColour, so that field changes during a
        // token and must be put back. Otherwise a keyword's blue would become the base colour of
        // the next token.
        const Rgb remembered = m_textColour;
        const Rgb base = IsKeyword(text.substr(at, tokenEnd - at)) ? kKeywordColour : m_textColour;
        for (std::size_t i = at; i < tokenEnd;) {
            // Asked at each character with a pointer into the whole text, because "//" arrives as
            // two tokens of one byte each. The comment colour wins over the keyword's: int is
            // green in "x //int".
            SetTextColour(IsComment(text.data() + i) ? kCommentColour : base);
            const auto c = static_cast<unsigned char>(text[i]);
            if (IsLeadByte(c)) {
                // A lead byte at the end of the text has no second byte: it draws alone.
                const std::size_t length = i + 1 < end ? 2 : 1;
                draw(text.substr(i, length), 2);
                offset += m_fontSize;
                columns += 2;
                i += length;
            } else if (c == '\t') {
                // Spaces up to the next multiple of four columns, one at a time.
                do {
                    draw(" ", 1);
                    offset += m_fontSize / 2;
                    ++columns;
                } while (columns % 4 != 0);
                ++i;
            } else {
                draw(text.substr(i, 1), 1);
                offset += m_fontSize / 2;
                ++columns;
                ++i;
            }
        }
        SetTextColour(remembered);
        at = tokenEnd;
    }
    return columns;
}

void CTextChildWnd::FillLineBackground(int, win32only::CDIBSurface& dc, int left, int right, int top,
                                       int bottom) {
    FillRect24(dc, left, top, right - left, bottom - top, kWhite);
}

LResult CTextChildWnd::OnCreate(WindowHandle, WParam, LParam) {
    // Every system we run on sends the wheel as kMouseWheel.
    m_wheelMessage = 0;
    return 1;
}

// The back buffer matches the client area. With a width or height of zero it is dropped, and
// OnPaint then draws nothing.
LResult CTextChildWnd::OnSize(WindowHandle window, WParam, LParam second) {
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    if (width > 0 && height > 0)
        m_backBuffer.Create(window, width, height);
    else
        m_backBuffer.Destroy();
    UpdateVScroll(window, height / LinePitch());
    // Half of a font size below 2 rounds to 0, so 1 is used as the divisor instead.
    UpdateHScroll(window, width / (m_fontSize / 2 > 0 ? m_fontSize / 2 : 1));
    return 0;
}

LResult CTextChildWnd::OnPaint(WindowHandle window, WParam, LParam) {
    if (!m_backBuffer.IsCreated())
        return 0;
    // This variant starts each paint from the default colour; the others keep the one last set.
    if (m_variant == Variant::kDebugger)
        m_textColour = Rgb{};
    const bool viewer = m_variant == Variant::kVariableViewer;
    pw::Rect client;
    pw::GetClientRect(window, client);
    const int pitch = LinePitch();
    // Whole lines only: a height of 100 with a pitch of 17 gives five, and the 15 pixels left over
    // are filled below.
    const int visible = client.Height() / pitch;
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kPos;
    pw::GetScrollInfo(window, pw::kScrollBarVertical, info);
    const int first = info.pos;
    pw::GetScrollInfo(window, pw::kScrollBarHorizontal, info);
    const int scrollX = info.pos * m_fontSize / 2;
    const int last = std::min(GetLineCount(), first + visible);
    for (int i = first; i < last; ++i) {
        const int top = (i - first) * pitch;
        // With a horizontal scroll the text starts left of the margin and may run across it. The
        // margin is therefore filled after the text, not before.
        const int n = DrawLine(m_backBuffer, i, m_leftMargin - scrollX, top);
        // The viewer's rows paint their backgrounds down to the bottom; the
        // rows below paint over them.
        const int bottom = viewer ? client.bottom : top + pitch;
        if (m_leftMargin > 0)
            FillLineBackground(i, m_backBuffer, 0, m_leftMargin, top, bottom);
        // Starts where the text ends: 5 columns at size 16 with a margin of 4 and no scroll give
        // 44.
        FillLineBackground(i, m_backBuffer, n * m_fontSize / 2 + m_leftMargin - scrollX, client.right, top,
                           bottom);
        // DrawText covers only the font's height, so the gap rows under it need a fill of their
        // own across the full width.
        if (!viewer && m_lineGap > 0)
            FillLineBackground(i, m_backBuffer, client.left, client.right, top + m_fontSize, top + pitch);
    }
    // The position can lie past the last line, which makes the difference negative; it then counts
    // as 0 and the whole buffer turns white.
    const int below = std::max(0, last - first) * pitch;
    FillRect24(m_backBuffer, 0, below, m_backBuffer.GetWidth(), m_backBuffer.GetHeight() - below, kWhite);
    // Drawn after all lines and fills, so that none of them covers it.
    DrawOverlay(m_backBuffer);
    PaintSurface(window, m_backBuffer);
    return 0;
}

LResult CTextChildWnd::Scroll(WindowHandle window, int bar, WParam first) {
    StepScrollBar(window, bar, first);
    pw::InvalidateWindow(window);
    return 0;
}

LResult CTextChildWnd::OnVScroll(WindowHandle window, WParam first, LParam) {
    return Scroll(window, pw::kScrollBarVertical, first);
}

LResult CTextChildWnd::OnHScroll(WindowHandle window, WParam first, LParam) {
    return Scroll(window, pw::kScrollBarHorizontal, first);
}

LResult CTextChildWnd::OnMouseWheel(WindowHandle window, WParam first, LParam) {
    // Three lines a message, whatever its delta.
    const bool towardsUser = static_cast<std::int16_t>(pw::HighWord(first)) < 0;
    // Going through the scroll message lets the wheel share the path of the scroll bar, one line
    // at a time.
    for (int i = 0; i < 3; ++i)
        pw::SendMessage(window, pw::msg::kVScroll, towardsUser ? pw::scroll::kLineDown : pw::scroll::kLineUp,
                        0);
    return 0;
}

LResult CTextChildWnd::OnDestroy(WindowHandle, WParam, LParam) {
    m_backBuffer.Destroy();
    return 0;
}

}  // namespace dpanalysis
