#pragma once

#include "parts/sprites/3d_plugin_host.h"

namespace app {

// What 3D-layer parts ask of the 3D component, answered by its module (the
// program's one, while it exists; without it nothing is made or known).
class CSealEngineHost : public partsengine::I3DPluginHost {
public:
    int CreatePlugin() override;
    bool BindPlugin(int plugin, int spriteNumber) override;
    bool UnbindPlugin(int plugin) override;
    bool ReleasePlugin(int plugin) override;
    bool SaveState(int plugin, fileimage::CFileImageMaker& writer) override;
    bool LoadState(int plugin, fileimage::CFileImageAnalyser& reader) override;
    bool GetViewport(int plugin, int viewport[4]) override;
};

}  // namespace app
