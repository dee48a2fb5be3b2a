#pragma once

#include "platform/window/scroll_bar.h"
#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// One of a window's own scroll bars. The owner stores its window at
// kCreate, sets page (units visible at once) and count (units in all), then
// calls Apply; it hands the low word of each kHScroll / kVScroll to OnScroll
// and redraws its contents afterwards.
class CGuiScrollBar {
public:
    explicit CGuiScrollBar(int bar) : m_bar(bar) {}
    virtual ~CGuiScrollBar() = default;

    // Range 0 .. count - 1 (0 .. 0 for no units), the page, the position
    // kept. With keep visible the bar shows disabled when everything fits;
    // without it such a bar hides.
    void Apply();
    // One request: a line (or top / bottom: one unit as well) or a page
    // back or forth, the dragged thumb's place; other codes keep the
    // position. Kept within min .. max - 1.
    void OnScroll(int code);
    int GetPos() const;

    WindowHandle m_window = platform::kNoWindow;
    int m_bar;
    int m_page = 0;
    int m_count = 0;
    bool m_keepVisible = true;
};

class CGuiHScrollBar : public CGuiScrollBar {
public:
    CGuiHScrollBar() : CGuiScrollBar(platform::window::kScrollBarHorizontal) {}
};

class CGuiVScrollBar : public CGuiScrollBar {
public:
    CGuiVScrollBar() : CGuiScrollBar(platform::window::kScrollBarVertical) {}
};

}  // namespace inspectorkit
