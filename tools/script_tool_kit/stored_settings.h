#pragma once

#include <cstdint>

// The one reader of the window sizes and places the tools keep in the
// settings store (registry values under HKEY_CURRENT_USER). A stored value
// is never taken unchecked: a size of 0 or less, or larger than the virtual
// screen, would make the window fail to open now and at every later opening.
namespace dpanalysis {

struct StoredPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The value names of one placement; a null name is not read.
struct PlacementNames {
    const char* x = nullptr;
    const char* y = nullptr;
    const char* width = nullptr;
    const char* height = nullptr;
};

// Reads the placement from the key into `placement`, whose members hold the
// defaults: a missing value keeps its default, a width or height of 0 or less
// or larger than the virtual screen keeps its default, and a rectangle that
// lies wholly outside the virtual screen goes back to the default position.
// False when the key does not open (nothing changes).
bool ReadStoredPlacement(const char* subKey, const PlacementNames& names, StoredPlacement& placement);

// A stored width read from the key and clamped into [minimum, maximum]
// (a maximum below the minimum counts as the minimum); `fallback` when the
// key or the value is missing.
int ReadStoredWidth(const char* subKey, const char* name, int fallback, int minimum, int maximum);

// Writes a 32-bit value, creating the key; false when it cannot be written.
bool WriteStoredValue(const char* subKey, const char* name, std::uint32_t value);

}  // namespace dpanalysis
