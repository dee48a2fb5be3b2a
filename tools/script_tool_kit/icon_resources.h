#pragma once

#include <cstdint>
#include <vector>

#include "platform/handles.h"

namespace dpanalysis {

// The icons of the script debugging tools' module, drawn by our code: the
// trees' pictures (112 to 116, 118 to 122), the frames' icons (117 the
// debugger, 128 the variable viewer, 102 the log viewer).
inline constexpr int kIconSize = 16;

enum IconId : int {
    kIconLogViewer = 102,
    kIconClass = 112,
    kIconStruct = 113,
    kIconMember = 114,
    kIconConstructor = 115,
    kIconDestructor = 116,
    kIconDebugger = 117,
    kIconFolder = 118,
    kIconHashFunction = 119,
    kIconGlobal = 120,
    kIconLocal = 121,
    kIconFunction = 122,
    kIconVariableViewer = 128,
};

// The 16 x 16 picture of icon `id` (B, G, R, A bytes, rows top to bottom,
// alpha 0 outside the shape); false, and `pixels` empty, for an id the
// module has no icon for.
bool LoadIconPicture(int id, std::vector<std::uint32_t>& pixels);

// Gives a top-level window the icon `id`; false when there is no such icon
// or the window takes none.
bool SetWindowIconResource(platform::WindowHandle window, int id);

}  // namespace dpanalysis
