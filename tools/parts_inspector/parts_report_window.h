#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/mouse.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/list_view.h"
#include "tools/parts_inspector/parts_engine_wrapper.h"

namespace dpparts {

// The property report of the part selected in the parts list: its lines for
// the display state chosen in a three-caption header (normal, on cursor,
// key down), rebuilt on every tick, scrolled by bars and wheel. A click on a
// sprite number line chooses the sprite the view window shows.
class CPartsWindow : public inspectorkit::CWindow {
public:
    static constexpr int kTopMargin = 8;
    static constexpr int kLineHeight = 12;
    static constexpr int kHeaderHeight = 24;

    explicit CPartsWindow(std::string className = "DPPartsPartsWindow");
    ~CPartsWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;
    // Rebuilds the lines for `part` (0: none) in the chosen state and draws.
    void Refresh(std::int32_t part);
    // Three lines up per notch towards the top (down for a negative delta),
    // then a refresh of the shown part.
    void OnMouseWheel(std::uintptr_t wheel);
    // The sprite the view window is to show for the shown part.
    std::int32_t GetSelectedSpriteNumber();

    std::int32_t m_spriteCount = 0;
    std::int32_t m_firstSprite = 0;
    std::int32_t m_selectedSprite = 0;
    int m_selectedColumn = 0;
    int m_usedColumn = 0;
    std::int32_t m_shownPart = 0;
    std::string m_clickedLine;
    inspectorkit::CWindow** m_activeChild = nullptr;
    CPartsEngineWrapper* m_wrapper = nullptr;
    CListHeader m_header;
    CListToView m_view;
    inspectorkit::CMouse m_mouse;
    inspectorkit::CGuiVScrollBar m_vBar;
    inspectorkit::CGuiHScrollBar m_hBar;
    std::vector<std::string> m_lines;

private:
    void OnCreate(platform::WindowHandle window);
    void OnSize(int width, int height);
    void OnPaint(platform::WindowHandle window);
    void OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second);
};

}  // namespace dpparts
