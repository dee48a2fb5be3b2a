#pragma once

#include <memory>

#include "main_system/presentation/presentation_engine.h"
#include "platform/handles.h"

namespace kolm0 {

// Holder of the graphics engine: made on first request for the window, the
// instance and the display options it was given.
class CDXSystem {
public:
    CDXSystem() = default;
    CDXSystem(const CDXSystem&) = delete;
    CDXSystem& operator=(const CDXSystem&) = delete;

    void SetMaker(GraphEngineMaker maker) { m_maker = std::move(maker); }
    void SetWindow(platform::WindowHandle window, platform::InstanceHandle instance) {
        m_window = window;
        m_instance = instance;
    }
    void SetOption(IDXOption* option) { m_option = option; }

    // The engine, made at the game-screen size on first use; null when no
    // maker was given or making failed. The holder keeps it.
    IPresentationEngine* GetGraphEngine(platform::InstanceHandle instance, int width, int height);
    // The engine when it exists; never makes one.
    IPresentationEngine* Peek() { return m_engine.get(); }
    void Release() { m_engine.reset(); }

private:
    GraphEngineMaker m_maker;
    platform::WindowHandle m_window = platform::kNoWindow;
    platform::InstanceHandle m_instance = 0;
    IDXOption* m_option = nullptr;
    std::unique_ptr<IPresentationEngine> m_engine;
};

}  // namespace kolm0
