#pragma once

#include "main_system/presentation/presentation_engine.h"

namespace graphengine {
class CGraphEngine;
}

namespace app {

// The main system's view of the real graphics engine; holds one reference.
class CPresentationEngineAdapter final : public kolm0::IPresentationEngine {
public:
    explicit CPresentationEngineAdapter(graphengine::CGraphEngine* engine) : m_engine(engine) {}
    ~CPresentationEngineAdapter() override;

    IGraphEngine* GetEngine() override;
    bool IsDeviceLost() override;
    bool ReleaseDeviceResources() override;
    bool RestoreDeviceResources() override;
    bool BuildAllPlugins() override;
    bool DrawAllPlugins() override;
    void ReleaseAllPlugins() override;
    bool IsAnyPluginActive() override;

    // The maker the program hands to the main system.
    static kolm0::GraphEngineMaker Maker();

private:
    graphengine::CGraphEngine* m_engine;
};

}  // namespace app
