#pragma once

#include <vector>

#include "foundation/maths/vector_math.h"

class IRenderTexture;

namespace sealengine {

class CDebugMode;
class CDrawParam;
class CLightParamList;
class CRenderParam;
class CShader;

// One shadow map's matrices as the shaders take them.
class CRenderShadowParam {
public:
    CRenderShadowParam() = default;
    virtual ~CRenderShadowParam() = default;
    CRenderShadowParam(const CRenderShadowParam&) = default;
    CRenderShadowParam& operator=(const CRenderShadowParam&) = default;

    math::Matrix m_lightView{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    math::Matrix m_lightViewProjection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    math::Matrix m_shadowTexture{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    float m_bias = 0.0f;
    float m_lightDirection[3] = {0.0f, 0.0f, 0.0f};  // normalised
    float m_splitDistance = 0.0f;
};

// How the scene draws: a draw needs render mode 2 or 3; the bump mode is
// the setting draws with bump mapping use.
class CRenderConfig {
public:
    virtual ~CRenderConfig() = default;

    // Prepares the device for one draw (render_config.cpp): the option set,
    // the vertex and the pixel shader, their constants and the texture
    // stages. The first failing step ends it with false; what was set before
    // stays set.
    bool Apply(CShader* shader, const CDrawParam& draw, const CRenderParam& render) const;

    int m_renderMode = 0;
    int m_bumpMode = 0;
};

// The frame-wide parameters the view refreshes at the start of every draw.
class CRenderParam {
public:
    static constexpr int kShadowEntries = 3;

    CRenderParam() : m_shadows(kShadowEntries) {}
    virtual ~CRenderParam();
    CRenderParam(const CRenderParam&) = delete;
    CRenderParam& operator=(const CRenderParam&) = delete;

    // Takes a reference on the new list (null allowed) and lets the old one go.
    void SetLightParamList(CLightParamList* list);
    CLightParamList* GetLightParamList() const { return m_lightParams; }
    // Debug setting 5 as the shaders' debug display, and the settings kept.
    void SetDebugMode(CDebugMode* debugMode);

    float m_eye[3] = {0.0f, 0.0f, 0.0f};
    math::Matrix m_view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    float m_near = 0.0f;
    float m_far = 0.0f;
    math::Matrix m_projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    int m_textureFiltering = 1;
    std::vector<CRenderShadowParam> m_shadows;
    int m_shadowCount = 0;
    int m_fogLevel = 0;
    IRenderTexture* m_screenDepth = nullptr;
    int m_screenDepthWidth = 1;
    int m_screenDepthHeight = 1;
    int m_lightingLevel = 1;
    int m_lightMapLevel = 0;
    int m_specularLevel = 0;
    int m_softFogEdgeLevel = 0;
    float m_softFogEdgeDistance = 0.0f;
    bool m_edge = false;
    float m_edgeValue1 = 0.02f;
    float m_edgeValue2 = 0.0f;
    float m_edgeColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int m_viewportWidth = 0;
    int m_viewportHeight = 0;
    bool m_shadowsOn = false;
    float m_shadowValue = 0.5f;
    int m_debugDisplay = 0;
    CDebugMode* m_debugMode = nullptr;

private:
    CLightParamList* m_lightParams = nullptr;
};

}  // namespace sealengine
