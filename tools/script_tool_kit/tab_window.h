#pragma once

#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/script_tool_kit/window.h"

namespace dpanalysis {

// A tab window: a 23-pixel bar of labels drawn into a back buffer, and one
// child window per tab below it, of which the selected one is shown. The
// tools' tab windows are this one: each sets its class name, its first
// width and where it keeps the width (m_widthKey), and overrides what it
// does of its own.
class CTabWindow : public CWindow {
public:
    struct Tab {
        WindowHandle child = platform::kNoWindow;
        std::string caption;  // Shift-JIS
        int textWidth = 0;    // measured with the font of the tab's state
    };

    // Where the tab window keeps its width between openings.
    static constexpr const char* kSettingsKey = "Software\\Marovek\\Kolm2IDE\\DPAnalysis";
    static constexpr const char* kWidthValue = "TabWndWidth";

    CTabWindow();
    ~CTabWindow() override;

    // A child of `parent` at (0, 0), m_defaultWidth x 400, or as wide as the
    // width stored under m_widthKey (clamped into what the parent splitter
    // allows).
    bool Create(WindowHandle parent, platform::InstanceHandle instance);
    void AddTab(const std::string& caption, WindowHandle child);
    // Shows the tab's child (and gives it the focus), hiding the others.
    virtual void SelectTab(int index);
    // The tab under the point of the window's client area, or -1.
    int HitTest(int x, int y);
    int BarHeight() const { return m_topGap + m_bottomGap + m_labelHeight; }

    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnLButtonUp(WindowHandle window, WParam first, LParam second) override;
    LResult OnMouseMove(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnTimer(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    win32only::CDIBSurface m_backBuffer;  // the whole bar
    win32only::CDIBSurface m_strip;       // the labels side by side
    std::vector<Tab> m_tabs;
    int m_topGap = 2;
    int m_bottomGap = 1;
    int m_labelHeight = 20;
    int m_labelMargin = 2;
    int m_selected = -1;
    int m_hovered = -1;
    win32only::CFont m_normalFont;
    win32only::CFont m_boldFont;
    int m_fontSize = 8;  // the fonts are twice this
    Rgb m_shadow;
    Rgb m_face;
    Rgb m_light;
    Rgb m_highlight;
    std::uintptr_t m_timer = 0;
    std::string m_tabClassName = "DPAnalysis_TabWindow";
    int m_defaultWidth = 160;
    // Where the width is read at creation and written when the window goes;
    // null for a tab window that keeps no width.
    const char* m_widthKey = kSettingsKey;

protected:
    void CreateBackBuffer(int width);
    void Measure();
    void DrawStrip();
    void Compose();
    // Measure, draw, compose and paint.
    void Refresh();
    void SetHovered(int index);
};

}  // namespace dpanalysis
