#include "tools/log_viewer/tab_window.h"

#include "platform/window/window.h"

namespace dplogviewer {
namespace {

namespace pw = platform::window;

}  // namespace

bool CTabWindow::Create(platform::WindowHandle parent, platform::InstanceHandle instance) {
    m_tabs.clear();
    m_selected = -1;
    m_hovered = -1;
    m_className = "DPLogViewerTabWindow";
    m_exStyle = 0;
    m_style = pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren;
    m_x = 0;
    m_y = 0;
    m_width = 600;
    m_height = 400;
    m_parent = parent;
    return dpanalysis::CWindow::Create(instance);
}

dpanalysis::LResult CTabWindow::OnPaint(platform::WindowHandle window, dpanalysis::WParam first,
                                        dpanalysis::LParam second) {
    if (m_tabs.empty()) {
        // Nothing covers the area below the bar: it shows the face colour.
        pw::Rect client;
        pw::GetClientRect(window, client);
        win32only::CDIBSurface below;
        if (below.Create(window, client.Width(), client.Height() - BarHeight())) {
            dpanalysis::FillRect24(below, 0, 0, below.GetWidth(), below.GetHeight(), m_face);
            dpanalysis::PaintSurface(window, below, 0, BarHeight());
        }
    }
    return dpanalysis::CTabWindow::OnPaint(window, first, second);
}

dpanalysis::LResult CTabWindow::OnTimer(platform::WindowHandle window, dpanalysis::WParam first,
                                        dpanalysis::LParam second) {
    if (m_tabs.size() == 1)
        SelectTab(0);
    return dpanalysis::CTabWindow::OnTimer(window, first, second);
}

dpanalysis::LResult CTabWindow::OnDestroy(platform::WindowHandle window, dpanalysis::WParam,
                                          dpanalysis::LParam) {
    if (m_timer)
        pw::KillTimer(window, m_timer);
    m_timer = 0;
    return 0;
}

}  // namespace dplogviewer
