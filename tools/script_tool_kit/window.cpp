/*
 * Gives the kit's windows a common way to be made and a message switch that hands each message to
 * a virtual handler. Create registers the class, makes the window and then sends it a move and a
 * size message, so a subclass can do its layout in OnSize alone. OnMessage picks the handler by
 * message number, and a subclass overrides those it cares about. The defaults either pass the
 * message on to DefWindowProc or swallow it with 0; closing destroys the window, and destroying it
 * posts a quit message unless the subclass overrides OnDestroy.
 */
#include "tools/script_tool_kit/window.h"

#include "platform/window/scroll_bar.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

}  // namespace

CWindow::CWindow() {
    m_callback = this;
    m_ownsWindow = false;
}

CWindow::~CWindow() = default;

// Expects the subclass to have filled in the class name, styles, place and parent already.
// OnCreate, OnMove and OnSize have all run by the time this returns true.
bool CWindow::Create(platform::InstanceHandle instance) {
    // A repeated Create drops the class first; otherwise the one registered under that name would
    // be reused and a changed m_classStyle would have no effect.
    if (m_classRegistered) {
        pw::UnregisterWindowClass(m_className);
        m_classRegistered = false;
    }
    m_instance = instance;
    // A class that exists already is reused: the result does not matter.
    pw::RegisterWindowClass(m_className, &win32only::CWindow::WindowProc, m_classStyle);
    m_classRegistered = true;
    // A child's menu field is no menu.
    const platform::window::MenuHandle menu = m_menu;
    // For a child the field holds its control id, as in CTreeView::Create. It is zeroed only while
    // the window is made and put back before the failure return, so it survives either way.
    if (m_style & pw::style::kChild)
        m_menu = 0;
    const WindowHandle window = MakeWindow((m_style & pw::style::kVisible) != 0);
    m_menu = menu;
    if (window == platform::kNoWindow)
        return false;
    // A new window hears its first place and size, as every window the
    // host makes does, so that its panes lay themselves out from the start.
    pw::Rect client;
    pw::GetClientRect(window, client);
    pw::Rect outer;
    pw::GetWindowRect(window, outer);
    pw::Point origin{outer.left, outer.top};
    // The move message carries parent client coordinates for a window with a parent: a window at
    // screen (150, 120) in a parent whose client area starts at (100, 100) hears (50, 20). Without
    // a parent they stay screen coordinates.
    if (m_parent != platform::kNoWindow)
        pw::ScreenToClient(m_parent, origin);
    pw::SendMessage(window, msg::kMove, 0, pw::MakePoint(origin.x, origin.y));
    // The move handler may have destroyed the window, and the size handler may do so too, which is
    // why the result is tested again at the end.
    if (pw::IsWindow(window))
        pw::SendMessage(window, msg::kSize, pw::kSizeRestored,
                        pw::MakePoint(client.Width(), client.Height()));
    return pw::IsWindow(window);
}

// Gives null for a window whose object is of another class, because the dynamic_cast fails.
CWindow* CWindow::FromHandle(WindowHandle window) {
    return dynamic_cast<CWindow*>(win32only::CWindow::FromHandle(window));
}

LResult CWindow::OnMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    // The wheel may also arrive under a message number held in m_wheelMessage, where 0 means none.
    // It is renamed before the switch so that both forms reach OnMouseWheel.
    if (m_wheelMessage != 0 && message == m_wheelMessage)
        message = msg::kMouseWheel;
    switch (message) {
        case msg::kCreate:
            return OnCreate(window, first, second);
        case msg::kPaint:
            return OnPaint(window, first, second);
        case msg::kInitMenu:
            return OnInitMenu(window, first, second);
        case msg::kActivate:
            return OnActivate(window, first, second);
        case msg::kNcHitTest:
            return OnNcHitTest(window, first, second);
        case msg::kGetMinMaxInfo:
            return OnGetMinMaxInfo(window, first, second);
        case msg::kSysCommand:
            return OnSysCommand(window, first, second);
        case msg::kKeyDown:
            return OnKeyDown(window, first, second);
        case msg::kKeyUp:
            return OnKeyUp(window, first, second);
        case msg::kLButtonDown:
            return OnLButtonDown(window, first, second);
        case msg::kLButtonUp:
            return OnLButtonUp(window, first, second);
        case msg::kRButtonDown:
            return OnRButtonDown(window, first, second);
        case msg::kRButtonUp:
            return OnRButtonUp(window, first, second);
        case msg::kMove:
            return OnMove(window, first, second);
        case msg::kMouseMove:
            // The class's cursor shows over the window unless the handler sets another.
            pw::SetCursor(pw::LoadCursor(m_cursorId));
            return OnMouseMove(window, first, second);
        case msg::kNcMouseMove:
            return OnNcMouseMove(window, first, second);
        case msg::kMouseWheel:
            return OnMouseWheel(window, first, second);
        case msg::kVScroll:
            return OnVScroll(window, first, second);
        case msg::kHScroll:
            return OnHScroll(window, first, second);
        case msg::kLButtonDblClk:
            return OnLButtonDblClk(window, first, second);
        case msg::kNotify:
            return OnNotify(window, first, second);
        case msg::kSetFocus:
            return OnSetFocus(window, first, second);
        case msg::kKillFocus:
            return OnKillFocus(window, first, second);
        case msg::kSize: {
            const LResult result = OnSize(window, first, second);
            // A class that redraws on size changes paints the whole window
            // again (there are no update regions to invalidate).
            constexpr std::uint32_t kRedraw = pw::classstyle::kHRedraw | pw::classstyle::kVRedraw;
            // Runs after OnSize, so that the repaint uses the layout and buffers the handler has
            // just made. A hidden window is not repainted.
            if ((m_classStyle & kRedraw) && pw::IsWindowShown(window))
                pw::InvalidateWindow(window);
            return result;
        }
        case msg::kCommand:
            return OnCommand(window, first, second);
        case msg::kDisplayChange:
            return OnDisplayChange(window, first, second);
        case msg::kTimer:
            return OnTimer(window, first, second);
        case msg::kClose:
            return OnClose(window, first, second);
        case msg::kDestroy:
            return OnDestroy(window, first, second);
        case msg::kPrivateClose:
            return OnMessage7FFF(window, first, second);
        case msg::kDropFiles:
            return OnDropFiles(window, first, second);
        case msg::kContextMenu:
            return OnContextMenu(window, first, second);
        case msg::kDrawItem:
            return OnDrawItem(window, first, second);
        default:
            break;
    }
    // The upper bound is left out because kPrivateClose has its own case above. Numbers beyond it
    // go to DefWindowProc.
    if (message >= msg::kUser && message < msg::kPrivateClose)
        return OnUserMessage(window, message, first, second);
    return pw::DefWindowProc(window, message, first, second);
}

// Returning 0 lets the creation go on; an override returns -1 to stop it.
LResult CWindow::OnCreate(WindowHandle, WParam, LParam) {
    return 0;
}
// There is no update region to validate: painting is the handler's own.
LResult CWindow::OnPaint(WindowHandle, WParam, LParam) {
    return 0;
}
// Handlers are not given the message number, so each default names its own when it passes the
// message on. An override that still wants the system's behaviour calls the base version.
LResult CWindow::OnInitMenu(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kInitMenu, a, b);
}
LResult CWindow::OnActivate(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kActivate, a, b);
}
// The answer decides which part of the window the mouse is on, and so whether a click arrives as a
// client or a frame message.
LResult CWindow::OnNcHitTest(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kNcHitTest, a, b);
}
LResult CWindow::OnGetMinMaxInfo(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kGetMinMaxInfo, a, b);
}
// Moving, sizing and closing from the frame are carried out by DefWindowProc, so an override must
// pass on the commands it does not handle itself.
LResult CWindow::OnSysCommand(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kSysCommand, a, b);
}
LResult CWindow::OnKeyDown(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kKeyDown, a, b);
}
LResult CWindow::OnKeyUp(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kKeyUp, a, b);
}
LResult CWindow::OnLButtonDown(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kLButtonDown, a, b);
}
LResult CWindow::OnLButtonUp(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kLButtonUp, a, b);
}
LResult CWindow::OnRButtonDown(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kRButtonDown, a, b);
}
// DefWindowProc turns a released right button into a context menu message. An override that does
// not call this must send its own, as CTreeView does.
LResult CWindow::OnRButtonUp(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kRButtonUp, a, b);
}
LResult CWindow::OnMove(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kMove, a, b);
}
// The cursor has been set by OnMessage already, so nothing is left to do.
LResult CWindow::OnMouseMove(WindowHandle, WParam, LParam) {
    return 0;
}
LResult CWindow::OnNcMouseMove(WindowHandle, WParam, LParam) {
    return 0;
}
// Swallowed here: DefWindowProc would offer the turn to the parent window, so a window that
// ignores the wheel does not scroll its parent.
LResult CWindow::OnMouseWheel(WindowHandle, WParam, LParam) {
    return 0;
}
LResult CWindow::OnVScroll(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kVScroll, a, b);
}
LResult CWindow::OnHScroll(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kHScroll, a, b);
}
LResult CWindow::OnLButtonDblClk(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kLButtonDblClk, a, b);
}
LResult CWindow::OnNotify(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kNotify, a, b);
}
LResult CWindow::OnSetFocus(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kSetFocus, a, b);
}
LResult CWindow::OnKillFocus(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kKillFocus, a, b);
}
// OnMessage still asks for the repaint afterwards if the class style calls for one.
LResult CWindow::OnSize(WindowHandle, WParam, LParam) {
    return 0;
}
LResult CWindow::OnCommand(WindowHandle, WParam, LParam) {
    return 0;
}
LResult CWindow::OnDisplayChange(WindowHandle, WParam, LParam) {
    return 0;
}
LResult CWindow::OnTimer(WindowHandle, WParam, LParam) {
    return 0;
}
// Destroying the window leads on to OnDestroy. An override that wants to keep the window open
// simply does not call this.
LResult CWindow::OnClose(WindowHandle w, WParam, LParam) {
    pw::DestroyWindow(w);
    return 0;
}
// Ends the message loop, which suits a main window. Child windows and others that may go while the
// program runs on must override this without calling it, as the tree control and its pane do.
LResult CWindow::OnDestroy(WindowHandle, WParam, LParam) {
    pw::PostQuitMessage(0);
    return 0;
}
LResult CWindow::OnMessage7FFF(WindowHandle, WParam, LParam) {
    return 0;
}
LResult CWindow::OnDropFiles(WindowHandle, WParam, LParam) {
    return 0;
}
// Returns 0 without DefWindowProc, which would send the request on to the parent; a window that
// wants a menu overrides this.
LResult CWindow::OnContextMenu(WindowHandle, WParam, LParam) {
    return 0;
}
// Gets the message number, unlike the other handlers, because it serves the whole range from kUser
// up to kPrivateClose.
LResult CWindow::OnUserMessage(WindowHandle w, std::uint32_t message, WParam a, LParam b) {
    return pw::DefWindowProc(w, message, a, b);
}
LResult CWindow::OnDrawItem(WindowHandle w, WParam a, LParam b) {
    return pw::DefWindowProc(w, msg::kDrawItem, a, b);
}

}  // namespace dpanalysis
