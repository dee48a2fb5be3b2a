#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/inspector_kit/split_window.h"
#include "tools/inspector_kit/window.h"
#include "tools/parts_inspector/sprite_engine.h"
#include "tools/parts_inspector/sprite_list.h"
#include "tools/parts_inspector/thumbnail_window.h"

namespace dpparts {

// The sprite page: the thumbnail above the sprite list, a bar between
// them. It has the list re-read the sprites on its first tick and every
// 31st after, and keeps the thumbnail on the sprite under the cursor.
class CDPSpriteWindow : public inspectorkit::CWindow {
public:
    static constexpr std::int32_t kPulsePeriod = 30;

    explicit CDPSpriteWindow(std::string className = "DPPartsDPSpriteWindow");
    ~CDPSpriteWindow() override;

    inspectorkit::LResult WindowProc(platform::WindowHandle window, std::uint32_t message,
                                     inspectorkit::WParam first, inspectorkit::LParam second) override;
    void Update();
    // Scrolls the list 3 rows a notch while it is the active child.
    void OnMouseWheel(std::uintptr_t wheel);
    // The page keeps nothing of its own in the store; it opens the key only.
    void LoadSettings() const;
    void SaveSettings() const;

    std::int32_t m_tickCounter = 10000;
    CSpriteEngine m_sprites;
    bool m_pulse = false;
    // Given by the owner before the window is made.
    inspectorkit::CWindow** m_activeChild = nullptr;
    std::unique_ptr<inspectorkit::CSplitWindow> m_split;
    std::unique_ptr<CDPSpriteListWindow> m_list;
    std::unique_ptr<CThumbnailWindow> m_thumbnail;
};

}  // namespace dpparts
