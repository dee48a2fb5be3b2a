#pragma once

#include "foundation/contracts/guid.h"
#include "platform/handles.h"

// The development-environment window named on the command line ("H"). The
// main system hands out an IIDEWnd* under kIID_IIDEWnd; it owns the object,
// which is not reference-counted.
class IIDEWnd {
public:
    // The window, or kNoWindow when none was named.
    virtual platform::WindowHandle GetHWND() = 0;
    virtual ~IIDEWnd() = default;
};

namespace mainsystem {
inline constexpr GUID kIID_IIDEWnd = common::MakeGUID("{64502E7C-721E-4B2A-B4CC-F2750CAEFEDF}");
}  // namespace mainsystem
