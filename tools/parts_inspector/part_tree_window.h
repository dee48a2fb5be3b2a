#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/mouse.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/list_view.h"
#include "tools/parts_inspector/parts_page_counts.h"

namespace dpparts {

// The tree of the listed parts and their child parts, one row per part
// spelling the numbers on its path. Rows are rebuilt on the ticks where the
// page re-read its part numbers; a horizontal scroll shows at once.
class CChildWindow : public inspectorkit::CWindow {
public:
    static constexpr int kMargin = 8;
    static constexpr int kFontSize = 12;

    explicit CChildWindow(std::string className = "DPPartsChildWindow");
    ~CChildWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;
    void Update();

    inspectorkit::CWindow** m_activeChild = nullptr;
    const CPartNumberRefresh* m_source = nullptr;
    std::vector<std::string> m_rows;
    std::size_t m_longest = 0;
    CListToView m_view;
    inspectorkit::CMouse m_mouse;
    inspectorkit::CGuiVScrollBar m_vBar;
    inspectorkit::CGuiHScrollBar m_hBar;
    std::vector<std::string> m_visibleRows;
};

}  // namespace dpparts
