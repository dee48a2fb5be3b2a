#pragma once

#include "tools/script_tool_kit/text_child_wnd.h"

namespace dpvariable {

using dpanalysis::LParam;
using dpanalysis::LResult;
using dpanalysis::WParam;
using platform::WindowHandle;

// The viewer's text window: the kit's text pane in the viewer's variant
// (rows as high as the font, no keyword colours, the ideographic space as a
// pale box), double clicks delivered, a sunken edge, and scrolling to a line
// or column by the caller.
class CTextChildWnd : public dpanalysis::CTextChildWnd {
public:
    CTextChildWnd();
    ~CTextChildWnd() override = default;

    // Makes `line` the top line, unless `onlyWhenHidden` and it shows already.
    // The caller repaints. Nothing while the font size is 0.
    void ScrollToLine(int line, bool onlyWhenHidden);
    void ScrollToColumn(int column);

    void PreCreate() override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;

    int m_clientWidth = 0;
    int m_clientHeight = 0;
};

}  // namespace dpvariable
