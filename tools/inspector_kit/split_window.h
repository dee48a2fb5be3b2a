#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "tools/inspector_kit/kit_flavour.h"
#include "tools/inspector_kit/split_window_border.h"
#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// Lays child windows (panes) of one parent out in a grid of columns and rows
// separated by draggable bars. It is no window itself: its bars are children
// of the parent it is given, its panes belong to their owner. It keeps no
// sizes: every position and size is read back from the windows.
//
// Layout: each column's panes share x and width, each row's panes y and
// height; vertical bar i lies at the right edge of column i, as tall as the
// content; horizontal bar j at the bottom of row j, as wide as the content;
// cross square (i, j) where they meet. Resize gives the whole change to the
// last column and row (never below their left or top plus the minimum pane
// size); only a bar drag changes the others. A drag is advanced by Update,
// which the owner calls at each tick of its refresh timer.
class CSplitWindow {
public:
    CSplitWindow() = default;
    ~CSplitWindow();
    CSplitWindow(const CSplitWindow&) = delete;
    CSplitWindow& operator=(const CSplitWindow&) = delete;

    // Makes the bars: "%s_x_%d" between columns, "%s_y_%d" between rows and
    // "%s_c_%d_%d" where they cross (class and window names; bar width `barWidth`,
    // colour as COLORREF red | green << 8 | blue << 16). The owner then sets
    // the minimum pane size.
    void Create(const std::string& name, WindowHandle parent, InstanceHandle instance, int columns, int rows,
                int barWidth, std::uint32_t colour, KitFlavour flavour = KitFlavour::kParts);
    // Puts a pane (made at 0, 0) into a cell and moves it right of (below)
    // the bar before it. False for a cell outside the grid.
    bool SetWindow(CWindow* window, int column, int row);
    // The sound inspector's form: column 0, the given row.
    bool SetWindow(CWindow* window, int row);
    // The owner's client size changed.
    void Resize(int width, int height);
    void SetColumnWidth(int column, int width);
    void SetRowHeight(int row, int height);
    // One step of a bar drag. False when the dragged bar is broken (sound
    // flavour; the owner then closes its window).
    bool Update();

    void SetMinimumPaneSize(int width, int height) {
        m_minPaneWidth = width;
        m_minPaneHeight = height;
    }
    int GetColumnCount() const { return static_cast<int>(m_grid.size()); }
    int GetRowCount() const { return m_grid.empty() ? 0 : static_cast<int>(m_grid[0].size()); }
    bool IsDragging() const { return m_dragging; }
    CSplitWindowBorder* GetWidthBorder(int i) const;
    CSplitWindowBorder* GetHeightBorder(int j) const;
    CSplitWindowBorder* GetCrossBorder(int i, int j) const;

private:
    void DestroyBorders();
    static platform::window::Rect RectOf(WindowHandle window);
    static platform::window::Rect RectOf(const CWindow* window);
    void PlaceColumn(int column);
    void PlaceRow(int row);
    void ResizeBorders();
    int ContentWidth() const;
    int ContentHeight() const;
    void BeginWidthDrag();
    void BeginHeightDrag();
    void BeginCrossDrag();
    bool MoveWidthBorder(int x);
    bool MoveHeightBorder(int y);

    int m_maxX = 0;
    int m_minX = 0;
    int m_maxY = 0;
    int m_minY = 0;
    int m_previousX = 0;
    int m_previousY = 0;
    WindowHandle m_parent = platform::kNoWindow;
    InstanceHandle m_instance = 0;
    int m_barWidth = 0;
    int m_minPaneWidth = 0;
    int m_minPaneHeight = 0;
    bool m_dragging = false;
    bool m_previousDragging = false;
    bool m_released = false;
    std::string m_name;
    std::uint32_t m_colour = 0xFFFFFF;
    int m_dragX = 0;
    int m_dragY = 0;
    int m_widthIndex = 0;
    int m_heightIndex = 0;
    std::vector<std::unique_ptr<CSplitWindowBorderWidthTuning>> m_widthBorders;
    std::vector<std::unique_ptr<CSplitWindowBorderHeightTuning>> m_heightBorders;
    std::vector<std::vector<CWindow*>> m_grid;                                                // [column][row]
    std::vector<std::vector<std::unique_ptr<CSplitWindowBorderCrossTuning>>> m_crossBorders;  // [i][j]
};

}  // namespace inspectorkit
