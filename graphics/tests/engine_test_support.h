#pragma once

#include <cstdint>
#include <memory>

#include "foundation/contracts/dx_option_interface.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/recording_gpu.h"

namespace graphtest {

// The main system's options as a test sets them. Changing a value counts
// the rebuild the main system would start.
class CTestDXOption final : public IDXOption {
public:
    bool SetOption(int index, int value) override {
        if (index < 0 || index > 1)
            return false;
        m_values[index] = value;
        ++m_sets;
        return true;
    }
    bool GetOption(int index, int& value) override {
        if (index < 0 || index > 1)
            return false;
        value = m_values[index];
        return true;
    }
    int m_values[2] = {0, 0};
    int m_sets = 0;
};

// Engines hand out their own deletion through Release.
struct EngineRelease {
    void operator()(graphengine::CGraphEngine* engine) const { engine->Release(); }
};
using EnginePtr = std::unique_ptr<graphengine::CGraphEngine, EngineRelease>;

inline constexpr platform::WindowHandle kTestWindow = 0x5EED;

inline EnginePtr MakeRecordingEngine(std::shared_ptr<platform::gpu::CRecordingState> state, IDXOption* option,
                                     int width = 640, int height = 480) {
    return EnginePtr(new graphengine::CGraphEngine(
        0, kTestWindow, option, width, height,
        [state](platform::WindowHandle) { return platform::gpu::CreateRecordingGpu(state); }));
}

}  // namespace graphtest
