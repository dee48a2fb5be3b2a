/*
 * Decides which meshes of a model may be joined or moved into an atlas, and does the joining.
 * SetNameFlags and Close fill in the flags and the bone list that IsMergeable compares.
 * IsMergeable and Merge both run std::set_union over the bone lists, so these must be ascending
 * and distinct, which Close and Merge ensure. Merge repeats none of the checks, so the caller has
 * to ask IsMergeable first.
 */
#include "engine3d/resources/poly_mesh.h"

#include <algorithm>
#include <iterator>

#include "engine3d/resources/game_texture_list.h"
#include "engine3d/resources/poly_material.h"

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
    // Each flag is assigned afresh, so a second call with another name drops what the first name's
    // markers set.
    m_collision = name == "collision";
    m_water = has("(water)");
    m_lighting = !has("(nolighting)");
    m_noMakeShadow = has("(nomakeshadow)");
    m_alpha = has("(alpha)");
    m_env = has("(env)");
}

void CPolyMesh::Close(std::vector<int> bones) {
    // Sorting comes first because std::unique drops only neighbouring duplicates: {5, 2, 5}
    // becomes {2, 5, 5} and then {2, 5}.
    std::sort(bones.begin(), bones.end());
    bones.erase(std::unique(bones.begin(), bones.end()), bones.end());
    m_bones = std::move(bones);
}

bool CPolyMesh::IsMergeable(const CPolyMesh& other, int boneLimit) const {
    if (!m_mergeAllowed || !other.m_mergeAllowed)
        return false;
    if (m_materialIndex != other.m_materialIndex || m_subMaterialIndex != other.m_subMaterialIndex ||
        m_usesUV2 != other.m_usesUV2 || m_usesUV3 != other.m_usesUV3 || m_sprite != other.m_sprite ||
        m_skyDome != other.m_skyDome)
        return false;
    // The floats are compared exactly, so even a tiny difference in a scale, scroll or specular
    // value keeps two meshes apart.
    if (m_receivesShadow != other.m_receivesShadow || m_depthWrite != other.m_depthWrite ||
        m_parallaxScale != other.m_parallaxScale || m_reliefScale != other.m_reliefScale ||
        m_uvScroll[0] != other.m_uvScroll[0] || m_uvScroll[1] != other.m_uvScroll[1] ||
        !std::equal(std::begin(m_specularColour), std::end(m_specularColour),
                    std::begin(other.m_specularColour)) ||
        m_specularPower != other.m_specularPower || m_heightDetection != other.m_heightDetection ||
        m_collision != other.m_collision || m_additiveBlend != other.m_additiveBlend ||
        m_water != other.m_water || m_lighting != other.m_lighting ||
        m_noMakeShadow != other.m_noMakeShadow || m_alpha != other.m_alpha || m_env != other.m_env)
        return false;
    // Shared bones count once: {1, 2, 3} and {2, 3, 4} make {1, 2, 3, 4}, which fits a limit of 4
    // although the lists hold six entries.
    std::vector<int> both;
    std::set_union(m_bones.begin(), m_bones.end(), other.m_bones.begin(), other.m_bones.end(),
                   std::back_inserter(both));
    return static_cast<int>(both.size()) <= boneLimit;
}

// The other mesh must not be this one, since a vector may not insert a range of its own elements.
void CPolyMesh::Merge(const CPolyMesh& other) {
    m_faces.insert(m_faces.end(), other.m_faces.begin(), other.m_faces.end());
    // The union is built in a separate vector because the output of std::set_union must not
    // overlap its inputs.
    std::vector<int> both;
    std::set_union(m_bones.begin(), m_bones.end(), other.m_bones.begin(), other.m_bones.end(),
                   std::back_inserter(both));
    m_bones = std::move(both);
    ++m_mergedCount;
}

bool CPolyMesh::CanCombine(const CPolyMaterial* material) const {
    if (material == nullptr || material->m_lightMap != nullptr || material->m_normalMap != nullptr)
        return false;
    // A material without entries passes this loop.
    for (const CPolyTexture& entry : material->m_entries)
        if (entry.m_factor1 != 1.0f || entry.m_factor2 != 1.0f)
            return false;
    // The scan over all corners in HasUVWrap runs only when the cheaper tests before it have
    // passed.
    return !m_usesUV3 && m_uvScroll[0] == 0.0f && m_uvScroll[1] == 0.0f &&
           material->m_textures.GetFrames().size() <= 1 && !HasUVWrap() && !m_env;
}

// Stops at the first corner on or outside the border. A mesh without faces gives false.
bool CPolyMesh::HasUVWrap() const {
    for (const CPolyFace& face : m_faces)
        for (const CPolyVertex& corner : face.m_corners) {
            const float u = corner.m_uv[0][0];
            const float v = corner.m_uv[0][1];
            if (u <= 0.0f || u >= 1.0f || v <= 0.0f || v >= 1.0f)
                return true;
        }
    return false;
}

// Works in place, so a second call transforms the already changed values. With scale 0.5 and
// offset 0.25, a u of 0.8 becomes 0.65.
void CPolyMesh::TransformUV(float scaleU, float offsetU, float scaleV, float offsetV) {
    for (CPolyFace& face : m_faces)
        for (CPolyVertex& corner : face.m_corners) {
            corner.m_uv[0][0] = corner.m_uv[0][0] * scaleU + offsetU;
            corner.m_uv[0][1] = corner.m_uv[0][1] * scaleV + offsetV;
        }
}

}  // namespace sealengine
