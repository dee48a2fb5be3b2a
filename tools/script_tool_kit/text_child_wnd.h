#pragma once

#include <string_view>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/script_tool_kit/window.h"

namespace dpanalysis {

// The base of the debugger's text views: a list of lines in a fixed-pitch
// Shift-JIS font, scrolled by the window's own bars, painted through a back
// buffer, with keywords and comments coloured. The content, each line's
// background and any overlay come from the subclasses.
class CTextChildWnd : public CWindow {
public:
    // The debugger's text views, or the variable viewer's copy of them: rows
    // as high as the font with no gap, each row's backgrounds reaching the
    // bottom, the text colour kept between paints, no keyword or comment
    // colours, and the ideographic space shown as a pale box.
    enum class Variant { kDebugger, kVariableViewer };

    CTextChildWnd();
    ~CTextChildWnd() override;

    // Creates the child window of `parent` and shows it; false when it was
    // not made.
    bool Create(WindowHandle parent);
    // Makes the font again at `size` pixels (a line is size + gap high, a
    // column size / 2 wide). The caller repaints.
    void SetFontSize(int size);
    void UpdateVScroll(WindowHandle window, int page);
    void UpdateHScroll(WindowHandle window, int page);
    // Scrolls so that the line shows, centred, unless it shows already.
    void EnsureLineVisible(int line);
    // Draws one line of text at (x, y) with keyword and comment colours and
    // returns the columns it took; it stops at the end of the text or at a
    // NUL, and a lead byte with nothing after it draws alone.
    int DrawText(win32only::CDIBSurface& dc, std::string_view text, int x, int y);
    void SetTextColour(Rgb colour);

    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseWheel(WindowHandle window, WParam first, LParam second) override;
    LResult OnVScroll(WindowHandle window, WParam first, LParam second) override;
    LResult OnHScroll(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    virtual void PreCreate();
    virtual int GetLineCount() = 0;
    virtual int GetColumnCount() { return 80; }
    // Draws line `line` at (x, y); returns the columns drawn. Nothing for a
    // view that renders its back buffer itself (and paints it in OnPaint).
    virtual int DrawLine(win32only::CDIBSurface&, int, int, int) { return 0; }
    virtual void DrawOverlay(win32only::CDIBSurface&) {}
    virtual void FillLineBackground(int line, win32only::CDIBSurface& dc, int left, int right, int top,
                                    int bottom);
    virtual bool IsKeyword(std::string_view) { return false; }
    // `character` points into the text DrawText was given.
    virtual bool IsComment(const char*) { return false; }

    int LinePitch() const { return m_variant == Variant::kDebugger ? m_fontSize + m_lineGap : m_fontSize; }

    win32only::CFont m_font;
    win32only::CDIBSurface m_backBuffer;  // client-sized, made at the first size
    Rgb m_textColour;
    Rgb m_backColour{255, 255, 255};  // behind the text drawn
    int m_fontSize = 16;
    int m_lineGap = 1;
    int m_leftMargin = 4;
    Variant m_variant = Variant::kDebugger;
    // The horizontal bar's range ends at GetColumnCount() plus this.
    int m_columnRangeEnd = -1;

protected:
    // One step of a bar (kVScroll, kHScroll): moves the bar, then paints
    // the window again.
    virtual LResult Scroll(WindowHandle window, int bar, WParam first);
};

}  // namespace dpanalysis
