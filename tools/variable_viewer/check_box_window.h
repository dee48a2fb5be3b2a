#pragma once

#include <vector>

#include "foundation/gui/dib_surface.h"
#include "tools/script_tool_kit/window.h"

namespace dpvariable {

using dpanalysis::LParam;
using dpanalysis::LResult;
using dpanalysis::WParam;
using platform::WindowHandle;

class CVarDocument;

// The row of group check boxes under the tool bar: one box per variable
// group, 150 pixels apart on a grey row. A click switches the group's
// globals on or off at once and tells the frame (command 400). The switches
// are kept under the viewer's key, one value per group name.
class CCheckBoxWindow : public dpanalysis::CWindow {
public:
    static constexpr int kFirstBoxId = 400;
    static constexpr int kBoxWidth = 150;

    CCheckBoxWindow() = default;
    ~CCheckBoxWindow() override = default;

    bool Create(platform::InstanceHandle instance, WindowHandle parent, CVarDocument* document);
    const std::vector<WindowHandle>& GetCheckBoxes() const { return m_checkBoxes; }

    LResult OnPaint(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnCommand(WindowHandle window, WParam first, LParam second) override;
    LResult OnClose(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

private:
    CVarDocument* m_document = nullptr;
    std::vector<WindowHandle> m_checkBoxes;
    win32only::CDIBSurface m_backBuffer;
};

}  // namespace dpvariable
