#pragma once

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/device_shader.h"

namespace graphengine {

// A pixel shader that keeps its byte code and is made again from it after a
// device rebuild (CDeviceShader).
class CPixelShader final : public CDeviceShader<IPixelShader, CPixelShader, true> {
public:
    explicit CPixelShader(CGraphEngine* engine) : CDeviceShader(engine) {}

    bool HasCode() override { return !m_code.empty(); }

private:
    friend class CEngineObject<IPixelShader, CPixelShader>;
    ~CPixelShader() override = default;
};

}  // namespace graphengine
