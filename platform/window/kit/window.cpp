/*
 * Ties window handles to CWindow objects so that one static procedure can serve many windows.
 * Create registers the class and calls MakeWindow, which passes the object as creation parameter;
 * WindowProc enters it in a shared map at kNcCreate. Later messages find the object there and go
 * to its callback, until kDestroy removes the entry. The map holds plain pointers, so the
 * destructor has to take its own out.
 */
#include "platform/window/kit/window.h"

#include <iterator>
#include <map>

namespace win32only {
namespace {

namespace pw = platform::window;

// Window handle to object, from kNcCreate to kDestroy. Window thread only.
std::map<platform::WindowHandle, CWindow*>& WindowMap() {
    static std::map<platform::WindowHandle, CWindow*> map;
    return map;
}

}  // namespace

CWindow::~CWindow() {
    if (m_ownsWindow && m_window != platform::kNoWindow)
        pw::DestroyWindow(m_window);
    // A window that outlives its record never reaches it again.
    auto& map = WindowMap();
    // Searched by object, not by handle, since repeated MakeWindow calls can leave several windows
    // mapped to one record.
    for (auto it = map.begin(); it != map.end();)
        it = it->second == this ? map.erase(it) : std::next(it);
    if (m_registered && m_classNameInUse)
        pw::UnregisterWindowClass(*m_classNameInUse);
    m_registered = false;
}

bool CWindow::RegisterClass() {
    if (m_registered)
        return false;
    if (!pw::RegisterWindowClass(m_classNameInUse ? *m_classNameInUse : m_className, m_windowProc))
        return false;
    m_registered = true;
    return true;
}

bool CWindow::Create() {
    // The window goes before its class. The handle and m_registered are reset only when the call
    // succeeds; if the class stays registered, RegisterClass below refuses.
    if (m_window != platform::kNoWindow && pw::DestroyWindow(m_window))
        m_window = platform::kNoWindow;
    if (m_registered && m_classNameInUse && pw::UnregisterWindowClass(*m_classNameInUse))
        m_registered = false;
    m_classInstance = m_instance;
    m_classNameInUse = &m_className;
    if (!RegisterClass())
        return false;
    // Tests the style::kVisible bit. The default style 0x00CF0000 lacks it, so such a window
    // starts hidden.
    if (MakeWindow((m_style & 0x10000000u) != 0) == platform::kNoWindow) {
        if (pw::UnregisterWindowClass(m_className))
            m_registered = false;
        return false;
    }
    return true;
}

platform::WindowHandle CWindow::MakeWindow(bool visible) {
    pw::CreateWindowParams params;
    params.className = m_className;
    params.title = m_title;
    params.style = m_style;
    params.exStyle = m_exStyle;
    params.x = m_x;
    params.y = m_y;
    params.width = m_width;
    params.height = m_height;
    params.parent = m_parent;
    params.menu = m_menu;
    params.createParam = m_withoutCreateParam ? nullptr : this;
    params.visible = visible;
    const platform::WindowHandle window = pw::CreateWindow(params);
    // Needed when the creation parameter is null, as kNcCreate then stores no handle.
    if (window != platform::kNoWindow)
        m_window = window;
    return window;
}

pw::LResult CWindow::WindowProc(platform::WindowHandle window, std::uint32_t message, pw::WParam first,
                                pw::LParam second) {
    auto& map = WindowMap();
    if (message == pw::msg::kNcCreate) {
        auto* object = static_cast<CWindow*>(pw::CreateParamOf(second));
        if (!object)
            return pw::DefWindowProc(window, message, first, second);
        // The handle is known from the first message on, before Create returns.
        object->m_window = window;
        map[window] = object;
    }
    const auto it = map.find(window);
    if (it != map.end()) {
        CWindow* object = it->second;
        if (message == pw::msg::kDestroy) {
            // Erased before the callback runs, so FromHandle already returns null while it handles
            // kDestroy; object was copied out first because the iterator is now invalid.
            map.erase(it);
            // A record that made another window since keeps that one.
            if (object->m_ownsWindow && object->m_window == window)
                object->m_window = platform::kNoWindow;
        }
        if (object->m_callback)
            return object->m_callback->OnMessage(window, message, first, second);
    }
    return pw::DefWindowProc(window, message, first, second);
}

CWindow* CWindow::FromHandle(platform::WindowHandle window) {
    const auto it = WindowMap().find(window);
    return it == WindowMap().end() ? nullptr : it->second;
}

}  // namespace win32only
