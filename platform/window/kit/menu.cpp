/*
 * Wraps a menu handle together with a flag saying whether this object must destroy it. CreatePopup
 * and Attach replace the handle through Release, and the item methods work on whichever menu is
 * held.
 */
#include "platform/window/kit/menu.h"

namespace win32only {

namespace pw = platform::window;

CMenu::~CMenu() {
    Release();
}

void CMenu::Release() {
    if (m_menu && m_owned)
        pw::DestroyMenu(m_menu);
    // Cleared for borrowed menus too, which makes a second Release harmless.
    m_menu = 0;
}

bool CMenu::CreatePopup() {
    Release();
    // Set only after Release, which still needs the old menu's flag.
    m_owned = true;
    m_menu = pw::CreatePopupMenu();
    return m_menu != 0;
}

void CMenu::Attach(pw::MenuHandle menu, bool owned) {
    // Attaching the handle already held skips Release, so ownership can change without destroying
    // that menu.
    if (menu != m_menu)
        Release();
    m_menu = menu;
    m_owned = owned;
}

bool CMenu::InsertItem(int position, const char* text, std::uint16_t id) {
    if (!m_menu)
        return false;
    return pw::InsertMenuItem(m_menu, position, pw::menuflag::kString, id, text ? text : "");
}

bool CMenu::InsertSubMenu(const char* text, pw::MenuHandle subMenu) {
    if (!m_menu)
        return false;
    return pw::InsertMenuItem(m_menu, 2, pw::menuflag::kPopup, subMenu, text ? text : "");
}

bool CMenu::SetRadioCheck(std::uint16_t id, bool checked) {
    if (!pw::SetMenuItemType(m_menu, id, pw::menuflag::kRadioCheck))
        return false;
    // The state is read back so that only the check bit changes: an item that is grayed and
    // checked stays grayed when the check is cleared.
    const int state = pw::GetMenuItemState(m_menu, id);
    const std::uint32_t next = checked ? (static_cast<std::uint32_t>(state) | pw::menuflag::kChecked)
                                       : (static_cast<std::uint32_t>(state) & ~pw::menuflag::kChecked);
    return pw::SetMenuItemState(m_menu, id, next);
}

bool CMenu::IsChecked(std::uint16_t id) const {
    return pw::GetMenuItemState(m_menu, id) == static_cast<int>(pw::menuflag::kChecked);
}

bool CMenu::TrackPopupMenu(platform::WindowHandle window, int x, int y) {
    if (!m_menu)
        return false;
    return pw::TrackPopupMenu(m_menu, window, x, y);
}

}  // namespace win32only
