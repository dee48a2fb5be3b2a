#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/engine_object.h"
#include "graphics/shader_constant_cache.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// What pixel and vertex shaders share: the byte code kept for a rebuild, the
// device shader made from it, and constant uploads that skip values already
// uploaded since the last Apply. IsPixel picks the stage's device calls and
// the engine's registry; the members are in device_shader_impl.h.
template <class Interface, class Derived, bool IsPixel>
class CDeviceShader : public CEngineObject<Interface, Derived> {
public:
    explicit CDeviceShader(CGraphEngine* engine) : CEngineObject<Interface, Derived>(engine) {}

    bool Create(const void* code, int length) override;
    void Destroy() override;
    bool Apply() override;
    bool End() override;
    const char* GetCreateLog() override { return m_createLog.c_str(); }
    bool ClearConstants() override;
    bool SetConstantFloat(int reg, float value) override;
    bool SetConstantVector(int reg, float x, float y, float z, float w) override;
    bool SetConstantArray(int reg, const float* floats, int vectorCount) override;
    bool SetConstantMatrix(int reg, const float* matrix) override;

    void OnIdle();
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    std::uint64_t GetMemoryUse() const { return m_code.size(); }

protected:
    ~CDeviceShader() override { Destroy(); }
    bool Upload(int reg, const std::vector<float>& floats);

    std::unique_ptr<platform::gpu::IGpuShader> m_shader;
    std::vector<std::uint8_t> m_code;
    CShaderConstantCache m_constants;
    std::string m_createLog;
};

}  // namespace graphengine
