#include "engine3d/shaders/shader_source.h"

// The texts of the .glsl files beside this one, generated at configure time.
namespace sealengine::shadertext {
extern const char* const material_vs;
extern const char* const material_ps;
}  // namespace sealengine::shadertext

namespace sealengine {

const ShaderSource* FindShaderSource(std::uint32_t key) {
    static const ShaderSource kMaterialVertex{"material_vs.glsl", shadertext::material_vs};
    static const ShaderSource kMaterialPixel{"material_ps.glsl", shadertext::material_ps};
    if ((key & 0x3) != 3)
        return nullptr;
    return (key & 0x4) != 0 ? &kMaterialPixel : &kMaterialVertex;
}

}  // namespace sealengine
