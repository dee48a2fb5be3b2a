#pragma once

#include <cstdint>
#include <string>

#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/mouse.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/list_view.h"

namespace dpparts {

// A pane of rows under a one-line caption header, each drawn into its own
// back buffer and scrolled by the window's bars: the parts list, the sprite
// list and the part report. The pane routes its window's messages; what it
// shows and how it answers a size change, a click or a scroll is the
// subclass's.
class CHeaderPane : public inspectorkit::CWindow {
public:
    CHeaderPane(std::string className, std::uint32_t classStyle);

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;

    // Set by the page before the window is made; a click makes this pane the
    // active one.
    inspectorkit::CWindow** m_activeChild = nullptr;
    CListHeader m_header;
    CListToView m_view;
    inspectorkit::CMouse m_mouse;
    inspectorkit::CGuiVScrollBar m_vBar;
    inspectorkit::CGuiHScrollBar m_hBar;

protected:
    // Binds the bars to the window, makes the rows' and the header's fonts
    // (`rowHeight` pixels, `margin` to the left) and empties the header, to
    // which the subclass then adds its captions.
    void CreatePane(platform::WindowHandle window, int margin, int rowHeight);
    // Copies the header to the top of the window and the rows below it.
    void PaintPane(platform::WindowHandle window, int headerHeight);

    virtual void OnCreate(platform::WindowHandle window) = 0;
    virtual void OnSize(int width, int height) = 0;
    virtual void OnPaint(platform::WindowHandle window) = 0;
    virtual void OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) = 0;
    // After a bar moved.
    virtual void OnScrolled() = 0;
    // At kDestroy, before the window and its class go.
    virtual void OnDestroying() {}
};

}  // namespace dpparts
