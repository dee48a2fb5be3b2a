/*
 * Builds the shared shader template for vertex shaders and adds a matrix-array upload that turns
 * away null or empty input before any constant is sent.
 */
#include "graphics/vertex_shader.h"

#include "graphics/device_shader_impl.h"

namespace graphengine {

template class CDeviceShader<IVertexShader, CVertexShader, false>;

bool CVertexShader::SetConstantMatrixArray(int reg, const float* matrices, int matrixCount) {
    if (matrices == nullptr || matrixCount < 1)
        return false;
    return Upload(reg, CShaderConstantCache::Matrices(matrices, matrixCount));
}

}  // namespace graphengine
