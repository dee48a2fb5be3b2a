/*
 * Runs a scrolling text pane: a child window with a window class of its own, a back buffer the
 * size of the client area, and two scroll bars whose state can be held in memory. HoldScrollState
 * copies the bars into m_heldBars, position queries then answer from that copy, and
 * FlushScrollState writes it back to the window. Paging, sizing and scrolling flush first, so that
 * they start from current bars. Painting only presents the back buffer.
 */
#include "tools/log_viewer/text_child_wnd.h"

#include <algorithm>
#include <string>

#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "tools/script_tool_kit/kit_drawing.h"

namespace dplogviewer {
namespace {

namespace pw = platform::window;

constexpr std::uint32_t kExClientEdge = 0x00000200;
int g_classCounter = 0;

}  // namespace

CTextChildWnd::CTextChildWnd() {
    m_columnRangeEnd = 1;
}

CTextChildWnd::~CTextChildWnd() {
    DestroyWindowAndClass();
    m_glyphs.Clear();
}

bool CTextChildWnd::Create(WindowHandle parent, platform::InstanceHandle instance) {
    m_glyphs.Clear();
    // Has to run before m_className changes, since it unregisters the old class by that name.
    DestroyWindowAndClass();
    m_className = "DPLogViewer_TextChildWnd" + std::to_string(g_classCounter++);
    m_classStyle = pw::classstyle::kHRedraw | pw::classstyle::kVRedraw | pw::classstyle::kDoubleClicks;
    m_exStyle = kExClientEdge;
    m_style = pw::style::kChild;
    m_x = 0;
    m_y = 0;
    m_width = 600;
    m_height = 400;
    m_parent = parent;
    return dpanalysis::CWindow::Create(instance);
}

void CTextChildWnd::DestroyWindowAndClass() {
    m_scrollHeld = false;
    // The window goes before its class, as a class with a live window cannot be unregistered.
    if (m_window != platform::kNoWindow && pw::IsWindow(m_window))
        pw::DestroyWindow(m_window);
    m_window = platform::kNoWindow;
    if (m_classRegistered) {
        pw::UnregisterWindowClass(m_className);
        m_classRegistered = false;
    }
}

bool CTextChildWnd::HoldScrollState() {
    if (m_scrollHeld)
        return true;
    if (m_window == platform::kNoWindow)
        return false;
    for (int bar : {pw::kScrollBarHorizontal, pw::kScrollBarVertical}) {
        pw::ScrollInfo& held = m_heldBars[bar];
        held.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
        // Holding is refused when a bar's visibility disagrees with its range. m_scrollHeld is set
        // only after both bars pass, so a half-filled copy is not taken for a held state.
        if (!pw::GetScrollInfo(m_window, bar, held) ||
            pw::IsScrollBarShown(m_window, bar) != pw::ScrollRangeShows(held))
            return false;
    }
    m_scrollHeld = true;
    return true;
}

void CTextChildWnd::FlushScrollState() {
    if (!m_scrollHeld)
        return;
    UpdateHeldBars();
    // Cleared before the bars are written: should a write resize the client area and lead into
    // OnSize, the flush there returns at once.
    m_scrollHeld = false;
    for (int bar : {pw::kScrollBarVertical, pw::kScrollBarHorizontal}) {
        pw::ScrollInfo info = m_heldBars[bar];
        info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
        pw::SetScrollInfo(m_window, bar, info);
    }
}

void CTextChildWnd::SetVerticalPage(int n) {
    if (m_window == platform::kNoWindow)
        return;
    FlushScrollState();
    UpdateVScroll(m_window, n);
}

void CTextChildWnd::SetHorizontalPage(int n) {
    if (m_window == platform::kNoWindow)
        return;
    FlushScrollState();
    UpdateHScroll(m_window, n);
}

void CTextChildWnd::ResetHorizontalScroll() {
    if (m_window == platform::kNoWindow)
        return;
    FlushScrollState();
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos;
    info.min = 0;
    // With m_columnRangeEnd at 1, 100 columns give a maximum of 101, and no columns give 1.
    info.max = GetColumnCount() + m_columnRangeEnd;
    info.page = static_cast<unsigned>(std::max(0, m_lastWidth / kCellWidth));
    info.pos = 0;
    pw::SetScrollInfo(m_window, pw::kScrollBarHorizontal, info);
}

int CTextChildWnd::VerticalPosition() {
    if (m_scrollHeld) {
        // Brings the copy up to date first; the window's own bar can lag behind until the next
        // flush.
        UpdateHeldBars();
        return m_heldBars[pw::kScrollBarVertical].pos;
    }
    return m_window == platform::kNoWindow ? 0 : pw::GetScrollPos(m_window, pw::kScrollBarVertical);
}

int CTextChildWnd::HorizontalPosition() {
    if (m_scrollHeld) {
        UpdateHeldBars();
        return m_heldBars[pw::kScrollBarHorizontal].pos;
    }
    return m_window == platform::kNoWindow ? 0 : pw::GetScrollPos(m_window, pw::kScrollBarHorizontal);
}

void CTextChildWnd::FillRow(int x, int y, int width, int height) {
    dpanalysis::FillRect24(m_backBuffer, x, y, width, height, dpanalysis::Rgb{255, 255, 255});
}

LResult CTextChildWnd::OnSize(WindowHandle window, WParam, LParam second) {
    FlushScrollState();
    // Keeps the low 16 bits as an unsigned size: 40000 stays 40000 even if PointX yields it as
    // -25536.
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    if (width != m_lastWidth || height != m_lastHeight || !m_backBuffer.IsCreated()) {
        m_backBuffer.Destroy();
        // Zeroed first, so a failed Create leaves no stale size behind and the next size message
        // tries again.
        m_lastWidth = 0;
        m_lastHeight = 0;
        if (!m_backBuffer.Create(window, width, height))
            return 0;
        m_lastWidth = width;
        m_lastHeight = height;
    }
    SetVerticalPage(height / kLinePitch);
    SetHorizontalPage(width / kCellWidth);
    Redraw();
    return 0;
}

LResult CTextChildWnd::OnPaint(WindowHandle window, WParam, LParam) {
    dpanalysis::PaintSurface(window, m_backBuffer);
    return 0;
}

LResult CTextChildWnd::Scroll(WindowHandle window, int bar, WParam first) {
    FlushScrollState();
    dpanalysis::StepScrollBar(window, bar, first);
    Redraw();
    return 0;
}

LResult CTextChildWnd::OnDestroy(WindowHandle window, WParam first, LParam second) {
    m_scrollHeld = false;
    // Forgetting the size makes a recreated window's first OnSize build the back buffer again,
    // even at the old dimensions.
    m_lastWidth = 0;
    m_lastHeight = 0;
    return dpanalysis::CTextChildWnd::OnDestroy(window, first, second);
}

}  // namespace dplogviewer
