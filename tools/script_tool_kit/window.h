#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "platform/window/kit/window.h"
#include "platform/window/kit/window_callback.h"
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

// The window base: a window record of the program's window kit
// (platform/window/kit) that routes every message it knows to one virtual
// handler. Its class record and creation parameters are the record's.
class CWindow : public win32only::CWindow, private win32only::CWindowCallback {
public:
    CWindow();
    // Neither destroys the window nor unregisters the class: the owner
    // destroys its windows first. A window left behind is cut off from the
    // object, so that its later messages get the default handling.
    ~CWindow() override;

    // Unregisters the class this object registered before, registers it
    // again (a class of that name that exists already is reused) and creates
    // the window with this object as its creation parameter. False when no
    // window was made.
    bool Create(platform::InstanceHandle instance);
    // The object of a window made by this kit; null for any other.
    static CWindow* FromHandle(WindowHandle window);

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

    // The cursor shown over the window unless a handler sets another.
    int m_cursorId = platform::window::cursor::kArrow;
    bool m_classRegistered = false;
    // A message number that also means the wheel; 0 for none.
    std::uint32_t m_wheelMessage = 0;

private:
    LResult OnMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second) override;
};

}  // namespace dpanalysis
