#pragma once

#include <cstdint>
#include <string>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "platform/handles.h"
#include "platform/window/messages.h"

namespace dpvariable {

// A check box drawn by us into the tool window's canvas: a box with its
// caption on the face colour. Like a plain (not automatic) check box it does
// not change its own check: a click sends its parent kCommand with its id,
// and the parent sets the check with kSetCheck. Window thread only.
class CCheckBox {
public:
    // first: 1 checked, 0 unchecked.
    static constexpr std::uint32_t kSetCheck = 0x00F1;
    // The result: 1 checked, 0 unchecked.
    static constexpr std::uint32_t kGetCheck = 0x00F0;

    // Makes a visible child of `parent`; the object lives with its window and
    // is deleted when the window is destroyed. kNoWindow when it cannot be made.
    static platform::WindowHandle Create(const std::string& sjisCaption, platform::WindowHandle parent, int id,
                                         int x, int y, int width, int height);
    // The caption of a check box's window; empty for another window.
    static std::string GetCaption(platform::WindowHandle window);

    static platform::window::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                                platform::window::WParam first,
                                                platform::window::LParam second);

private:
    CCheckBox() = default;
    void Paint();

    platform::WindowHandle m_window = platform::kNoWindow;
    platform::WindowHandle m_parent = platform::kNoWindow;
    int m_id = 0;
    std::string m_caption;
    bool m_checked = false;
    bool m_pressed = false;
    win32only::CFont m_font;
    win32only::CDIBSurface m_backBuffer;
};

}  // namespace dpvariable
