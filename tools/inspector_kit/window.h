#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/handles.h"
#include "platform/window/kit/window.h"
#include "platform/window/kit/window_callback.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

// The inspectors' window kit (parts inspector and sound inspector share it).
//
// CWindow is the base of every inspector window: it registers its class
// under its own name on first creation and makes its window through a
// window record of the program's window kit (platform/window/kit), whose
// procedure and handle map route the window's messages to WindowProc. One
// class per object: two live objects must not share a class name. The class
// is unregistered once the window is gone, at the latest by the destructor,
// so a closed inspector can open again.
namespace inspectorkit {

using platform::InstanceHandle;
using platform::WindowHandle;
using platform::window::LParam;
using platform::window::LResult;
using platform::window::WParam;

// A class without a background brush.
inline constexpr std::uint32_t kNoBackground = 0xFFFFFFFFu;

// The fields of the class record the kit's windows use.
struct WindowClass {
    std::uint32_t style = 0;                        // classstyle::
    int cursor = platform::window::cursor::kArrow;  // the class cursor's id
    std::uint32_t background = kNoBackground;       // COLORREF of the brush, or none
    int menu = 0;                                   // menu resource id; 0 for none
};

class CWindow {
public:
    CWindow(std::string className, const WindowClass& windowClass = {});
    // Destroys a window that still exists. By then the derived object is gone,
    // so a window that handles kDestroy calls Destroy in its own destructor.
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Every concrete window overrides it; the base leaves the message to the
    // default procedure.
    virtual LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second);

    // Registers the class unless this object did already. On failure shows
    // "ウィンドウクラス登録失敗\n" + the class name (caption
    // "CWindow/addWindowClass/error", no owner) and answers false.
    bool AddWindowClass();
    // Registers the class, creates the window (outer size and place; a child's
    // place is in its parent's client coordinates), shows it and paints it.
    // On a failed creation shows "ウィンドウ生成失敗\n" + the class name
    // (caption "CWindow/cleateWindow/error\n") and answers false.
    bool Create(int width, int height, std::string_view title, std::uint32_t style, int x, int y,
                WindowHandle parent, platform::window::MenuHandle menu, InstanceHandle instance);
    // Destroys the window when it exists, then unregisters the class when
    // that is possible (not while a window of it still exists: from the
    // window's own kDestroy the class stays registered until the destructor).
    void Destroy();

    WindowHandle GetHandle() const { return m_record.m_window; }
    const std::string& GetClassName() const { return m_className; }
    bool IsClassRegistered() const { return m_registered; }

    // The left and top of a window's normal rectangle (a child's in its
    // parent's client coordinates); 0 for an unknown window.
    static int GetNormalLeft(WindowHandle window);
    static int GetNormalTop(WindowHandle window);
    // The window's normal rectangle: a top-level window's on the screen, a
    // child's in its parent's client coordinates.
    static bool GetNormalRect(WindowHandle window, platform::window::Rect& rect);

    // The procedure of every class of the kit. A message that comes before
    // kNcCreate, or after kDestroy, or for a window created without an object,
    // goes to the default procedure and never reaches an object.
    static LResult StaticWindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second);
    // The object the map holds for a handle; null when none.
    static CWindow* FromHandle(WindowHandle window);

private:
    // Hands the record's messages to the object's WindowProc.
    class CRouter : public win32only::CWindowCallback {
    public:
        explicit CRouter(CWindow& owner) : m_owner(owner) {}
        LResult OnMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second) override {
            return m_owner.WindowProc(window, message, first, second);
        }
        CWindow& m_owner;
    };

    WindowClass m_class;
    bool m_registered = false;
    std::string m_className;
    CRouter m_router{*this};
    win32only::CWindow m_record;
};

}  // namespace inspectorkit
