#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/device_object_interfaces.h"
#include "graphics/engine_object.h"
#include "graphics/shader_constant_cache.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// A vertex shader that keeps its byte code and is made again from it after a
// device rebuild. Constant uploads skip values already uploaded since the
// last Apply.
class CVertexShader final : public CEngineObject<IVertexShader, CVertexShader> {
public:
    explicit CVertexShader(CGraphEngine* engine) : CEngineObject(engine) {}

    bool Create(const void* code, int length) override;
    void Destroy() override;
    bool Apply() override;
    bool ClearConstants() override;
    bool SetConstantFloat(int reg, float value) override;
    bool SetConstantVector(int reg, float x, float y, float z, float w) override;
    bool SetConstantArray(int reg, const float* floats, int vectorCount) override;
    bool SetConstantMatrix(int reg, const float* matrix) override;
    bool SetConstantMatrixArray(int reg, const float* matrices, int matrixCount) override;

    void OnIdle();
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    std::uint64_t GetMemoryUse() const { return m_code.size(); }

private:
    friend class CEngineObject<IVertexShader, CVertexShader>;
    ~CVertexShader() override;
    bool Upload(int reg, const std::vector<float>& floats);

    std::unique_ptr<platform::gpu::IGpuShader> m_shader;
    std::vector<std::uint8_t> m_code;
    CShaderConstantCache m_constants;
};

}  // namespace graphengine
