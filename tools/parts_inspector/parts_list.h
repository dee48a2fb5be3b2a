#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/inspector_kit/list_item.h"
#include "tools/parts_inspector/header_pane.h"
#include "tools/parts_inspector/parts_page_counts.h"

namespace dpparts {

using inspectorkit::CListItem;

// One part as the list shows it: the values read at the last rebuild.
class CPartsListRow {
public:
    // The row's text (Shift-JIS): each shown column's text in column order,
    // then "1" for a shown part or "0" for a hidden one.
    std::string GetText() const;

    std::int32_t m_number = 0;
    std::int32_t m_kind = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_alpha = 0;
    std::int32_t m_z = 0;
    std::int32_t m_addR = 0;
    std::int32_t m_addG = 0;
    std::int32_t m_addB = 0;
    std::int32_t m_mulR = 0;
    std::int32_t m_mulG = 0;
    std::int32_t m_mulB = 0;
    std::int32_t m_shown = 0;
    std::int32_t m_filter = 0;
    bool m_passCursor = false;
    bool m_click = false;
    std::int32_t m_origin = 0;
    std::int32_t m_linkOnCursor = 0;
    bool m_linkMessageWindow = false;
    std::int32_t m_onCursorSound = 0;
    std::int32_t m_clickSound = 0;
    std::int32_t m_alphaClip = 0;
    bool m_hitPixel = false;
    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
    float m_rotateX = 0.0f;
    float m_rotateY = 0.0f;
    float m_rotateZ = 0.0f;
    std::int32_t m_skipRate = 0;
    CListItem m_columns;
};

// The name tables of the row texts (Shift-JIS); "???" for a code without a
// name.
const std::string& GetKindName(std::int32_t kind);
const std::string& GetFilterName(std::int32_t filter);
const std::string& GetOriginName(std::int32_t origin);

// Width × height as a wrapping 32-bit product, so that sizes too large for
// the product give a defined value; equal to the plain product whenever it
// fits.
std::int32_t WrappedArea(std::int32_t width, std::int32_t height);

// The 27 header captions: their count, each one's text (Shift-JIS) and the
// column each belongs to.
inline constexpr int kCaptionCount = 27;
const std::string& GetCaption(int caption);
int GetCaptionColumn(int caption);

// Sort states: the bit of the caption sorted by, and bit 31 for descending.
inline constexpr std::uint32_t kSortDescending = 0x80000000u;
// The state after a click on a caption.
std::int32_t NextSortState(std::int32_t state, int caption);

// The parts list: a pane with a one-line column header over the rows of
// all parts, sorted by a click on a caption; a click on a row selects its
// part. Rows are rebuilt on the ticks where the part numbers were re-read,
// and sorted and drawn on every tick.
class CDPPartsListWindow : public CHeaderPane {
public:
    static constexpr int kHeaderHeight = 24;
    static constexpr int kMargin = 8;
    static constexpr int kFontSize = 12;

    explicit CDPPartsListWindow(std::string className = "DPPartsListWindow");
    ~CDPPartsListWindow() override;

    // The refresh: rebuild on a changed source, sort, draw header and rows.
    void Update();
    // The selected part (0 for none).
    std::int32_t GetSelectedNumber() const { return m_view.m_selectedNumber; }

    // Appends one row per listed part and counts every part by kind into the
    // shown or hidden map; with the hide flag on, hidden parts make no row.
    // The caller empties the rows and both maps first (Rebuild does).
    void BuildRows(const std::vector<std::int32_t>& numbers);
    void Rebuild(const std::vector<std::int32_t>& numbers);
    // Reorders the rows for a sort state; a caption without a key keeps the
    // order as it stands in both directions.
    void SortRows(std::int32_t sortState);
    // The texts of the rows from `first` that fit `clientHeight`, each made
    // with the current column set.
    std::vector<std::string> GetVisibleRowTexts(std::int32_t first, std::int32_t rowHeight,
                                                std::int32_t clientHeight);
    // The byte width of the shown columns' captions.
    static std::int32_t GetShownWidth(const CListItem& columns);

    // Takes the column set and shows or hides the header's captions by it.
    void SetListItem(const CListItem& columns);
    CListItem GetListItem() const { return m_listItem; }

    // The column set in the tool's registry key; a missing key or value
    // leaves that column's default (No to Size shown, the rest hidden).
    void LoadSettings();
    // Writes all 21 columns (1 shown, 0 hidden); false when the key cannot
    // be written.
    bool SaveSettings() const;

    // The count of a kind in one of the maps (0 without an entry).
    static std::int32_t CountOf(const std::map<std::int32_t, std::int32_t>& counts, std::int32_t kind);

    std::vector<CPartsListRow> m_rows;
    std::map<std::int32_t, std::int32_t> m_shownCounts;
    std::map<std::int32_t, std::int32_t> m_hiddenCounts;
    bool m_hideHidden = false;
    CListItem m_listItem;

    // Set by the parts page before the window is made.
    const CPartNumberRefresh* m_source = nullptr;

    std::vector<std::string> m_visibleTexts;
    // The part numbers of the visible rows: rows are known by these, so
    // that selection works whichever columns are shown.
    std::vector<std::int32_t> m_visibleNumbers;
    // Counts every rebuild, BuildRows and sort: the visible texts are made
    // again only when the rows, the first row, the height or the columns
    // differ from those they were made of.
    std::uint64_t m_rowsVersion = 0;
    std::uint64_t m_visibleVersion = 0;
    std::int32_t m_visibleFirst = -1;
    std::int32_t m_visibleHeight = -1;
    CListItem m_visibleColumns;
    const CPartsListRow* m_visibleRowsData = nullptr;
    std::size_t m_visibleRowCount = 0;
    bool m_visibleKept = false;
    std::int32_t m_sortState = 1;
    // The sort state the rows were last sorted by since the last rebuild.
    std::int32_t m_sortedState = 0;
    bool m_sortedValid = false;

protected:
    void OnCreate(platform::WindowHandle window) override;
    void OnSize(int width, int height) override;
    void OnPaint(platform::WindowHandle window) override;
    void OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) override;
    void OnScrolled() override;
    void OnDestroying() override;
};

}  // namespace dpparts
