#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/inspector_kit/list_item.h"
#include "tools/inspector_kit/mouse.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/list_view.h"
#include "tools/parts_inspector/parts_page.h"
#include "tools/parts_inspector/sprite_page.h"

namespace dpparts {

// The inspector's left pane: a strip of two tabs over the parts page and
// the sprite page, one of them shown. It passes the tick on to the shown
// page, names the sprite the view should show and marks in the sprite list
// the sprites of the part selected in the parts list.
class CTabWindow : public inspectorkit::CWindow {
public:
    static constexpr int kStripHeight = 24;
    static constexpr int kLeftMargin = 8;
    static constexpr int kFontSize = 12;

    explicit CTabWindow(std::string className = "DPPartsTabWindow");
    ~CTabWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;
    // The tab window keeps nothing in the store; it opens the key only.
    void LoadSettings() const;
    void SaveSettings() const;
    void Update();
    // Page 0: the sprite of the part property report; page 1: the sprite
    // list's clicked sprite; 0 when a page is missing or no tab is current.
    std::int32_t GetSelectedSpriteNumber() const;
    // The parts list's columns; all shown without a parts page.
    CListItem GetListItem() const;

    int m_page = 0;  // 0 parts, 1 sprites, -1 none
    inspectorkit::CMouse m_mouse;
    inspectorkit::CWindow** m_activeChild = nullptr;
    CListHeader m_strip;
    std::unique_ptr<CDPPartsWindow> m_partsPage;
    std::unique_ptr<CDPSpriteWindow> m_spritePage;

private:
    void OnCreate(platform::WindowHandle window);
    void OnSize(int width, int height);
    void OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second);
};

}  // namespace dpparts
