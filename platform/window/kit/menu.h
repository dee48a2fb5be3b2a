#pragma once

#include <cstdint>

#include "platform/handles.h"
#include "platform/window/window.h"

namespace win32only {

// One menu; destroyed with this object when owned.
class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Releases the current menu and makes an empty pop-up; owned.
    bool CreatePopup();
    // Takes `menu` (owned or not) in place of the current one.
    void Attach(platform::window::MenuHandle menu, bool owned);
    // Releases the menu (destroying it when owned).
    void Release();
    // Inserts a text item before `position`. False without a menu.
    bool InsertItem(int position, const char* text, std::uint16_t id);
    // Inserts the sub-menu with that caption at position 2.
    bool InsertSubMenu(const char* text, platform::window::MenuHandle subMenu);
    // Gives item `id` the radio-check type and sets or clears its check.
    bool SetRadioCheck(std::uint16_t id, bool checked);
    // True when the item's state is exactly "checked" (grayed or disabled
    // as well makes it false).
    bool IsChecked(std::uint16_t id) const;
    // Shows the menu at the screen point; commands go to `window`.
    bool TrackPopupMenu(platform::WindowHandle window, int x, int y);

    platform::window::MenuHandle GetHandle() const { return m_menu; }

private:
    platform::window::MenuHandle m_menu = 0;
    bool m_owned = true;
};

}  // namespace win32only
