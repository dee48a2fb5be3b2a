#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/drawing/drawables/face_pack.h"
#include "engine3d/groundwork/clip_box.h"
#include "engine3d/drawing/draw_instance.h"
#include "foundation/maths/vector_math.h"

class IIndexBuffer;
class IVertexBuffer;

namespace sealengine {

class CMaterial;
class CPolyData;
class CPolyMesh;

// One model mesh as a drawable: the face pack it draws, its materials, and
// what its owner hands it each frame (colours, alpha, buffers, matrices).
// It sets the states of the pass it draws in.
class CMesh : public CDrawInstance {
public:
    CMesh() = default;
    ~CMesh() override = default;

    // Takes the source mesh's name and flags, both materials and builds the
    // face pack. A null material or source mesh fails quietly; a face pack
    // that cannot be built is reported.
    bool Create(CMaterial* material, CMaterial* secondLayer, const std::vector<CFace>& faces, int startIndex,
                const CPolyData& model, bool skinned, const CPolyMesh* source);
    // Has faces and a source mesh; without a material always; else in the
    // pass and not a collision mesh.
    bool CanDraw(int pass) const;
    // Opaque meshes (no alpha flag, factor 1) draw in 0, 3 and 1 (with edges);
    // translucent ones with a factor above 0 in 4, or 5 when additive, and
    // in 2 with the translucent depth pass.
    bool InPass(int pass) const;
    bool IsShadowCaster() const;

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTranslucent() override { return m_alpha || m_alphaFactor != 1.0f; }
    float GetDepth() override { return m_depth; }
    std::uintptr_t GetSortKey(int stage) override;

    const CPolyMesh* m_source = nullptr;
    std::string m_name;
    bool m_usesUV2 = false;
    bool m_materialHasNormalMap = false;
    bool m_usesUV3 = false;
    CFacePack m_facePack;
    bool m_skinned = false;
    bool m_lighting = true;
    bool m_noMakeShadow = false;
    bool m_env = false;
    bool m_alpha = false;
    math::Vector3 m_centre{0, 0, 0};
    float m_depth = 0.0f;
    bool m_boundsValid = false;
    CClipBox m_bounds;
    float m_mulColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_addColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_alphaFactor = 0.0f;
    float m_meshValue = 0.0f;
    int m_textureFrame = 0;
    bool m_normalMapsOn = false;
    bool m_shadowOn = false;
    bool m_edgeOn = false;
    const math::Matrix* m_world = nullptr;
    const math::Matrix* m_worldViewProjection = nullptr;
    const std::vector<math::Matrix>* m_skinMatrices = nullptr;
    IIndexBuffer* m_indexBuffer = nullptr;
    IVertexBuffer* m_vertexBuffer = nullptr;
    CMaterial* m_material = nullptr;
    CMaterial* m_secondLayer = nullptr;
    float m_uvScroll[2] = {0.0f, 0.0f};
    bool m_translucentDepthPass = false;
};

}  // namespace sealengine
