#pragma once

#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "platform/window/kit/window.h"
#include "platform/window/kit/window_callback.h"
#include "tools/script_tool_kit/window.h"

namespace dpanalysis {

// The small tip window shown next to the mouse: lines of text on one of
// five pale colours, framed, closed by a click on it. Its window is made
// through a window record that leaves it to this object.
class CBalloonHelp : private win32only::CWindowCallback {
public:
    static constexpr const char* kClassName = "DPAnalysis_BalloonHelpClass";

    CBalloonHelp();
    virtual ~CBalloonHelp();
    CBalloonHelp(const CBalloonHelp&) = delete;
    CBalloonHelp& operator=(const CBalloonHelp&) = delete;

    // Replaces any balloon by a new one at the mouse + the offset in the
    // owner's client area. False when the font or the window cannot be made.
    bool Show(WindowHandle owner, const std::string& text);
    // Moves the balloon to the mouse with a new text; nothing without a
    // balloon window.
    void Update(const std::string& text);

    // Splits at line feeds (a lead byte and its trail byte stay together;
    // a last line is kept when it is not empty).
    void SplitLines(const std::string& text);
    // The balloon's size for the lines held.
    void Measure(int& width, int& height) const;
    void Paint(WindowHandle window);

    WindowHandle m_balloon = platform::kNoWindow;
    WindowHandle m_owner = platform::kNoWindow;
    std::string m_className = kClassName;
    std::string m_text;
    std::vector<std::string> m_lines;
    win32only::CFont m_font;
    std::vector<Rgb> m_brushes;  // made at the first Show
    int m_colourIndex = 0;       // set by the owner before Show or Update
    int m_offsetX = 20;
    int m_offsetY = 20;
    int m_lineHeight = 12;
    int m_margin = 2;

private:
    LResult OnMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second) override;

    win32only::CDIBSurface m_surface;
    win32only::CWindow m_record;
};

}  // namespace dpanalysis
