#pragma once

#include "foundation/guid.h"
#include "foundation/interface.h"

// A 3D layer drawn at a sprite's place in the frame. The sprite record holds
// one reference; the scene renderer attaches it and gives it its operations.
class IDrawD3DPlugin : public IInterface {
protected:
    ~IDrawD3DPlugin() override = default;
};

// The sprite engine's manager of 3D layers, handed to the 3D engine through
// the component supplier.
class IDrawD3DPluginManager : public IInterface {
protected:
    ~IDrawD3DPluginManager() override = default;
};

namespace chipmunk {
inline constexpr GUID kIID_IDrawD3DPluginManager = common::MakeGUID("{E8E1172B-49C5-4DF7-8527-D0F140E344EE}");
}  // namespace chipmunk
