#pragma once

#include "tools/script_tool_kit/window.h"

namespace dpanalysis {

// A left/right splitter: two panes (its children) with a 2-pixel bar between
// them that the left button drags. The owner makes the panes and stores them.
class CSplitWndLR : public CWindow {
public:
    CSplitWndLR();
    ~CSplitWndLR() override = default;

    // Names the class "DPAnalysis_SplitWndLRClass" and the splitter class
    // counter (which then grows by one) and creates the child window.
    bool Create(WindowHandle parent, platform::InstanceHandle instance);
    virtual void PreCreate();

    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonDown(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    // Puts the bar at x, kept between 4 and the client width - 6.
    void MoveBar(int x);

    platform::window::CursorHandle m_sizingCursor = 0;
    bool m_dragging = false;
    WindowHandle m_leftPane = platform::kNoWindow;
    WindowHandle m_rightPane = platform::kNoWindow;
    int m_lastX = 0;
    int m_lastY = 0;
};

}  // namespace dpanalysis
