/*
 * Reads and writes numbered settings, checking each index against the vector's actual size, so a
 * bad index reads 0 and writes nothing.
 */
#include "engine3d/groundwork/debug_mode.h"

namespace sealengine {

int CDebugMode::Get(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_settings.size() ? m_settings[index] : 0;
}

bool CDebugMode::Set(int index, int value) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_settings.size())
        return false;
    m_settings[index] = value;
    return true;
}

int CDebugMode::GetShaderDebug() const {
    const int value = Get(5);
    // A setting of 4 is stored like any other but gives 0 here.
    return value >= 1 && value <= 3 ? value : 0;
}

}  // namespace sealengine
