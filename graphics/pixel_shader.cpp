/*
 * Compiles the shared device shader template's members for pixel shaders here.
 */
#include "graphics/pixel_shader.h"

#include "graphics/device_shader_impl.h"

namespace graphengine {

template class CDeviceShader<IPixelShader, CPixelShader, true>;

}  // namespace graphengine
