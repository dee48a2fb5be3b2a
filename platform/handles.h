#pragma once

#include <cstdint>

namespace platform {

// Opaque handles handed across components where the design passes a window or
// a module instance. 0 means none. A handle of a window of our own names a
// platform/window object; one named on the command line is a host id.
using WindowHandle = std::uintptr_t;
using InstanceHandle = std::uintptr_t;
constexpr WindowHandle kNoWindow = 0;

}  // namespace platform
