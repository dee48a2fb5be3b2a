/*
 * Adapts the script tool kit's tab window for the log viewer: it resets the selection at each
 * creation and puts one step of its own ahead of the base class's painting and timer handling.
 */
#include "tools/log_viewer/tab_window.h"

#include "platform/window/window.h"

namespace dplogviewer {
namespace {

namespace pw = platform::window;

}  // namespace

CTabWindow::CTabWindow() {
    m_tabClassName = "DPLogViewerTabWindow";
    m_defaultWidth = 600;
    m_widthKey = nullptr;
}

bool CTabWindow::Create(platform::WindowHandle parent, platform::InstanceHandle instance) {
    m_selected = -1;
    m_hovered = -1;
    return dpanalysis::CTabWindow::Create(parent, instance);
}

dpanalysis::LResult CTabWindow::OnPaint(platform::WindowHandle window, dpanalysis::WParam first,
                                        dpanalysis::LParam second) {
    if (m_tabs.empty()) {
        // Nothing covers the area below the bar: it shows the face colour.
        pw::Rect client;
        pw::GetClientRect(window, client);
        win32only::CDIBSurface below;
        // With a 320 x 200 client and a bar of 23 the surface is 320 x 177, painted at y = 23. If
        // it cannot be made, only this fill is skipped.
        if (below.Create(window, client.Width(), client.Height() - BarHeight())) {
            dpanalysis::FillRect24(below, 0, 0, below.GetWidth(), below.GetHeight(), m_face);
            dpanalysis::PaintSurface(window, below, 0, BarHeight());
        }
    }
    return dpanalysis::CTabWindow::OnPaint(window, first, second);
}

dpanalysis::LResult CTabWindow::OnTimer(platform::WindowHandle window, dpanalysis::WParam first,
                                        dpanalysis::LParam second) {
    // A lost selection (-1) comes back at the next tick; with two or more tabs it is left alone
    // here.
    if (m_tabs.size() == 1)
        SelectTab(0);
    return dpanalysis::CTabWindow::OnTimer(window, first, second);
}

}  // namespace dplogviewer
