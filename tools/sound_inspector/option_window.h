#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/kit_names.h"
#include "tools/sound_inspector/sound_data.h"
#include "tools/sound_inspector/volume_view.h"

namespace dpsound {

using inspectorkit::InstanceHandle;
using inspectorkit::LParam;
using inspectorkit::LResult;
using inspectorkit::WindowHandle;
using inspectorkit::WParam;

// The lower pane: the group chain whose volumes make the selected channel's
// volume, the master first.
class COptionWindow : public CWindow {
public:
    using CWindow::CWindow;
    ~COptionWindow() override;
    LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) override;

    // Rebuilds the lines for rows[index] (blank when the index names no row)
    // and redraws; false once the pane is broken.
    bool Update(const std::vector<CSoundData>& rows, int index);
    void Redraw();

    const std::vector<std::string>& GetLines() const { return m_lines; }
    int GetVerticalRange() const { return m_vScroll.m_count; }
    int GetHorizontalRange() const { return m_hScroll.m_count; }
    int GetVerticalPos() const { return m_vScroll.GetPos(); }

private:
    void OnSize(int width, int height);

    CMouse m_mouse;
    inspectorkit::CGuiHScrollBar m_hScroll;
    inspectorkit::CGuiVScrollBar m_vScroll;
    CVolumeView m_view;
    int m_textWidth = 0;
    std::vector<std::string> m_lines;
    // The chain the lines were made from.
    std::vector<std::int32_t> m_chain;
    bool m_showsChain = false;
    bool m_broken = false;
};

}  // namespace dpsound
