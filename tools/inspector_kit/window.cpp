/*
 * Gives each inspector window its own window class and one window, both tied to the life of a C++
 * object. Create registers the class, fills the kit's record and lets the record make the window;
 * from then on messages run from the kit's procedure through the record's callback to the router
 * and on to the virtual WindowProc. Destroy goes the other way, window first and class second, and
 * m_registered remembers whether this object still has a class to give back.
 */
#include "tools/inspector_kit/window.h"

#include "foundation/text/sjis_literal.h"
#include "platform/dialog/message_box.h"
#include "platform/window/tool_window.h"

namespace inspectorkit {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

// Only the fixed text goes through common::SJ; the class name is appended as it stands.
void ErrorBox(const char* utf8Text, const std::string& className, const char* caption) {
    platform::dialog::MessageBoxRequest request;
    request.text = common::SJ(utf8Text) + className;
    request.caption = caption;
    platform::dialog::ShowMessageBox(request);
}

}  // namespace

CWindow::CWindow(std::string className, const WindowClass& windowClass)
    : m_class(windowClass), m_className(std::move(className)) {
    // The record keeps a plain pointer into this object, which is why the object must stay at one
    // address while its window lives.
    m_record.m_callback = &m_router;
}

CWindow::~CWindow() {
    Destroy();
    // A window that destroyed itself may have left its class registered.
    if (m_registered && pw::UnregisterWindowClass(m_className))
        m_registered = false;
}

LResult CWindow::WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    return pw::DefWindowProc(window, message, first, second);
}

bool CWindow::AddWindowClass() {
    if (m_registered)
        return true;
    bool registered = false;
    if (m_class.background == kNoBackground)
        registered = pw::RegisterWindowClass(m_className, &win32only::CWindow::WindowProc, m_class.style);
    else
        registered = pw::RegisterWindowClassWithBackground(m_className, &win32only::CWindow::WindowProc,
                                                           m_class.style, m_class.background);
    if (!registered) {
        ErrorBox("ウィンドウクラス登録失敗\n", m_className, "CWindow/addWindowClass/error");
        return false;
    }
    // Set only on success: Destroy unregisters by name, so an object refused because the name was
    // taken must not remove the class of the object that holds it.
    m_registered = true;
    return true;
}

bool CWindow::Create(int width, int height, std::string_view title, std::uint32_t style, int x, int y,
                     WindowHandle parent, pw::MenuHandle menu, InstanceHandle) {
    if (!AddWindowClass())
        return false;
    m_record.m_className = m_className;
    m_record.m_title = std::string(title);
    m_record.m_style = style;
    m_record.m_x = x;
    m_record.m_y = y;
    m_record.m_width = width;
    m_record.m_height = height;
    m_record.m_parent = parent;
    m_record.m_menu = menu;
    const WindowHandle window = m_record.MakeWindow(false);
    if (window == platform::kNoWindow) {
        // Keeps GetHandle and a later Destroy from using a handle of the failed creation. The
        // class stays registered, so another Create goes straight to making the window.
        m_record.m_window = platform::kNoWindow;
        ErrorBox("ウィンドウ生成失敗\n", m_className, "CWindow/cleateWindow/error\n");
        return false;
    }
    pw::ShowWindow(window, pw::kShow);
    pw::InvalidateWindow(window);
    return true;
}

void CWindow::Destroy() {
    if (m_record.m_window != platform::kNoWindow) {
        const WindowHandle window = m_record.m_window;
        // Cleared before the call, because DestroyWindow sends messages to WindowProc: a handler
        // that calls Destroy again finds no window and does not destroy it twice.
        m_record.m_window = platform::kNoWindow;
        pw::DestroyWindow(window);
    }
    if (m_registered && pw::UnregisterWindowClass(m_className))
        m_registered = false;
}

bool CWindow::GetNormalRect(WindowHandle window, pw::Rect& rect) {
    const WindowHandle parent = pw::GetParent(window);
    if (parent == platform::kNoWindow)
        return pw::GetWindowPlacement(window, rect);
    if (!pw::GetWindowRect(window, rect))
        return false;
    // For a parent whose client area starts at (200, 100) on the screen, a child at (210, 130)
    // sized 100 x 50 gives {10, 30, 110, 80}. The new rectangle is complete before it is assigned,
    // so Width and Height still read the old one.
    pw::Point origin{rect.left, rect.top};
    pw::ScreenToClient(parent, origin);
    rect = {origin.x, origin.y, origin.x + rect.Width(), origin.y + rect.Height()};
    return true;
}

// 0 is also a valid position; a caller that must tell failure apart uses GetNormalRect.
int CWindow::GetNormalLeft(WindowHandle window) {
    pw::Rect rect;
    return GetNormalRect(window, rect) ? rect.left : 0;
}

int CWindow::GetNormalTop(WindowHandle window) {
    pw::Rect rect;
    return GetNormalRect(window, rect) ? rect.top : 0;
}

CWindow* CWindow::FromHandle(WindowHandle window) {
    win32only::CWindow* record = win32only::CWindow::FromHandle(window);
    // The kit's map can hold records with other kinds of callback; the cast yields null for those
    // and for a record without a callback.
    auto* router = record ? dynamic_cast<CRouter*>(record->m_callback) : nullptr;
    return router ? &router->m_owner : nullptr;
}

LResult CWindow::StaticWindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    return win32only::CWindow::WindowProc(window, message, first, second);
}

}  // namespace inspectorkit
