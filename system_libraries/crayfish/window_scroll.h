#pragma once

#include "platform/handles.h"

namespace crayfish {

// One window scroll bar of the viewer: its page and item count. The range is
// 0 .. count - 1; a move is raised to 0 and, when it reaches the range's
// maximum, put at the maximum - 1.
class CWindowScroll {
public:
    explicit CWindowScroll(int bar) : m_bar(bar) {}
    virtual ~CWindowScroll() = default;

    void SetCount(int count) { m_count = count; }
    void SetPage(int page) { m_page = page; }
    int GetPage() const { return m_page; }
    int RangeMax() const { return m_count > 0 ? m_count - 1 : 0; }

    // Range and page to the window's bar, the position kept.
    void Apply(platform::WindowHandle window) const;
    int GetPos(platform::WindowHandle window) const;
    // Moves to `pos` as described above.
    void MoveTo(platform::WindowHandle window, int pos) const;
    // Vertical: to the range maximum when it is above 0.
    void ScrollToEnd(platform::WindowHandle window) const;
    // A scroll-bar request (code, track position); false when it leaves the
    // position alone.
    bool Request(platform::WindowHandle window, int code, int track) const;

private:
    int m_bar;
    int m_page = 0;
    int m_count = 0;
};

}  // namespace crayfish
