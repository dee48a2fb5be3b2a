#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "platform/window/window.h"

// The window kit of the script debugging tools. The debugger's windows, and
// the variable viewer's and the log viewer's, are built on these classes;
// their panes draw themselves into back buffers that paint copies into the
// tool window's canvas (platform/window/tool_window.h). Window thread only.
namespace dpanalysis {

using platform::WindowHandle;
using platform::window::LParam;
using platform::window::LResult;
using platform::window::WParam;

// The window base: owns its class record and creation parameters, registers
// its class, creates its window, and routes every message it knows to one
// virtual handler.
class CWindow {
public:
    CWindow() = default;
    // Neither destroys the window nor unregisters the class: the owner
    // destroys its windows first. A window left behind is cut off from the
    // object, so that its later messages get the default handling.
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Unregisters the class this object registered before, registers it
    // again (a class of that name that exists already is reused) and creates
    // the window with this object as its creation parameter. False when no
    // window was made.
    bool Create(platform::InstanceHandle instance);
    static LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second);
    // The object of a window made by this kit; null for any other.
    static CWindow* FromHandle(WindowHandle window);
    WindowHandle GetHandle() const { return m_window; }

    virtual LResult OnCreate(WindowHandle window, WParam first, LParam second);
    virtual LResult OnPaint(WindowHandle window, WParam first, LParam second);
    virtual LResult OnInitMenu(WindowHandle window, WParam first, LParam second);
    virtual LResult OnActivate(WindowHandle window, WParam first, LParam second);
    virtual LResult OnNcHitTest(WindowHandle window, WParam first, LParam second);
    virtual LResult OnGetMinMaxInfo(WindowHandle window, WParam first, LParam second);
    virtual LResult OnSysCommand(WindowHandle window, WParam first, LParam second);
    virtual LResult OnKeyDown(WindowHandle window, WParam first, LParam second);
    virtual LResult OnKeyUp(WindowHandle window, WParam first, LParam second);
    virtual LResult OnLButtonDown(WindowHandle window, WParam first, LParam second);
    virtual LResult OnLButtonUp(WindowHandle window, WParam first, LParam second);
    virtual LResult OnRButtonDown(WindowHandle window, WParam first, LParam second);
    virtual LResult OnRButtonUp(WindowHandle window, WParam first, LParam second);
    virtual LResult OnMove(WindowHandle window, WParam first, LParam second);
    virtual LResult OnMouseMove(WindowHandle window, WParam first, LParam second);
    virtual LResult OnNcMouseMove(WindowHandle window, WParam first, LParam second);
    virtual LResult OnMouseWheel(WindowHandle window, WParam first, LParam second);
    virtual LResult OnVScroll(WindowHandle window, WParam first, LParam second);
    virtual LResult OnHScroll(WindowHandle window, WParam first, LParam second);
    virtual LResult OnLButtonDblClk(WindowHandle window, WParam first, LParam second);
    virtual LResult OnNotify(WindowHandle window, WParam first, LParam second);
    virtual LResult OnSetFocus(WindowHandle window, WParam first, LParam second);
    virtual LResult OnKillFocus(WindowHandle window, WParam first, LParam second);
    virtual LResult OnSize(WindowHandle window, WParam first, LParam second);
    virtual LResult OnCommand(WindowHandle window, WParam first, LParam second);
    virtual LResult OnDisplayChange(WindowHandle window, WParam first, LParam second);
    virtual LResult OnTimer(WindowHandle window, WParam first, LParam second);
    virtual LResult OnClose(WindowHandle window, WParam first, LParam second);
    // Ends the message loop; every child window of the tools overrides it.
    virtual LResult OnDestroy(WindowHandle window, WParam first, LParam second);
    virtual LResult OnMessage7FFF(WindowHandle window, WParam first, LParam second);
    virtual LResult OnDropFiles(WindowHandle window, WParam first, LParam second);
    virtual LResult OnContextMenu(WindowHandle window, WParam first, LParam second);
    // Messages kUser (0x0400) to 0x7FFE.
    virtual LResult OnUserMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second);
    virtual LResult OnDrawItem(WindowHandle window, WParam first, LParam second);

    // The class record.
    std::uint32_t m_classStyle =
        platform::window::classstyle::kHRedraw | platform::window::classstyle::kVRedraw;
    int m_cursorId = platform::window::cursor::kArrow;
    // Creation parameters.
    std::string m_className;
    std::string m_title;  // Shift-JIS
    std::uint32_t m_exStyle = 0;
    std::uint32_t m_style = platform::window::style::kOverlappedWindow;
    int m_x = platform::window::kUseDefault;
    int m_y = platform::window::kUseDefault;
    int m_width = platform::window::kUseDefault;
    int m_height = platform::window::kUseDefault;
    WindowHandle m_parent = platform::kNoWindow;
    std::uintptr_t m_menu = 0;  // a menu, or a child window's id
    platform::InstanceHandle m_instance = 0;
    WindowHandle m_window = platform::kNoWindow;
    bool m_classRegistered = false;
    // A message number that also means the wheel; 0 for none.
    std::uint32_t m_wheelMessage = 0;
};

}  // namespace dpanalysis
