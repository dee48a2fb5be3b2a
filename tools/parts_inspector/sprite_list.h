#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/parts_inspector/header_pane.h"
#include "tools/parts_inspector/sprite_engine.h"

namespace dpparts {

// One sprite as the sprite list shows it: the values read at the last
// rebuild.
class CSpriteListRow {
public:
    // The row's text (Shift-JIS), each column as wide as its caption, then
    // "1" for a shown sprite or "0" for a hidden one.
    std::string GetText() const;

    std::int32_t m_number = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_alpha = 0;
    std::int32_t m_z = 0;
    std::int32_t m_shown = 0;
    std::int32_t m_filter = 0;
    // Nothing in the engine combines sprites: always false.
    bool m_combined = false;
    bool m_alphaMap = false;
};

// The smallest power of two not below v; 0 for 0.
std::uint32_t RoundUpToPowerOfTwo(std::uint32_t v);

// The lower pane of the sprite page: one row per sprite, ten fixed
// columns, sorted by a click on a caption; the sprites of the part selected
// in the parts list are marked. Rows are rebuilt on the page's pulse (its
// first tick, then every 31st), sorted and drawn every tick.
class CDPSpriteListWindow : public CHeaderPane {
public:
    static constexpr int kHeaderHeight = 24;
    static constexpr int kMargin = 8;
    static constexpr int kFontSize = 12;
    static constexpr int kCaptionCount = 10;
    // The byte width of the ten captions together.
    static constexpr int kExtent = 71;

    explicit CDPSpriteListWindow(std::string className = "DPSpriteListWindow");
    ~CDPSpriteListWindow() override;


    static const std::string& GetCaption(int caption);

    // The refresh: rebuild on the pulse, sort, draw header and rows.
    void Update();
    // One row per number (a number without a record gives a row of zeroes).
    static std::vector<CSpriteListRow> BuildRows(const std::vector<std::int32_t>& numbers);
    void SortRows(std::int32_t sortState);
    std::vector<std::string> GetVisibleRowTexts(std::int32_t first, std::int32_t rowHeight,
                                                std::int32_t clientHeight) const;
    // Marks the sprites that the part shows in states 1, 2 and 3.
    void MarkPartSprites(std::int32_t part);
    // The sprite page's status text over all sprites (hidden ones too),
    // appended to `out`; nothing without sprites.
    void GetMemoryText(std::string& out) const;

    // The clicked row's sprite (the view shows it) and the hovered or else
    // last clicked one (the thumbnail shows it).
    std::int32_t GetSelectedNumber() const { return m_view.m_selectedNumber; }
    std::int32_t GetPickedNumber() const { return m_view.m_pickedNumber; }

    void LoadSettings();
    void SaveSettings() const;

    std::vector<CSpriteListRow> m_rows;
    bool m_hideHidden = false;
    // Set by the sprite page before the window is made.
    CSpriteEngine* m_sprites = nullptr;
    const bool* m_pulse = nullptr;

    std::vector<std::string> m_visibleTexts;
    std::vector<std::int32_t> m_visibleNumbers;
    std::int32_t m_sortState = 1;

protected:
    void OnCreate(platform::WindowHandle window) override;
    void OnSize(int width, int height) override;
    void OnPaint(platform::WindowHandle window) override;
    void OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) override;
    void OnScrolled() override;
    void OnDestroying() override;
};

}  // namespace dpparts
