/*
 * Reads and writes single 32-bit numbers under the inspector's key for the current user, with a
 * registry object local to each call, so no open key is shared between calls.
 */
#include "tools/parts_inspector/inspector_settings.h"

#include "foundation/system/registry.h"

namespace dpparts {

bool ReadSetting(const char* name, std::uint32_t& value) {
    win32only::CRegistry registry;
    if (!registry.Open(kInspectorKey, win32only::CRegistry::kCurrentUser))
        return false;
    return registry.ReadDWORD(name, value);
}

bool WriteSetting(const char* name, std::uint32_t value) {
    win32only::CRegistry registry;
    if (!registry.Create(kInspectorKey, win32only::CRegistry::kCurrentUser))
        return false;
    return registry.WriteDWORD(name, value);
}

}  // namespace dpparts
