/*
 * Reads and writes window sizes and places as DWORD values under the current user's registry root.
 * Both readers go through ReadInt, which gives the raw bits their sign back, and then check or
 * clamp the number. ReadStoredPlacement settles the size first, since the test of the position
 * needs the final width and height.
 */
#include "tools/script_tool_kit/stored_settings.h"

#include <algorithm>

#include "foundation/system/registry.h"
#include "platform/window/window.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;

bool ReadInt(win32only::CRegistry& key, const char* name, int& value) {
    std::uint32_t raw = 0;
    if (!name || !key.ReadDWORD(name, raw))
        return false;
    // The cast restores the sign: a stored 0xFFFFFFFB comes back as -5 and fails the tests for a
    // positive size.
    value = static_cast<std::int32_t>(raw);
    return true;
}

}  // namespace

bool ReadStoredPlacement(const char* subKey, const PlacementNames& names, StoredPlacement& placement) {
    win32only::CRegistry key;
    if (!key.Open(subKey, win32only::CRegistry::kCurrentUser))
        return false;
    const int screenLeft = pw::GetSystemMetrics(pw::metric::kVirtualScreenLeft);
    const int screenTop = pw::GetSystemMetrics(pw::metric::kVirtualScreenTop);
    const int screenWidth = pw::GetSystemMetrics(pw::metric::kVirtualScreenWidth);
    const int screenHeight = pw::GetSystemMetrics(pw::metric::kVirtualScreenHeight);
    const StoredPlacement defaults = placement;
    int value = 0;
    if (ReadInt(key, names.width, value) && value > 0 && value <= screenWidth)
        placement.width = value;
    if (ReadInt(key, names.height, value) && value > 0 && value <= screenHeight)
        placement.height = value;
    // x and y go into a copy, so the caller keeps its defaults until the whole rectangle is
    // tested; an axis with no value is tested with its default.
    StoredPlacement stored = placement;
    const bool hasX = ReadInt(key, names.x, stored.x);
    const bool hasY = ReadInt(key, names.y, stored.y);
    if (!hasX && !hasY)
        return true;
    // A default of "let the system choose" has no extent to test: such a
    // window is placed by the system, and a stored place is taken when it
    // shows some of the window on the screen.
    const int width = placement.width == pw::kUseDefault ? 1 : placement.width;
    const int height = placement.height == pw::kUseDefault ? 1 : placement.height;
    // 64-bit sums keep a stored x near the top of the int range from overflowing when the width is
    // added.
    const long long left = stored.x;
    const long long top = stored.y;
    const bool onScreen = left < screenLeft + static_cast<long long>(screenWidth) &&
                          left + width > screenLeft &&
                          top < screenTop + static_cast<long long>(screenHeight) && top + height > screenTop;
    if (onScreen) {
        placement.x = stored.x;
        placement.y = stored.y;
    } else {
        placement.x = defaults.x;
        placement.y = defaults.y;
    }
    return true;
}

int ReadStoredWidth(const char* subKey, const char* name, int fallback, int minimum, int maximum) {
    win32only::CRegistry key;
    int value = 0;
    if (!key.Open(subKey, win32only::CRegistry::kCurrentUser) || !ReadInt(key, name, value))
        return fallback;
    // The inner max settles bounds that cross: with minimum 4 and maximum -6 the result is 4 for
    // any stored value.
    return std::max(minimum, std::min(value, std::max(minimum, maximum)));
}

bool WriteStoredValue(const char* subKey, const char* name, std::uint32_t value) {
    win32only::CRegistry key;
    return key.Create(subKey, win32only::CRegistry::kCurrentUser) && key.WriteDWORD(name, value);
}

}  // namespace dpanalysis
