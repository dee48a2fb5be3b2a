#pragma once

#include <string>
#include <vector>

#include "engine3d/resources/poly_face.h"

namespace sealengine {

class CPolyMaterial;

// A named set of faces of a built model that draws with one material, with
// the drawing properties its name markers and the property text set.
class CPolyMesh {
public:
    CPolyMesh(int materialIndex, int subMaterialIndex, bool usesUV2, bool usesUV3, bool sprite);
    virtual ~CPolyMesh() = default;

    // Sets the name and the flags its markers give (case-sensitive, found
    // anywhere; "collision" must be the whole name).
    void SetNameFlags(const std::string& name);

    // Records the distinct bones the faces use, ascending.
    void Close(std::vector<int> bones);
    // Both allow merging, they draw alike in every property and their bones
    // together stay within the limit. Names are not compared.
    bool IsMergeable(const CPolyMesh& other, int boneLimit) const;
    // Takes the other mesh's faces and bones (the list stays ascending and
    // distinct) and counts one more merged mesh; the other keeps its faces.
    void Merge(const CPolyMesh& other);
    // Whether the mesh may move into a texture atlas with this material: no
    // light or normal map, factors all 1.0, one texture at most, no third
    // UV set, no scroll, no "(env)" and first-set UVs strictly inside (0, 1).
    bool CanCombine(const CPolyMaterial* material) const;
    // Some corner's first-set u or v lies at or below 0 or at or above 1.
    bool HasUVWrap() const;
    // u' = u su + ou, v' = v sv + ov on the first UV set of every corner.
    void TransformUV(float scaleU, float offsetU, float scaleV, float offsetV);

    std::string m_name;
    int m_materialIndex;
    int m_subMaterialIndex;
    bool m_usesUV2;
    bool m_usesUV3;
    bool m_sprite;
    bool m_skyDome = false;
    std::vector<CPolyFace> m_faces;
    std::vector<int> m_bones;  // ascending, distinct
    bool m_receivesShadow = true;
    bool m_depthWrite = true;
    float m_parallaxScale = 0.1f;
    float m_reliefScale = 0.1f;
    float m_uvScroll[2] = {0.0f, 0.0f};  // texture units per second
    float m_specularColour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float m_specularPower = 0.0f;
    bool m_heightDetection = false;
    bool m_collision = false;
    bool m_additiveBlend = false;
    bool m_water = false;
    bool m_lighting = true;
    bool m_noMakeShadow = false;
    bool m_alpha = false;
    bool m_env = false;
    bool m_mergeAllowed = true;
    int m_mergedCount = 0;
};

}  // namespace sealengine
