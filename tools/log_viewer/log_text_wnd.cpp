#include "tools/log_viewer/log_text_wnd.h"

#include <algorithm>

#include "foundation/system/clipboard.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"

namespace dplogviewer {
namespace {

namespace pw = platform::window;

// One character of a line: its bytes and the cells it takes at column
// `column`. A tab reaches the next multiple of four cells, a double-byte
// character takes two, every other byte one (also a lead byte that ends
// the line without its second byte).
struct Character {
    std::size_t bytes;
    int cells;
};

Character CharacterAt(std::string_view line, std::size_t at, int column) {
    const auto c = static_cast<unsigned char>(line[at]);
    if (common::IsLeadByte(c) && at + 1 < line.size())
        return {2, 2};
    if (c == '\t')
        return {1, 4 - column % 4};
    return {1, 1};
}

}  // namespace

CLogTextWnd::CLogTextWnd(CLogWnd& log) : m_log(log) {}

CLogTextWnd::~CLogTextWnd() {
    if (m_log.View() == this)
        m_log.SetView(nullptr);
    if (m_popup)
        pw::DestroyMenu(m_popup);
}

bool CLogTextWnd::Create(WindowHandle parent, platform::InstanceHandle instance) {
    if (!CTextChildWnd::Create(parent, instance))
        return false;
    m_log.SetView(this);
    return true;
}

int CLogTextWnd::GetLineCount() {
    return static_cast<int>(m_log.Lines().size());
}

int CLogTextWnd::GetColumnCount() {
    return static_cast<int>(m_log.LongestLine());
}

void CLogTextWnd::OnTextAdded() {
    if (m_window == platform::kNoWindow)
        return;
    if (!FollowHeldBars()) {
        SetVerticalPage(m_lastHeight / kLinePitch);
        SetHorizontalPage(m_lastWidth / kCellWidth);
        ScrollToLine(GetLineCount() - 1, true);
    }
    // Rendered once before the window is next shown, however many texts
    // arrive until then.
    m_needsRender = true;
}

void CLogTextWnd::FollowOn(pw::ScrollInfo& vertical, pw::ScrollInfo& horizontal, int count,
                           int longest) const {
    // After a text the view always ends at the last line: either that line
    // was hidden and the view is moved to it, or it was in view, which (the
    // position being clamped to the range) means the view already ends at it
    // or everything fits. So the position is the one ScrollToLine gives the
    // last line, whatever it was before.
    const int line = count - 1;
    const int page = m_lastHeight / kLinePitch;
    vertical.min = 0;
    vertical.max = line;
    vertical.page = static_cast<unsigned>(std::max(0, page));
    vertical.pos = std::max(0, line - page / 2);
    pw::ClampScrollInfo(vertical);
    horizontal.min = 0;
    horizontal.max = longest + 1;
    horizontal.page = static_cast<unsigned>(std::max(0, m_lastWidth / kCellWidth));
    pw::ClampScrollInfo(horizontal);
}

bool CLogTextWnd::FollowHeldBars() {
    const int count = static_cast<int>(m_log.Lines().size());
    const int longest = static_cast<int>(m_log.LongestLine());
    if (ScrollStateHeld()) {
        // What a later text does to the bars depends on the present lines
        // alone (the vertical position being the one that brings the last
        // line into view, the horizontal one staying in a range that only
        // widens until a clear hands the bars over): it is worked out once,
        // when read. Here only whether a bar would appear or go, as those
        // members make it show.
        const bool showsVertical = count >= 2 && count > m_lastHeight / kLinePitch;
        const bool showsHorizontal = longest + 2 > m_lastWidth / kCellWidth;
        if (showsVertical == m_heldShowsVertical && showsHorizontal == m_heldShowsHorizontal) {
            m_heldCount = count;
            m_heldLongest = longest;
            m_heldBehind = true;
            return true;
        }
        // A bar that appears or goes resizes the client area: that change
        // is made by the window itself, from the state before this text.
        FlushScrollState();
        return false;
    }
    if (!HoldScrollState())
        return false;
    m_heldBehind = false;
    pw::ScrollInfo vertical = HeldBar(pw::kScrollBarVertical);
    pw::ScrollInfo horizontal = HeldBar(pw::kScrollBarHorizontal);
    FollowOn(vertical, horizontal, count, longest);
    m_heldShowsVertical = pw::ScrollRangeShows(vertical);
    m_heldShowsHorizontal = pw::ScrollRangeShows(horizontal);
    if (m_heldShowsVertical != pw::ScrollRangeShows(HeldBar(pw::kScrollBarVertical)) ||
        m_heldShowsHorizontal != pw::ScrollRangeShows(HeldBar(pw::kScrollBarHorizontal))) {
        FlushScrollState();
        return false;
    }
    HeldBar(pw::kScrollBarVertical) = vertical;
    HeldBar(pw::kScrollBarHorizontal) = horizontal;
    return true;
}

void CLogTextWnd::UpdateHeldBars() {
    if (!m_heldBehind)
        return;
    m_heldBehind = false;
    FollowOn(HeldBar(pw::kScrollBarVertical), HeldBar(pw::kScrollBarHorizontal), m_heldCount, m_heldLongest);
}

void CLogTextWnd::OnLinesCleared() {
    if (m_window == platform::kNoWindow)
        return;
    SetVerticalPage(0);
    SetHorizontalPage(0);
    if (pw::IsWindowShown(m_window))
        Redraw();
}

void CLogTextWnd::ScrollToLine(int line, bool onlyWhenHidden) {
    if (m_window == platform::kNoWindow)
        return;
    FlushScrollState();
    const int page = m_lastHeight / kLinePitch;
    const int position = VerticalPosition();
    if (onlyWhenHidden && position <= line && line < position + page)
        return;
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
    info.min = 0;
    info.max = GetLineCount() - 1;
    info.page = static_cast<unsigned>(std::max(0, page));
    info.pos = std::max(0, line - page / 2);
    pw::SetScrollInfo(m_window, pw::kScrollBarVertical, info);
}

void CLogTextWnd::Redraw() {
    FlushScrollState();
    DrawLines();
    m_needsRender = false;
    if (m_window != platform::kNoWindow)
        pw::InvalidateWindow(m_window);
}

void CLogTextWnd::RenderIfNeeded() {
    FlushScrollState();
    if (m_needsRender && m_window != platform::kNoWindow && pw::IsWindowShown(m_window))
        Redraw();
}

LResult CLogTextWnd::OnPaint(WindowHandle window, WParam first, LParam second) {
    FlushScrollState();
    if (m_needsRender) {
        DrawLines();
        m_needsRender = false;
    }
    return CTextChildWnd::OnPaint(window, first, second);
}

bool CLogTextWnd::IsSelected(const Box& box) const {
    const int ax = m_anchorX, ay = m_anchorY, cx = m_currentX, cy = m_currentY;
    if (ax == cx && ay == cy)
        return false;
    const int r = box.x + box.w;
    const int b = box.y + box.h;
    // A character counts as reached from the left when the start lies left
    // of its 80 % point.
    const int t = box.x + box.w * 8 / 10;
    const bool anchorOn = box.y <= ay && ay <= b;
    const bool currentOn = box.y <= cy && cy <= b;
    if (ay < box.y && cy > b)
        return true;
    if (cy < box.y && ay > b)
        return true;
    if (anchorOn && currentOn && ax <= t && cx >= r)
        return true;
    if (anchorOn && ax <= t && cy > b)
        return true;
    if (anchorOn && currentOn && ax >= r && cx <= t)
        return true;
    if (anchorOn && ax >= r && cy < box.y)
        return true;
    if (currentOn && ay < box.y && cx >= r)
        return true;
    if (currentOn && ay > b && cx <= t)
        return true;
    return false;
}

void CLogTextWnd::DrawCharacter(const std::string& character, int cells, int x, int y) {
    const bool blank = character == "\n" || character == "\t";
    CSurface* glyph = m_glyphs.GetGlyph(blank ? std::string(" ") : character, kCharHeight);
    if (!glyph)
        return;
    const int w = kCellWidth * cells;
    const int h = kCharHeight;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + w, m_backBuffer.GetWidth());
    const int bottom = std::min(y + h, m_backBuffer.GetHeight());
    if (left >= right || top >= bottom)
        return;
    const bool selected = IsSelected({left, top, right - left, bottom - top});
    const std::uint8_t background[4] = {static_cast<std::uint8_t>(selected ? 200 : 255),
                                        static_cast<std::uint8_t>(selected ? 200 : 255), 255, 255};
    for (int py = top; py < bottom; ++py) {
        std::uint8_t* pixel = m_backBuffer.GetPixelAddress(left, py);
        for (int px = left; px < right; ++px, pixel += 4) {
            int gx = px - x;
            // A tab's cells are blanks of one cell each.
            if (blank)
                gx %= kCellWidth;
            if (*glyph->GetAlphaAddress(gx, py - y) != 0) {
                pixel[0] = pixel[1] = pixel[2] = 0;
                pixel[3] = 255;
            } else {
                std::copy_n(background, 4, pixel);
            }
        }
    }
}

int CLogTextWnd::DrawRow(int line, int x0, int y) {
    if (line < 0 || line >= GetLineCount())
        return 0;
    const std::string_view text = m_log.Lines()[static_cast<std::size_t>(line)];
    const int width = m_backBuffer.GetWidth();
    int column = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Character c = CharacterAt(text, at, column);
        const int x = x0 + column * kCellWidth;
        // Past the right edge nothing more shows, and the row's fill starts
        // beyond it too.
        if (x >= width)
            return column;
        if (x + c.cells * kCellWidth > 0)
            DrawCharacter(std::string(text.substr(at, c.bytes)), c.cells, x, y);
        column += c.cells;
        at += c.bytes;
    }
    DrawCharacter("\n", 1, x0 + column * kCellWidth, y);
    return column;
}

void CLogTextWnd::DrawLines() {
    if (!m_backBuffer.IsCreated())
        return;
    const int width = m_backBuffer.GetWidth();
    const int height = m_backBuffer.GetHeight();
    const int page = height / kLinePitch;
    const int first = VerticalPosition();
    const int last = std::min(first + page, GetLineCount());
    const int x0 = kLeftMargin - HorizontalPosition() * kCellWidth;
    int k = 0;
    for (int i = first; i <= last; ++i, ++k) {
        const int y = kLinePitch * k;
        const int n = DrawRow(i, x0, y);
        FillRow(0, y, kLeftMargin, kLinePitch);
        const int end = std::max(0, x0 + kCellWidth * n);
        FillRow(end, y, width - end, kLinePitch);
        FillRow(0, y + kCharHeight, width, kLineGap);
    }
    const int below = kLinePitch * std::max(0, last - first + 1);
    FillRow(0, below, width, height - below);
}

template <class Visit>
void CLogTextWnd::WalkVisible(Visit visit) {
    const int page = m_lastHeight / kLinePitch;
    const int first = VerticalPosition();
    const int count = GetLineCount();
    const int last = std::min(first + page, count);
    const int x0 = kLeftMargin - HorizontalPosition() * kCellWidth;
    for (int i = first, k = 0; i <= last && i < count; ++i, ++k) {
        const std::string_view text = m_log.Lines()[static_cast<std::size_t>(i)];
        const int y = kLinePitch * k;
        int column = 0;
        for (std::size_t at = 0; at < text.size();) {
            const Character c = CharacterAt(text, at, column);
            visit(text.substr(at, c.bytes),
                  Box{x0 + column * kCellWidth, y, c.cells * kCellWidth, kCharHeight});
            column += c.cells;
            at += c.bytes;
        }
        visit(std::string_view("\n"), Box{x0 + column * kCellWidth, y, kCellWidth, kCharHeight});
    }
}

std::string CLogTextWnd::GetSelectedText() {
    std::string selected;
    if (m_anchorX == m_currentX && m_anchorY == m_currentY)
        return selected;
    WalkVisible([&](std::string_view character, const Box& box) {
        if (!IsSelected(box))
            return;
        if (character == "\n")
            selected += "\r\n";
        else
            selected += character;
    });
    // Line feeds inside the text get the carriage return a clipboard text
    // expects.
    std::string text;
    text.reserve(selected.size());
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (selected[i] == '\n' && (i == 0 || selected[i - 1] != '\r'))
            text += '\r';
        text += selected[i];
    }
    return text;
}

std::string CLogTextWnd::WholeLog() const {
    const CLogLines& lines = m_log.Lines();
    std::string text;
    text.reserve(lines.TextSize() + 2 * lines.size());
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void CLogTextWnd::CopyToClipboard() {
    std::string text = GetSelectedText();
    if (text.empty())
        text = WholeLog();
    win32only::CClipboard().SetText(text);
}

LResult CLogTextWnd::OnLButtonDown(WindowHandle window, WParam, LParam second) {
    pw::SetFocus(window);
    pw::SetCapture(window);
    m_anchorX = m_currentX = static_cast<int>(second & 0xFFFF);
    m_anchorY = m_currentY = static_cast<int>((second >> 16) & 0xFFFF);
    m_dragging = true;
    return 0;
}

LResult CLogTextWnd::OnMouseMove(WindowHandle, WParam, LParam second) {
    if (!m_dragging)
        return 0;
    // Captured, the mouse may be left of or above the window.
    m_currentX = std::max(0, static_cast<int>(pw::PointX(second)));
    m_currentY = std::max(0, static_cast<int>(pw::PointY(second)));
    Redraw();
    return 0;
}

LResult CLogTextWnd::OnLButtonUp(WindowHandle, WParam, LParam) {
    pw::ReleaseCapture();
    m_dragging = false;
    Redraw();
    return 0;
}

LResult CLogTextWnd::OnKeyDown(WindowHandle, WParam first, LParam) {
    if (first == 'C' && pw::GetKeyState(pw::vk::kControl) < 0)
        CopyToClipboard();
    return 0;
}

LResult CLogTextWnd::OnRButtonUp(WindowHandle window, WParam, LParam) {
    if (m_popup)
        pw::DestroyMenu(m_popup);
    m_popup = pw::CreatePopupMenu();
    pw::AppendMenuItem(m_popup, pw::menuflag::kString, kCommandCopy, common::SJ("ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ(&C)"));
    pw::AppendMenuItem(m_popup, pw::menuflag::kString, kCommandClear, common::SJ("ｸﾘｱ(&L)"));
    const pw::Point cursor = pw::GetCursorPos();
    pw::TrackPopupMenu(m_popup, window, cursor.x, cursor.y);
    return 0;
}

LResult CLogTextWnd::OnCommand(WindowHandle, WParam first, LParam) {
    if (pw::HighWord(first) != 0)
        return 0;
    switch (pw::LowWord(first)) {
        case kCommandCopy:
            CopyToClipboard();
            break;
        case kCommandClear:
            // The longest line stays: the horizontal range still reaches it.
            m_log.EraseLines();
            Redraw();
            break;
        default:
            break;
    }
    return 0;
}

LResult CLogTextWnd::OnDestroy(WindowHandle window, WParam first, LParam second) {
    if (m_log.View() == this)
        m_log.SetView(nullptr);
    return CTextChildWnd::OnDestroy(window, first, second);
}

}  // namespace dplogviewer
