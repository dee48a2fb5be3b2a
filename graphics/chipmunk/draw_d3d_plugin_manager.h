#pragma once

#include "graphics/chipmunk/draw_d3d_plugin_interface.h"

namespace chipmunk {

class CTrelEngine;

// Binds 3D layers to sprite numbers of the sprite engine. It lives as long as
// the engine: Release only counts down and never deletes.
class CDrawD3DPluginManager final : public IDrawD3DPluginManager {
public:
    explicit CDrawD3DPluginManager(CTrelEngine* engine) : m_engine(engine) {}
    ~CDrawD3DPluginManager() override = default;

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    bool SetPlugin(int number, IDrawD3DPlugin* plugin) override;
    bool RemovePlugin(int number) override;
    bool RemovePluginEverywhere(IDrawD3DPlugin* plugin) override;
    bool HasPlugin(int number) override;

private:
    int m_refCount = 1;
    CTrelEngine* m_engine;
};

}  // namespace chipmunk
