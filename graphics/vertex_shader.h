#pragma once

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/device_shader.h"

namespace graphengine {

// A vertex shader that keeps its byte code and is made again from it after a
// device rebuild (CDeviceShader).
class CVertexShader final : public CDeviceShader<IVertexShader, CVertexShader, false> {
public:
    explicit CVertexShader(CGraphEngine* engine) : CDeviceShader(engine) {}

    bool SetConstantMatrixArray(int reg, const float* matrices, int matrixCount) override;

private:
    friend class CEngineObject<IVertexShader, CVertexShader>;
    ~CVertexShader() override = default;
};

}  // namespace graphengine
