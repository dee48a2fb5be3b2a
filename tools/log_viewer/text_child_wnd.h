#pragma once

#include <algorithm>

#include "foundation/gui/dib_surface.h"
#include "platform/handles.h"
#include "platform/window/scroll_bar.h"
#include "tools/log_viewer/char_surface_manager.h"
#include "tools/script_tool_kit/text_child_wnd.h"

namespace dplogviewer {

using dpanalysis::LParam;
using dpanalysis::LResult;
using dpanalysis::WParam;
using platform::WindowHandle;

// The base of the log viewer's text windows: the kit's text pane, its lines
// of 14-pixel glyphs in cells of 7 pixels (14 for a double-byte character),
// 16 pixels a line, rendered by the subclass into the client-sized back
// buffer and copied to the window when painted. Scrolled by the window's own
// bars, one line or one cell a step (three lines a wheel message), the
// horizontal range two columns past the kit's.
class CTextChildWnd : public dpanalysis::CTextChildWnd {
public:
    static constexpr int kCharHeight = 14;
    static constexpr int kCellWidth = 7;
    static constexpr int kLineGap = 2;
    static constexpr int kLinePitch = kCharHeight + kLineGap;
    static constexpr int kLeftMargin = 4;

    CTextChildWnd();
    ~CTextChildWnd() override;

    // Makes the (hidden) child window of `parent` under a class of its own;
    // an earlier window of this object is destroyed first. False when the
    // window was not made.
    bool Create(WindowHandle parent, platform::InstanceHandle instance);
    // Destroys the window and unregisters its class; the object stays.
    void DestroyWindowAndClass();

    // Scroll ranges for the content: 0 to the line count - 1 with a page of
    // `n` lines, and 0 to the line width + 1 with a page of `n` cells.
    void SetVerticalPage(int n);
    void SetHorizontalPage(int n);
    void ResetHorizontalScroll();
    // The positions, as held while the bars' state is held back.
    int VerticalPosition();
    int HorizontalPosition();

    // Renders the back buffer and shows it.
    virtual void Redraw() = 0;

    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    // Fills a rectangle of the back buffer white (clipped).
    void FillRow(int x, int y, int width, int height);

    win32only::CDIBSurface& BackBuffer() { return m_backBuffer; }
    CCharSurfaceManager& Glyphs() { return m_glyphs; }
    int ClientWidth() const { return m_lastWidth; }
    int ClientHeight() const { return m_lastHeight; }

protected:
    // A run of small changes to the bars (one a line of text appended) is
    // kept here rather than handed to the window one by one, and handed over
    // whole before anything else reads or changes the bars. Holding starts
    // from the bars' present state; false when they cannot be held (no
    // window, or a bar shown for another reason than its range).
    bool HoldScrollState();
    bool ScrollStateHeld() const { return m_scrollHeld; }
    platform::window::ScrollInfo& HeldBar(int bar) { return m_heldBars[bar]; }
    // Hands the held state to the window's bars.
    void FlushScrollState();
    // Brings the held state up to date with changes noted but not yet
    // worked out; called before it is read.
    virtual void UpdateHeldBars() {}
    // Hands the held state over first, and renders again after the step.
    LResult Scroll(WindowHandle window, int bar, WParam first) override;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    CCharSurfaceManager m_glyphs;

private:

    bool m_scrollHeld = false;
    platform::window::ScrollInfo m_heldBars[2];
};

}  // namespace dplogviewer
