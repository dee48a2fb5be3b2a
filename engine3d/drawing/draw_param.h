#pragma once

#include <vector>

#include "foundation/maths/vector_math.h"

class ITexture;

namespace sealengine {

// The per-draw parameter block a drawable fills on the stack and hands to the
// renderer; the shader set-up turns it into options and constants. The layout
// and defaults are shared by every writer and the one reader.
class CDrawParam {
public:
    math::Matrix m_world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const std::vector<math::Matrix>* m_boneMatrices = nullptr;
    // The face pack's palette: slot to bone.
    const std::vector<int>* m_boneIndexList = nullptr;
    bool m_skinned = false;
    bool m_lit = true;
    bool m_receivesShadow = false;
    bool m_depthOutput = false;
    // Multiply colour; the fourth value is not read (the alpha is m_colorAAlpha).
    float m_colorA[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Add colour.
    float m_colorB[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_colorAAlpha = 1.0f;
    bool m_skyDome = false;
    ITexture* m_baseTexture = nullptr;      // stage 0
    ITexture* m_lappingTexture1 = nullptr;  // stage 3
    ITexture* m_normalMap = nullptr;        // stage 2
    ITexture* m_lappingTexture2 = nullptr;  // stage 4
    ITexture* m_spareTextures[2] = {nullptr, nullptr};
    ITexture* m_lightMapTexture = nullptr;  // stage 1
    bool m_bumpMapping = false;
    float m_bumpScale1 = 0.1f;  // parallax
    float m_bumpScale2 = 0.1f;  // relief
    bool m_environmentMapping = false;
    float m_uvScrollU = 0.0f;
    float m_uvScrollV = 0.0f;
    float m_textureFactor1 = 1.0f;
    float m_textureFactor2 = 1.0f;
    float m_lappingTextureFactor1 = 1.0f;
    float m_lappingTextureFactor2 = 1.0f;
    float m_specularColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float m_specularPower = 0.0f;
    bool m_softFogEdge = false;
    bool m_edge = false;
    bool m_depthOffset = false;
    float m_grayscale = 0.0f;
};

}  // namespace sealengine
