#pragma once

#include <cstdint>
#include <string>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "platform/handles.h"
#include "platform/window/messages.h"

namespace dpvariable {

// A one-line edit drawn by us into the tool window's canvas: Shift-JIS text
// typed at a caret (a double-byte character arrives as two character
// messages and is kept whole), Backspace, Delete, Left, Right, Home and End.
// After each change it sends its parent kCommand with kUpdate in the high
// word and its id in the low word, its own window as the second parameter.
// The input method places its composition at the caret. Window thread only.
class CSearchEdit {
public:
    // The change notification (the high word of the command).
    static constexpr std::uint32_t kUpdate = 0x0400;

    CSearchEdit() = default;
    ~CSearchEdit();
    CSearchEdit(const CSearchEdit&) = delete;
    CSearchEdit& operator=(const CSearchEdit&) = delete;

    // A bordered child of `parent` at (x, y, width, height); false when it
    // cannot be made.
    bool Create(platform::WindowHandle parent, int id, int x, int y, int width, int height);
    platform::WindowHandle GetHWND() const { return m_window; }
    // Draws the text in this font from now on (not owned).
    void SetFont(win32only::CFont* font);
    const std::string& GetText() const { return m_text; }
    int GetCaret() const { return m_caret; }

    static platform::window::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                                platform::window::WParam first,
                                                platform::window::LParam second);

private:
    void OnChar(unsigned char byte);
    void OnKeyDown(int key);
    void Changed();
    void Paint();
    void PlaceComposition();
    int CaretX();

    platform::WindowHandle m_window = platform::kNoWindow;
    platform::WindowHandle m_parent = platform::kNoWindow;
    int m_id = 0;
    std::string m_text;  // Shift-JIS
    int m_caret = 0;     // a byte offset at a character boundary
    int m_pendingLead = -1;
    bool m_focused = false;
    win32only::CFont* m_font = nullptr;
    win32only::CDIBSurface m_backBuffer;
};

}  // namespace dpvariable
