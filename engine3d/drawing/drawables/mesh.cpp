/*
 * Draws one mesh of a model in the passes it belongs to. Create takes what stays fixed from the
 * source mesh and builds the face pack; the owner then writes the per-frame fields directly. Draw
 * asks CanDraw, which relies on InPass, then sets the device states, fills a CDrawParam and hands
 * it to the face pack. Materials, buffers, matrices and the source mesh are borrowed pointers, so
 * they must stay alive for as long as the mesh may draw.
 */
#include "engine3d/drawing/drawables/mesh.h"

#include "engine3d/drawing/drawables/material.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/poly_mesh.h"
#include "engine3d/drawing/drawables/surface_texture.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

ITexture* DeviceTexture(const CSurfaceTexture* texture) {
    return texture != nullptr ? texture->GetTexture() : nullptr;
}

}  // namespace

bool CMesh::Create(CMaterial* material, CMaterial* secondLayer, const std::vector<CFace>& faces, int startIndex,
                   const CPolyData& model, bool skinned, const CPolyMesh* source) {
    // Reset before the checks, so that a mesh which fails to be created again no longer draws its
    // old faces.
    m_facePack.Clear();
    m_source = nullptr;
    m_material = nullptr;
    m_secondLayer = nullptr;
    m_boundsValid = false;
    m_bounds = CClipBox();
    if (material == nullptr || source == nullptr)
        return false;
    m_name = source->m_name;
    m_usesUV2 = source->m_usesUV2;
    m_usesUV3 = source->m_usesUV3;
    m_lighting = source->m_lighting;
    m_noMakeShadow = source->m_noMakeShadow;
    m_env = source->m_env;
    m_alpha = source->m_alpha;
    m_materialHasNormalMap = material->HasNormalMap();
    m_material = material;
    m_secondLayer = secondLayer;
    m_skinned = skinned;
    if (!m_facePack.Create(faces, skinned, source->m_bones, model, startIndex))
        return ReportEngineError("%s", common::SJ("フェイスパックの作成に失敗しました").c_str());
    // Set last, because CanDraw refuses a mesh without a source; until the face pack is built the
    // mesh stays undrawn.
    m_source = source;
    return true;
}

// Opaque needs a factor of exactly 1: a mesh without the alpha flag at 0.5 leaves the opaque
// passes for the translucent ones, and at 0, which is also the starting value, it draws in no
// pass. A flagged mesh is translucent even at 1.
bool CMesh::InPass(int pass) const {
    const bool opaque = !m_alpha && m_alphaFactor == 1.0f;
    const bool translucent = !opaque && m_alphaFactor > 0.0f;
    const bool additive = m_source != nullptr && m_source->m_additiveBlend;
    switch (pass) {
    case kPassEdge:
        return m_edgeOn && opaque;
    case kPassDepthOnly:
        return translucent && m_translucentDepthPass;
    case kPassTranslucent:
        return translucent && !additive;
    case kPassAdditive:
        return translucent && additive;
    default:
        return opaque;
    }
}

bool CMesh::CanDraw(int pass) const {
    if (m_facePack.GetFaceCount() == 0 || m_source == nullptr)
        return false;
    if (m_material == nullptr)
        return true;
    return InPass(pass) && !m_source->m_collision;
}

// A mesh stops casting as soon as its factor leaves 1, however slightly.
bool CMesh::IsShadowCaster() const {
    return m_facePack.GetFaceCount() > 0 && !m_noMakeShadow && !m_alpha && m_alphaFactor == 1.0f;
}

// The key is the device texture's address, so meshes with the same non-zero key share that
// texture. Stage 1 uses the current colour frame, stage 0 the light map, and other stages give 0.
std::uintptr_t CMesh::GetSortKey(int stage) {
    if (m_material == nullptr)
        return 0;
    const CSurfaceTexture* texture = nullptr;
    if (stage == 1)
        texture = m_material->GetTexture(m_textureFrame);
    else if (stage == 0)
        texture = m_material->m_lightMap;
    return reinterpret_cast<std::uintptr_t>(DeviceTexture(texture));
}

bool CMesh::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    if (!CanDraw(pass))
        return true;
    CDrawParam param;
    param.m_depthOutput = pass == kPassDepthMap;
    if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr || !m_indexBuffer->SetIndices() ||
        !m_vertexBuffer->SetStream())
        return false;

    const bool colourPass = pass == kPassOpaque || pass == kPassTranslucent || pass == kPassAdditive;
    if (pass >= kPassOpaque && pass <= kPassAdditive && m_material != nullptr) {
        ITexture* base = DeviceTexture(m_material->GetTexture(m_textureFrame));
        // Without a base texture the light, normal and second-layer maps aren't passed on either,
        // even when the materials have them.
        if (base != nullptr) {
            param.m_baseTexture = base;
            if (colourPass) {
                param.m_lightMapTexture = DeviceTexture(m_material->m_lightMap);
                if (m_material->m_normalMap != nullptr)
                    param.m_normalMap = DeviceTexture(m_material->m_normalMap);
                if (m_secondLayer != nullptr) {
                    param.m_lappingTexture1 = DeviceTexture(m_secondLayer->GetTexture(m_textureFrame));
                    param.m_lappingTexture2 = DeviceTexture(m_secondLayer->m_normalMap);
                }
            }
        }
    }

    for (int stage = 0; stage <= 4; ++stage)
        if (!engine->SetTextureClamp(stage, false))
            return false;
    if (renderer != nullptr && !renderer->SetTextureFiltering(engine, renderer->m_param.m_textureFiltering))
        return false;

    // The edge and depth passes keep the default colours of the parameter.
    if (colourPass) {
        for (int i = 0; i < 4; ++i) {
            param.m_colorA[i] = m_mulColour[i];
            param.m_colorB[i] = m_addColour[i];
        }
    }
    param.m_colorAAlpha = 1.0f;
    param.m_grayscale = m_meshValue;

    const bool sprite = m_source->m_sprite && pass != kPassDepthMap;
    bool ok = true;
    if (pass == kPassTranslucent || pass == kPassAdditive) {
        ok = engine->SetBlendType(m_source->m_additiveBlend ? 3 : 1) && engine->SetAlphaOp(0, 5);
        // The factor goes to the device in the top byte of the texture factor, 0.5 becoming 127
        // and then 0x7F000000, and to the shader through m_colorAAlpha below.
        if (ok && m_alphaFactor != 1.0f) {
            // Tracks can push the factor outside 0..1; the byte is clamped.
            const float scaled = m_alphaFactor * 255.0f;
            const auto factor = static_cast<std::uint32_t>(scaled <= 0.0f ? 0 : scaled >= 255.0f ? 255 : static_cast<int>(scaled));
            ok = engine->SetAlphaOp(1, 7) && engine->SetTextureFactor(factor << 24);
        }
        param.m_colorAAlpha = m_alphaFactor;
    } else if (sprite) {
        ok = engine->SetAlphaTest(true, 192) && engine->SetAlphaOp(0, 1);
    } else {
        // Puts back the blend, alpha and factor states that an earlier translucent draw may have
        // left in the device.
        ok = engine->SetBlendType(0) && engine->SetAlphaOp(0, 1) && engine->SetAlphaOp(1, 0) &&
             engine->SetTextureFactor(0xFFFFFFFFu);
    }
    // The translucent and additive passes test depth without writing it, so these meshes don't
    // hide what is drawn after them. The depth-only pass does write it when the source mesh
    // allows.
    ok = ok && engine->SetDepthTest(true) &&
         engine->SetDepthWrite(m_source->m_depthWrite && pass != kPassTranslucent && pass != kPassAdditive);
    if (!ok)
        return false;

    if (m_world != nullptr)
        param.m_world = *m_world;
    // Both are needed: a skinned mesh that has been given no matrices isn't marked as skinned
    // here.
    if (m_skinned && m_skinMatrices != nullptr) {
        param.m_skinned = true;
        param.m_boneMatrices = m_skinMatrices;
    }
    param.m_skyDome = m_source->m_skyDome;
    param.m_bumpMapping = m_materialHasNormalMap && m_normalMapsOn;
    param.m_bumpScale1 = m_source->m_parallaxScale;
    param.m_bumpScale2 = m_source->m_reliefScale;
    param.m_environmentMapping = m_env;
    param.m_uvScrollU = m_uvScroll[0];
    param.m_uvScrollV = m_uvScroll[1];
    if (m_material != nullptr) {
        param.m_textureFactor1 = m_material->m_textureFactors[0];
        param.m_textureFactor2 = m_material->m_textureFactors[1];
    }
    if (m_usesUV3 && m_secondLayer != nullptr) {
        param.m_lappingTextureFactor1 = m_secondLayer->m_textureFactors[0];
        param.m_lappingTextureFactor2 = m_secondLayer->m_textureFactors[1];
    }
    for (int i = 0; i < 4; ++i)
        param.m_specularColor[i] = m_source->m_specularColour[i];
    param.m_specularPower = m_source->m_specularPower;
    param.m_lit = m_lighting && pass != kPassDepthOnly && pass != kPassDepthMap;
    param.m_receivesShadow = m_shadowOn && m_source->m_receivesShadow;
    param.m_edge = m_edgeOn && m_source->m_depthWrite;

    if (!m_facePack.Draw(param, renderer, m_vertexBuffer))
        return false;
    // The alpha test outlasts this draw in the device, so it is turned off again for whatever is
    // drawn next.
    if (sprite)
        return engine->SetAlphaTest(false, 192);
    return true;
}

}  // namespace sealengine
