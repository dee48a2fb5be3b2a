#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/kit_names.h"
#include "tools/sound_inspector/list_header.h"
#include "tools/sound_inspector/list_item.h"
#include "tools/sound_inspector/list_view.h"
#include "tools/sound_inspector/sound_engine.h"

namespace dpsound {

using inspectorkit::InstanceHandle;
using inspectorkit::LParam;
using inspectorkit::LResult;
using inspectorkit::WindowHandle;
using inspectorkit::WParam;

// The upper pane: both banks' channels as text lines under seven captions.
// A click on a caption sorts by its column (again: reversed); a click on a
// line selects that screen line; the kind filter hides rows of switched-off
// kinds. A snapshot is taken on every second refresh.
class CSoundListWindow : public CWindow {
public:
    static constexpr int kHeaderHeight = 24;
    static constexpr int kMargin = 15;
    static constexpr int kSnapshotDivisor = 1;
    static constexpr int kRowCells = 66;

    CSoundListWindow(std::string className, const inspectorkit::WindowClass& windowClass, std::string key);
    ~CSoundListWindow() override;
    LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) override;

    // The refresh; false once the pane is broken.
    bool Update();
    // The seven kind flags, read in order: a kind is shown when its value is
    // 1; a missing value repeats the value read before it (1 before the first).
    void LoadShownKinds();
    void LoadWindowPos(int& x, int& y, int& width, int& height) const;
    // The pane's placement and the seven kind flags (all of them, always).
    void SaveSettings(WindowHandle window);

    const std::vector<CSoundData>& GetListRows() const { return m_listRows; }
    const std::vector<std::string>& GetLineTexts() const { return m_lines; }
    int GetVerticalPos() const { return m_vScroll.GetPos(); }
    int GetHorizontalPos() const { return m_hScroll.GetPos(); }
    int GetSelectedLine() const { return m_view.m_selected; }
    int GetSortMode() const { return m_sortMode; }
    int GetSnapshotCount() const { return m_snapshots; }
    const CListItem& GetShownKinds() const { return m_filter; }
    void SetShownKinds(const CListItem& filter) { m_filter = filter; }
    const CListHeader& GetHeader() const { return m_header; }

private:
    void OnCreate(WindowHandle window);
    void OnSize(int width, int height);
    void OnLButtonDown();
    void BuildLineTexts(int clientHeight);

    std::string m_key;
    CSoundEngine m_engine;
    std::vector<CSoundData> m_bgmRows;
    std::vector<CSoundData> m_waveRows;
    std::vector<CSoundData> m_listRows;
    std::vector<std::string> m_lines;
    CMouse m_mouse;
    CListItem m_filter;
    inspectorkit::CGuiVScrollBar m_vScroll;
    inspectorkit::CGuiHScrollBar m_hScroll;
    CListHeader m_header;
    CListView m_view;
    int m_sortMode = 0;
    int m_counter = 10000;
    int m_snapshots = 0;
    bool m_broken = false;
    // What the list rows and line texts were last made from.
    bool m_rowsChanged = false;
    bool m_linesValid = false;
    int m_linesPosition = 0;
    int m_linesHeight = 0;
    CListItem m_linesFilter;
};

}  // namespace dpsound
