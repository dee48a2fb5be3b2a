#include "engine3d/resources/poly_mesh.h"

namespace sealengine {

CPolyMesh::CPolyMesh(int materialIndex, int subMaterialIndex, bool usesUV2, bool usesUV3, bool sprite)
    : m_materialIndex(materialIndex),
      m_subMaterialIndex(subMaterialIndex),
      m_usesUV2(usesUV2),
      m_usesUV3(usesUV3),
      m_sprite(sprite) {}

void CPolyMesh::SetNameFlags(const std::string& name) {
    m_name = name;
    auto has = [&name](const char* marker) { return name.find(marker) != std::string::npos; };
    m_collision = name == "collision";
    m_water = has("(water)");
    m_lighting = !has("(nolighting)");
    m_noMakeShadow = has("(nomakeshadow)");
    m_alpha = has("(alpha)");
    m_env = has("(env)");
}

}  // namespace sealengine
