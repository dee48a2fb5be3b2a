#include "tools/inspector_kit/window.h"

#include <map>

#include "foundation/text/sjis_literal.h"
#include "platform/dialog/message_box.h"
#include "platform/window/tool_window.h"

namespace inspectorkit {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

// Handle to object. Window thread only, as every window procedure.
std::map<WindowHandle, CWindow*>& HandleMap() {
    static std::map<WindowHandle, CWindow*> map;
    return map;
}

void ErrorBox(const char* utf8Text, const std::string& className, const char* caption) {
    platform::dialog::MessageBoxRequest request;
    request.text = common::SJ(utf8Text) + className;
    request.caption = caption;
    platform::dialog::ShowMessageBox(request);
}

}  // namespace

CWindow::CWindow(std::string className, const WindowClass& windowClass)
    : m_class(windowClass), m_className(std::move(className)) {}

CWindow::~CWindow() {
    Destroy();
    // A window that destroyed itself may have left its class registered.
    if (m_registered && pw::UnregisterWindowClass(m_className))
        m_registered = false;
    // A window of ours that still exists (its class could not be dropped)
    // must not reach a deleted object.
    for (auto it = HandleMap().begin(); it != HandleMap().end();) {
        if (it->second == this)
            it = HandleMap().erase(it);
        else
            ++it;
    }
}

LResult CWindow::WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    return pw::DefWindowProc(window, message, first, second);
}

bool CWindow::AddWindowClass() {
    if (m_registered)
        return true;
    bool registered = false;
    if (m_class.background == kNoBackground)
        registered = pw::RegisterWindowClass(m_className, &CWindow::StaticWindowProc, m_class.style);
    else
        registered = pw::RegisterWindowClassWithBackground(m_className, &CWindow::StaticWindowProc,
                                                           m_class.style, m_class.background);
    if (!registered) {
        ErrorBox("ウィンドウクラス登録失敗\n", m_className, "CWindow/addWindowClass/error");
        return false;
    }
    m_registered = true;
    return true;
}

bool CWindow::Create(int width, int height, std::string_view title, std::uint32_t style, int x, int y,
                     WindowHandle parent, pw::MenuHandle menu, InstanceHandle) {
    if (!AddWindowClass())
        return false;
    pw::CreateWindowParams params;
    params.className = m_className;
    params.title = std::string(title);
    params.style = style;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.parent = parent;
    params.menu = menu;
    params.createParam = this;
    params.visible = false;
    const WindowHandle window = pw::CreateWindow(params);
    if (window == platform::kNoWindow) {
        m_window = platform::kNoWindow;
        ErrorBox("ウィンドウ生成失敗\n", m_className, "CWindow/cleateWindow/error\n");
        return false;
    }
    m_window = window;
    pw::ShowWindow(window, pw::kShow);
    pw::InvalidateWindow(window);
    return true;
}

void CWindow::Destroy() {
    if (m_window != platform::kNoWindow) {
        const WindowHandle window = m_window;
        m_window = platform::kNoWindow;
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
    pw::Point origin{rect.left, rect.top};
    pw::ScreenToClient(parent, origin);
    rect = {origin.x, origin.y, origin.x + rect.Width(), origin.y + rect.Height()};
    return true;
}

int CWindow::GetNormalLeft(WindowHandle window) {
    pw::Rect rect;
    return GetNormalRect(window, rect) ? rect.left : 0;
}

int CWindow::GetNormalTop(WindowHandle window) {
    pw::Rect rect;
    return GetNormalRect(window, rect) ? rect.top : 0;
}

CWindow* CWindow::FromHandle(WindowHandle window) {
    const auto it = HandleMap().find(window);
    return it == HandleMap().end() ? nullptr : it->second;
}

LResult CWindow::StaticWindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    if (message == msg::kNcCreate) {
        auto* object = static_cast<CWindow*>(pw::CreateParamOf(second));
        if (!object)
            return pw::DefWindowProc(window, message, first, second);
        HandleMap()[window] = object;
        object->m_window = window;
    }
    const auto it = HandleMap().find(window);
    if (it == HandleMap().end())
        return pw::DefWindowProc(window, message, first, second);
    CWindow* object = it->second;
    if (message == msg::kDestroy) {
        HandleMap().erase(it);
        // The handle is gone for the object from here on.
        if (object->m_window == window)
            object->m_window = platform::kNoWindow;
    }
    return object->WindowProc(window, message, first, second);
}

}  // namespace inspectorkit
