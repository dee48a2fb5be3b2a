#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/parts_inspector/header_pane.h"
#include "tools/parts_inspector/parts_engine_wrapper.h"

namespace dpparts {

// The property report of the part selected in the parts list: its lines for
// the display state chosen in a three-caption header (normal, on cursor,
// key down), rebuilt on every tick, scrolled by bars and wheel. A click on a
// sprite number line chooses the sprite the view window shows.
class CPartsWindow : public CHeaderPane {
public:
    static constexpr int kTopMargin = 8;
    static constexpr int kLineHeight = 12;
    static constexpr int kHeaderHeight = 24;

    explicit CPartsWindow(std::string className = "DPPartsPartsWindow");
    ~CPartsWindow() override;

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
    CPartsEngineWrapper* m_wrapper = nullptr;
    std::vector<std::string> m_lines;

protected:
    void OnCreate(platform::WindowHandle window) override;
    void OnSize(int width, int height) override;
    void OnPaint(platform::WindowHandle window) override;
    void OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) override;
    void OnScrolled() override;
};

}  // namespace dpparts
