#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

// "LogViewerWindowPos.sav": the log window's normal rectangle. 24 bytes,
// little-endian: "CFL" and a zero, version 0, left, top, width, height.
namespace crayfish {

inline constexpr const char* kWindowPosFileName = "LogViewerWindowPos.sav";
inline constexpr std::size_t kWindowPosFileBytes = 24;

// Reads the rectangle (left, top, left + width, top + height). False for a
// short or foreign file, and for a rectangle that cannot be used on `desktop`:
// a side below 1, larger than the desktop, or wholly off it.
bool ReadWindowPos(const std::uint8_t* bytes, std::size_t size, const platform::window::Rect& desktop,
                   platform::window::Rect& rect);
std::vector<std::uint8_t> WriteWindowPos(const platform::window::Rect& rect);

// The desktop as the window stand-in sees it.
platform::window::Rect DesktopRect();

}  // namespace crayfish
