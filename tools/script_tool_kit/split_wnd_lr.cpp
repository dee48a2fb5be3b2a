/*
 * Divides a window into a left and a right pane with a bar two pixels wide between them, which the
 * user drags. The bar has no window of its own: it is the strip of this window that the panes
 * leave free, so its mouse messages arrive here. Pressing the button starts a drag, moves and the
 * release go through MoveBar, and m_dragging links these steps. OnSize lays the panes out again
 * when the window changes size.
 */
#include "tools/script_tool_kit/split_wnd_lr.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/tool_window.h"
#include "tools/script_tool_kit/kit_drawing.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

// Gives each splitter a window class name of its own.
int g_splitterClassCounter = 0;

}  // namespace

CSplitWndLR::CSplitWndLR() : m_sizingCursor(pw::LoadCursor(pw::cursor::kSizeWE)) {}

void CSplitWndLR::PreCreate() {
    m_style = pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren;
    m_x = 0;
    m_y = 0;
}

bool CSplitWndLR::Create(WindowHandle parent, platform::InstanceHandle instance) {
    m_parent = parent;
    PreCreate();
    m_className = "DPAnalysis_SplitWndLRClass" + std::to_string(g_splitterClassCounter++);
    return CWindow::Create(instance);
}

LResult CSplitWndLR::OnPaint(WindowHandle window, WParam, LParam) {
    // The face colour shows only in the bar: the panes are clipped out.
    pw::Rect client;
    pw::GetClientRect(window, client);
    if (client.Width() < 1 || client.Height() < 1)
        return 0;
    win32only::CDIBSurface face;
    if (face.Create(window, client.Width(), client.Height())) {
        FillRect24(face, 0, 0, client.Width(), client.Height(), SysColor(pw::syscolor::kButtonFace));
        PaintSurface(window, face);
    }
    return 0;
}

LResult CSplitWndLR::OnSize(WindowHandle window, WParam, LParam second) {
    if (!pw::IsWindow(window))
        return 0;
    // The masks keep the low 16 bits, giving sizes from 0 to 65535.
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    int left = 0;
    if (m_leftPane) {
        pw::Rect rect;
        pw::GetWindowRect(m_leftPane, rect);
        // The left pane keeps its width and the right one takes the rest: at width 400 with a left
        // pane of 120, the right pane starts at 122 and is 278 wide.
        left = std::max(rect.Width(), 4);
        pw::MoveWindow(m_leftPane, 0, 0, left, height);
    }
    if (m_rightPane)
        pw::MoveWindow(m_rightPane, left + 2, 0, width - left - 2, height);
    return 0;
}

LResult CSplitWndLR::OnLButtonDown(WindowHandle window, WParam, LParam) {
    if (!m_dragging) {
        // The mouse leaves the narrow bar at once, so capture is needed to keep its moves coming
        // here.
        pw::SetCapture(window);
        m_dragging = true;
    }
    return 0;
}

LResult CSplitWndLR::OnMouseMove(WindowHandle, WParam first, LParam second) {
    pw::SetCursor(m_sizingCursor);
    // An exact match: the bar does not follow while another button or a modifier key is reported
    // too.
    if (first == pw::kButtonLeft && m_dragging)
        MoveBar(pw::PointX(second));
    return 0;
}

LResult CSplitWndLR::OnLButtonUp(WindowHandle, WParam, LParam second) {
    if (m_dragging) {
        pw::ReleaseCapture();
        m_dragging = false;
        MoveBar(pw::PointX(second));
    }
    return 0;
}

LResult CSplitWndLR::OnDestroy(WindowHandle, WParam, LParam) {
    // Gives the capture back if the window goes away in the middle of a drag.
    if (m_dragging) {
        pw::ReleaseCapture();
        m_dragging = false;
    }
    return 0;
}

LResult CSplitWndLR::OnMove(WindowHandle, WParam, LParam second) {
    // The casts keep the sign, so 0xFFFE is read as -2.
    m_lastX = static_cast<std::int16_t>(second & 0xFFFF);
    m_lastY = static_cast<std::int16_t>((second >> 16) & 0xFFFF);
    return 0;
}

void CSplitWndLR::MoveBar(int x) {
    pw::Rect client;
    pw::GetClientRect(m_window, client);
    const int width = client.Width();
    pw::Rect leftRect;
    pw::Rect rightRect;
    pw::GetWindowRect(m_leftPane, leftRect);
    pw::GetWindowRect(m_rightPane, rightRect);
    // Leaves each pane at least 4 pixels: at width 400, x ends at 394 at most and the right pane
    // covers 396 to 399.
    x = std::max(x, 4);
    x = std::min(x, width - 6);
    pw::MoveWindow(m_leftPane, 0, 0, x, leftRect.Height());
    pw::MoveWindow(m_rightPane, x + 2, 0, width - x - 2, rightRect.Height());
    pw::InvalidateWindow(m_window);
}

}  // namespace dpanalysis
