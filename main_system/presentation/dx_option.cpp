/*
 * Keeps two display settings, index 0 for anti-aliasing and 1 for vsync; a changed value is stored
 * first and then the owner, if set, is rebuilt.
 */
#include "main_system/presentation/dx_option.h"

#include "main_system/presentation/surface_updater.h"

namespace kolm0 {

bool CDXOption::SetOption(int index, int value) {
    if (index != 0 && index != 1)
        return false;
    int& slot = index == 0 ? m_antiAliasing : m_vsync;
    // An unchanged value succeeds without a rebuild.
    if (slot == value)
        return true;
    slot = value;
    return m_owner == nullptr || m_owner->Rebuild();
}

bool CDXOption::GetOption(int index, int& value) {
    if (index != 0 && index != 1)
        return false;
    value = index == 0 ? m_antiAliasing : m_vsync;
    return true;
}

}  // namespace kolm0
