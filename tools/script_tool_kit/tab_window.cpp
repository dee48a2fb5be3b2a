/*
 * Draws a bar of tab labels and shows one child window below it. Refresh runs the drawing path in
 * its fixed order: Measure sizes the strip from the captions, DrawStrip paints the labels into it,
 * Compose copies it into the back buffer, and the invalidated window then paints from that buffer.
 * Mouse moves and a 100 ms timer set the hovered tab, a left button release selects one, and both
 * go through HitTest, which uses the widths Measure stored. The fonts are made in OnCreate, so
 * tabs are added after Create.
 */
#include "tools/script_tool_kit/tab_window.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "platform/window/window.h"
#include "tools/script_tool_kit/stored_settings.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

constexpr std::uintptr_t kHoverTimer = 1;
constexpr Rgb kHoverColour{255, 255, 192};
constexpr Rgb kBlack{0, 0, 0};

}  // namespace

CTabWindow::CTabWindow()
    : m_shadow(SysColor(pw::syscolor::kButtonShadow)),
      m_face(SysColor(pw::syscolor::kButtonFace)),
      m_light(SysColor(pw::syscolor::kLight3D)),
      m_highlight(SysColor(pw::syscolor::kButtonHighlight)) {
    for (win32only::CFont* font : {&m_normalFont, &m_boldFont}) {
        font->m_faceName = common::SJ("ＭＳ ゴシック");
        font->m_weight = 400;
    }
}

CTabWindow::~CTabWindow() = default;

bool CTabWindow::Create(WindowHandle parent, platform::InstanceHandle instance) {
    m_tabs.clear();
    m_className = m_tabClassName;
    m_exStyle = 0;
    m_style = pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren;
    m_parent = parent;
    m_x = 0;
    m_y = 0;
    m_width = m_defaultWidth;
    m_height = 400;
    if (m_widthKey) {
        // The splitter keeps its left pane between 4 and its width - 6; a
        // parent not laid out yet bounds it by the screen.
        pw::Rect client;
        pw::GetClientRect(parent, client);
        const int room =
            client.Width() >= 10 ? client.Width() : pw::GetSystemMetrics(pw::metric::kVirtualScreenWidth);
        // In a parent 400 pixels wide the stored width may run from 4 to 394.
        m_width = ReadStoredWidth(m_widthKey, kWidthValue, m_width, 4, room - 6);
    }
    return CWindow::Create(instance);
}

LResult CTabWindow::OnCreate(WindowHandle, WParam, LParam) {
    m_normalFont.m_size = m_fontSize * 2;
    m_boldFont.m_size = m_fontSize * 2;
    m_boldFont.m_weight = 700;
    // -1 is the Win32 answer to a create message that abandons the window; without the fonts no
    // label could be measured.
    if (!m_normalFont.Create() || !m_boldFont.Create())
        return -1;
    m_timer = pw::SetTimer(m_window, kHoverTimer, 100);
    return 0;
}

LResult CTabWindow::OnDestroy(WindowHandle window, WParam, LParam) {
    // The width has to be read here, while the window still has a rectangle.
    pw::Rect rect;
    if (m_widthKey && pw::GetWindowRect(window, rect))
        WriteStoredValue(m_widthKey, kWidthValue, static_cast<std::uint32_t>(rect.Width()));
    if (m_timer)
        pw::KillTimer(window, m_timer);
    m_timer = 0;
    return 0;
}

void CTabWindow::AddTab(const std::string& caption, WindowHandle child) {
    m_tabs.push_back({child, caption, 0});
    // The first tab selects itself. A later child is neither moved nor hidden here and stays as
    // its owner made it until the selection changes.
    if (m_tabs.size() == 1)
        SelectTab(0);
    Refresh();
}

void CTabWindow::SelectTab(int index) {
    if (index == m_selected)
        return;
    // Set before Refresh, because Measure and DrawStrip choose the bold font by it.
    m_selected = index;
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i)
        pw::ShowWindow(m_tabs[i].child, i == index ? pw::kShow : pw::kShowHide);
    if (index >= 0 && index < static_cast<int>(m_tabs.size())) {
        const WindowHandle child = m_tabs[index].child;
        pw::SetFocus(child);
        pw::MoveWindow(child, 0, BarHeight(), client.Width(), client.Height() - BarHeight());
        // Shown again, it paints itself (there is no update region).
        pw::InvalidateWindow(child);
    }
    Refresh();
}

int CTabWindow::HitTest(int x, int y) {
    // Compose puts the strip at x = 2, so the labels cover x from 2 up to the strip's width + 1.
    if (y < 0 || y >= BarHeight() || x < 0 || x >= m_strip.GetWidth() + 2)
        return -1;
    int left = 2;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
        const int width = m_tabs[i].textWidth + 2 * m_labelMargin;
        if (x >= left && x < left + width)
            return i;
        left += width;
    }
    return -1;
}

LResult CTabWindow::OnSize(WindowHandle, WParam, LParam second) {
    // Sizes are unsigned 16-bit halves, unlike mouse positions, so the mask removes a sign.
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    if (width == 0 || height == 0)
        return 0;
    // The buffer has to fit the new width before Compose draws its frame. The labels need no new
    // Measure, as their widths depend on text, font and margin alone.
    CreateBackBuffer(width);
    DrawStrip();
    Compose();
    if (m_selected >= 0 && m_selected < static_cast<int>(m_tabs.size()))
        pw::MoveWindow(m_tabs[m_selected].child, 0, BarHeight(), width, height - BarHeight());
    return 0;
}

LResult CTabWindow::OnPaint(WindowHandle window, WParam, LParam) {
    PaintSurface(window, m_backBuffer);
    return 0;
}

LResult CTabWindow::OnMouseMove(WindowHandle, WParam, LParam second) {
    SetHovered(HitTest(pw::PointX(second), pw::PointY(second)));
    return 0;
}

LResult CTabWindow::OnTimer(WindowHandle window, WParam, LParam) {
    // Also clears the hover once the mouse has left the window.
    pw::Point cursor = pw::GetCursorPos();
    pw::ScreenToClient(window, cursor);
    SetHovered(HitTest(cursor.x, cursor.y));
    return 0;
}

LResult CTabWindow::OnLButtonUp(WindowHandle, WParam, LParam second) {
    const int index = HitTest(pw::PointX(second), pw::PointY(second));
    if (index != -1)
        SelectTab(index);
    return 0;
}

void CTabWindow::SetHovered(int index) {
    // Without this test each timer tick would redraw the bar even with the mouse at rest.
    if (index == m_hovered)
        return;
    m_hovered = index;
    Refresh();
}

void CTabWindow::Refresh() {
    Measure();
    DrawStrip();
    Compose();
    pw::InvalidateWindow(m_window);
}

void CTabWindow::CreateBackBuffer(int width) {
    m_backBuffer.Create(m_window, width, BarHeight());
}

void CTabWindow::Measure() {
    int total = 0;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
        // The selected caption is measured in bold, so a change of selection can shift the labels
        // to its right.
        win32only::CFont& font = i == m_selected ? m_boldFont : m_normalFont;
        m_tabs[i].textWidth = font.MeasureText(m_tabs[i].caption);
        total += m_tabs[i].textWidth + 2 * m_labelMargin;
    }
    if (total > 0)
        m_strip.Create(m_window, total, m_labelHeight);
    else
        m_strip.Destroy();
}

void CTabWindow::DrawStrip() {
    if (!m_strip.IsCreated())
        return;
    FillRect24(m_strip, 0, 0, m_strip.GetWidth(), m_strip.GetHeight(), m_shadow);
    int left = 0;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
        const Tab& tab = m_tabs[i];
        const int width = tab.textWidth + 2 * m_labelMargin;
        // With the default sizes the selected label starts at row 1 and is 19 high, the others at
        // row 2 and 18 high; both end with row 19, the strip's last.
        const int s = i == m_selected ? 1 : 0;
        const int top = m_topGap - s;
        const int height = m_labelHeight + s - m_topGap;
        FillRect24(m_strip, left, top, width, height, i == m_hovered ? kHoverColour : m_face);
        if (s)
            m_boldFont.TextOut(m_strip, left + m_labelMargin, top + m_labelMargin, tab.caption, 0);
        else
            m_normalFont.TextOut(m_strip, left + m_labelMargin, top + m_labelMargin, tab.caption,
                                 SysColor(pw::syscolor::kButtonShadow).Packed());
        FillRect24(m_strip, left, top, width, 1, m_highlight);
        FillRect24(m_strip, left, top, 1, height, m_highlight);
        if (!s)
            FillRect24(m_strip, left, m_labelHeight - 1, width, 1, m_shadow);
        FillRect24(m_strip, left + width - 1, top, 1, height, kBlack);
        left += width;
    }
}

void CTabWindow::Compose() {
    if (!m_backBuffer.IsCreated())
        return;
    const int width = m_backBuffer.GetWidth();
    const int height = m_backBuffer.GetHeight();
    FillRect24(m_backBuffer, 0, 0, width, height, m_shadow);
    FillRect24(m_backBuffer, 0, 0, width, 1, kBlack);
    FillRect24(m_backBuffer, 0, height - 1, width, 1, m_light);
    FillRect24(m_backBuffer, 0, 0, 1, height - 1, kBlack);
    FillRect24(m_backBuffer, width - 1, 0, 1, height - 1, m_light);
    // Drawn last across the full width: in a bar 23 high, rows 21 and 22 are both light, also at x
    // = 0.
    FillRect24(m_backBuffer, 0, height - 2, width, 1, m_light);
    if (!m_strip.IsCreated())
        return;
    // A strip wider than the bar is cut at its right edge. In a bar 2 pixels wide or less, columns
    // is 0 or below and the loop copies nothing.
    const int columns = std::min(m_strip.GetWidth(), width - 2);
    // Four bytes a pixel, strip row 0 to buffer row 1, which leaves the black top line uncovered.
    for (int row = 0; row < m_strip.GetHeight() && row + 1 < height && columns > 0; ++row)
        std::copy_n(m_strip.GetPixelAddress(0, row), static_cast<std::size_t>(columns) * 4,
                    m_backBuffer.GetPixelAddress(2, row + 1));
}

}  // namespace dpanalysis
