#pragma once

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"
#include "foundation/contracts/main_system_interfaces.h"

// A 3D layer drawn at a sprite's place in the frame. The sprite record holds
// one reference; the scene renderer calls it while the frame is built and at
// the sprite's place in the draw order.
class IDrawD3DPlugin : public IInterface {
public:
    virtual bool Prepare() = 0;
    virtual bool Draw() = 0;

protected:
    ~IDrawD3DPlugin() override = default;
};

// The sprite engine's manager of 3D layers, handed to the 3D engine through
// the component supplier. Numbers are sprite numbers of the current scene.
class IDrawD3DPluginManager : public IInterface {
public:
    virtual bool SetPlugin(int number, IDrawD3DPlugin* plugin) = 0;
    virtual bool RemovePlugin(int number) = 0;
    virtual bool RemovePluginEverywhere(IDrawD3DPlugin* plugin) = 0;
    virtual bool HasPlugin(int number) = 0;

protected:
    ~IDrawD3DPluginManager() override = default;
};

namespace chipmunk {
inline constexpr GUID kIID_IDrawD3DPluginManager = kolm0::kIID_IDrawD3DPluginManager;
}  // namespace chipmunk
