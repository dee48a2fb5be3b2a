#pragma once

#include <cstdint>
#include <string>

#include "platform/window/kit/window_callback.h"
#include "platform/handles.h"
#include "platform/window/window.h"

namespace win32only {

// One window: registers its class and routes every message of the window to
// the callback. The owner fills the members it needs, then calls Create.
// This is the plumbing every window of the program and of its developer
// tools stands on: the tools' window classes keep a record of their own and
// route its callback to their handlers. Window thread only.
class CWindow {
public:
    CWindow() = default;
    // Destroys the window (see m_ownsWindow) and unregisters the class this
    // object registered.
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Destroys an earlier window and unregisters the class this object
    // registered, registers the class again and creates the window with this
    // object as its creation parameter. False when the class cannot be
    // registered (a class of that name exists) or the window cannot be made.
    bool Create();
    // Registers m_className with m_windowProc; false when this object's
    // earlier class is still registered or the name is taken.
    bool RegisterClass();
    // Makes the window of the record's class, title, styles, place, parent
    // and menu with this object as its creation parameter, shown or hidden;
    // the class is the caller's. The window, or kNoWindow.
    platform::WindowHandle MakeWindow(bool visible);
    // The procedure every CWindow's class uses: keeps the window map from
    // kNcCreate to kDestroy and hands each message of a mapped window to its
    // object's callback; the rest get the default handling.
    static platform::window::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                                platform::window::WParam first,
                                                platform::window::LParam second);
    // The object of a window created by a CWindow, null for any other.
    static CWindow* FromHandle(platform::WindowHandle window);

    platform::WindowHandle GetHandle() const { return m_window; }

    platform::WindowHandle m_window = platform::kNoWindow;
    std::uint32_t m_classStyle = 0x0003;  // redraw on horizontal and vertical size changes
    platform::window::WindowProc m_windowProc = &CWindow::WindowProc;
    platform::InstanceHandle m_classInstance = 0;
    const std::string* m_classNameInUse = nullptr;
    bool m_registered = false;
    std::string m_className;
    std::string m_title;  // Shift-JIS
    platform::InstanceHandle m_instance = 0;
    std::uint32_t m_exStyle = 0;
    std::uint32_t m_style = 0x00CF0000;  // caption, system menu, sizing frame, minimise, maximise
    int m_x = platform::window::kUseDefault;
    int m_y = platform::window::kUseDefault;
    int m_width = platform::window::kUseDefault;
    int m_height = platform::window::kUseDefault;
    platform::WindowHandle m_parent = platform::kNoWindow;
    platform::window::MenuHandle m_menu = 0;
    CWindowCallback* m_callback = nullptr;  // not owned
    // For a test: create with a null creation parameter, as a window made
    // outside this class would be.
    bool m_withoutCreateParam = false;
    // False for an owner that destroys its windows itself: the record then
    // keeps the last handle it made after kDestroy (the owner asks the
    // window whether it still exists), and its destructor leaves the window
    // alone, only cutting it off so that its later messages get the default
    // handling.
    bool m_ownsWindow = true;
};

}  // namespace win32only
