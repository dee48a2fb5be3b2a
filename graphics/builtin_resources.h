#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/handles.h"

namespace graphengine {

// Resources built into the program, found by type and id as the design finds
// a module's resources. The program is one module: every instance handle
// names it. An empty span when the resource is missing.
std::span<const std::uint8_t> FindBuiltinResource(platform::InstanceHandle instance, std::string_view type,
                                                  int id);

}  // namespace graphengine
