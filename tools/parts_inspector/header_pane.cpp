/*
 * Routes a pane's window messages to the subclass's hooks and to the shared mouse and scroll bar
 * members, and holds two steps for subclasses to call: CreatePane for bars, fonts and margins, and
 * PaintPane for showing the two back buffers. PaintPane draws nothing itself; it copies what the
 * header and the rows last painted.
 */
#include "tools/parts_inspector/header_pane.h"

#include "platform/window/tool_window.h"
#include "platform/window/window.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

CHeaderPane::CHeaderPane(std::string className, std::uint32_t classStyle)
    : inspectorkit::CWindow(std::move(className),
                            inspectorkit::WindowClass{classStyle, pw::cursor::kArrow, 0xC0C0C0, 0}) {}

inspectorkit::LResult CHeaderPane::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                              inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate:
            OnCreate(window);
            return 0;
        case msg::kDestroy:
            OnDestroying();
            Destroy();
            return 0;
        case msg::kSize:
            // One value carries the new client size, the width in its low word and the height in
            // its high word.
            OnSize(pw::LowWord(static_cast<std::uintptr_t>(second)), pw::HighWord(static_cast<std::uintptr_t>(second)));
            return 0;
        case msg::kPaint:
            OnPaint(window);
            return 0;
        case msg::kHScroll:
            // The bar takes its new position first, so OnScrolled can read it and redraw from
            // there.
            m_hBar.OnScroll(pw::LowWord(first));
            OnScrolled();
            return 0;
        case msg::kVScroll:
            m_vBar.OnScroll(pw::LowWord(first));
            OnScrolled();
            return 0;
        case msg::kMouseMove:
        case msg::kLButtonUp:
        case msg::kMouseLeave:
            m_mouse.On(window, message, second);
            return 0;
        case msg::kLButtonDown:
            OnLButtonDown(window, second);
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CHeaderPane::CreatePane(platform::WindowHandle window, int margin, int rowHeight) {
    m_vBar.m_window = window;
    m_hBar.m_window = window;
    m_view.m_margin = margin;
    // Both fonts already exist at 16 pixels from the constructors; Create is called again to
    // remake them at the row height.
    m_view.m_font.m_size = rowHeight;
    m_view.m_font.Create();
    m_header.m_leftMargin = margin;
    m_header.m_textHeight = rowHeight;
    m_header.m_font.m_size = rowHeight;
    m_header.m_font.Create();
    m_header.m_background = 0xB4B4B4;
    m_header.m_items.clear();
}

void CHeaderPane::PaintPane(platform::WindowHandle window, int headerHeight) {
    auto copy = [window](win32only::CDIBSurface& buffer, int y) {
        // A buffer not yet made is skipped, so a paint arriving before the first resize copies
        // nothing.
        if (!buffer.IsCreated())
            return;
        pw::CopyToWindowCanvas(window, buffer.GetPixelAddress(0, 0), buffer.GetPitch(), buffer.GetWidth(),
                               buffer.GetHeight(), 0, y);
    };
    copy(m_header.m_buffer, 0);
    copy(m_view.m_buffer, headerHeight);
}

}  // namespace dpparts
