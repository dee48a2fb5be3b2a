#pragma once

#include <string>
#include <vector>

#include "tools/script_tool_kit/tab_window.h"

namespace dpvariable {

using dpanalysis::LParam;
using dpanalysis::LResult;
using dpanalysis::WParam;
using platform::WindowHandle;

class CIncSearchWnd;
class CVarWnd;

// The viewer's tab window: the kit's strip of labels over the four page
// lists, keeping its width under the viewer's key, with the search box in
// the strip right of the labels. Its 100 ms timer also refreshes every
// list on each fifth tick.
class CTabWindow : public dpanalysis::CTabWindow {
public:
    static constexpr const char* kViewerKey = "Software\\Marovek\\Kolm2IDE\\DPVariable";

    CTabWindow();
    ~CTabWindow() override = default;

    // A child of `parent` at (0, 0), 600 x 400 or as wide as the width stored
    // under the viewer's key.
    bool Create(WindowHandle parent, platform::InstanceHandle instance);
    void AddTab(const std::string& caption, CVarWnd* page);
    // Shows the tab's page without giving it the keyboard focus.
    void SelectTab(int index) override;
    void SelectTabByWindow(WindowHandle window);
    void SetSearchBox(CIncSearchWnd* searchBox) { m_searchBox = searchBox; }
    void PlaceSearchBox();

    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnTimer(WindowHandle window, WParam first, LParam second) override;
    LResult OnCommand(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    std::vector<CVarWnd*> m_pages;
    int m_refreshTicks = 0;
    CIncSearchWnd* m_searchBox = nullptr;
    int m_pageTop = 20;
    int m_pageHeight = 200;
    int m_wantedWidth = 0;
    int m_wantedHeight = 0;
};

}  // namespace dpvariable
