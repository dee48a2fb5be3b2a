#include "app/presentation_engine_adapter.h"

#include "graphics/graph_engine.h"

namespace app {

CPresentationEngineAdapter::~CPresentationEngineAdapter() {
    // The device lives in the window's context, which ends with this holder.
    // Components that keep the engine until they go (the 3D component holds
    // it to its shutdown) must then find no device object left to delete.
    m_engine->ReleaseDeviceResources();
    m_engine->Release();
}

IGraphEngine* CPresentationEngineAdapter::GetEngine() {
    return m_engine;
}
bool CPresentationEngineAdapter::IsDeviceLost() {
    return m_engine->WaitForDeviceReset();
}
bool CPresentationEngineAdapter::ReleaseDeviceResources() {
    return m_engine->ReleaseDeviceResources();
}
bool CPresentationEngineAdapter::RestoreDeviceResources() {
    return m_engine->RestoreDeviceResources();
}
bool CPresentationEngineAdapter::BuildAllPlugins() {
    return m_engine->BuildAllPlugins();
}
bool CPresentationEngineAdapter::DrawAllPlugins() {
    return m_engine->DrawAllPlugins();
}
void CPresentationEngineAdapter::ReleaseAllPlugins() {
    m_engine->ReleaseAllPlugins();
}
bool CPresentationEngineAdapter::IsAnyPluginActive() {
    return m_engine->IsAnyPluginActive();
}

kolm0::GraphEngineMaker CPresentationEngineAdapter::Maker() {
    return [](platform::InstanceHandle instance, platform::WindowHandle window, IDXOption* option, int width,
              int height) -> std::unique_ptr<kolm0::IPresentationEngine> {
        return std::make_unique<CPresentationEngineAdapter>(
            new graphengine::CGraphEngine(instance, window, option, width, height));
    };
}

}  // namespace app
