#pragma once

#include "tools/script_tool_kit/tab_window.h"

namespace dplogviewer {

// The log viewer's tab strip: the kit's tab window over the frame's whole
// client area, with no stored width, and a single tab kept selected by the
// hover timer.
class CTabWindow : public dpanalysis::CTabWindow {
public:
    CTabWindow();

    // Empties the tab records and the selection and makes the strip's window
    // in `parent` at (0, 0), 600 x 400; the frame then sizes it to its
    // client area.
    bool Create(platform::WindowHandle parent, platform::InstanceHandle instance);

    dpanalysis::LResult OnPaint(platform::WindowHandle window, dpanalysis::WParam first,
                                dpanalysis::LParam second) override;
    dpanalysis::LResult OnTimer(platform::WindowHandle window, dpanalysis::WParam first,
                                dpanalysis::LParam second) override;
};

}  // namespace dplogviewer
