#pragma once

#include <vector>

#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/drawing/post_effect.h"
#include "engine3d/groundwork/projection.h"
#include "engine3d/drawing/screen_quad.h"
#include "foundation/maths/vector_math.h"

class IGraphEngine;
class IIndexBuffer;
class IPixelShader;
class IRenderTexture;
class IVertexBuffer;
class IVertexShader;
class IViewport;

namespace sealengine {

class CShaderManager;
class CSphereVolumeList;

// The casters of a scene as seen from the light, in a square two-channel
// float texture (depth and depth squared), blurred for the material
// program's variance test. Row vectors: A × B applies A first.
class CShadowMap {
public:
    static constexpr int kDiscSegments = 32;
    static constexpr unsigned kStaticVertexKey = 0x2;
    static constexpr unsigned kSkinnedVertexKey = 0x4002;
    static constexpr unsigned kPixelKey = 0x6;

    explicit CShadowMap(IGraphEngine* engine);
    virtual ~CShadowMap();
    CShadowMap(const CShadowMap&) = delete;
    CShadowMap& operator=(const CShadowMap&) = delete;

    // 4096 >> (shift & 31) square, at least 1.
    bool Create(int sizeShift);
    void Release();
    bool Restore(IGraphEngine* engine);

    // Mode 0: the light looks at the spheres' common bounding sphere.
    void FitSphere(const CSphereVolumeList& spheres);
    // Mode 1: the slice of the camera between clip depths z0 and z1. False
    // (the matrices kept) when the camera's projection or view cannot be
    // inverted.
    bool FitSlice(float z0, float z1);

    bool Begin();
    bool SetCasterTransform(const std::vector<math::Matrix>* bones, const math::Matrix& world, bool skinned,
                            const std::vector<int>* boneIndices);
    bool DrawDisc(const math::Matrix& world);
    bool End();
    bool DrawDebug(IGraphEngine* engine);

    // The disc's vertices (33 × xyz) and indices (96).
    static std::vector<float> DiscVertices();
    static std::vector<unsigned short> DiscIndices();

    IGraphEngine* m_engine;
    bool m_created = false;
    IRenderTexture* m_shadowTexture = nullptr;
    int m_width = 1024;
    int m_height = 1024;
    int m_sizeShift = 2;
    CBlurBuffer m_blur;
    float m_cameraPosition[3] = {0, 0, 0};
    float m_cameraDirection[3] = {0, 0, 0};
    math::Matrix m_cameraView = IdentityMatrix();
    CProjection m_cameraProjection;
    math::Matrix m_textureMapping = IdentityMatrix();
    float m_lightDirection[3] = {0, 0, 0};
    float m_focusCentre[3] = {0, 0, 0};
    float m_focusSize[3] = {2.75f, 2.75f, 2.75f};
    IVertexShader* m_staticVertexShader = nullptr;
    IVertexShader* m_skinnedVertexShader = nullptr;
    IPixelShader* m_pixelShader = nullptr;
    IVertexShader* m_currentVertexShader = nullptr;
    bool m_currentSkinned = false;
    math::Matrix m_lightView = IdentityMatrix();
    math::Matrix m_lightProjection = IdentityMatrix();
    math::Matrix m_lightViewProjection = IdentityMatrix();
    math::Matrix m_shadowTextureMatrix = IdentityMatrix();
    float m_backDistance = 1.0f;
    bool m_rendering = false;
    IViewport* m_viewport = nullptr;
    IVertexBuffer* m_discVertices = nullptr;
    IIndexBuffer* m_discIndices = nullptr;
    int m_discSegments = kDiscSegments;
    CSprite m_debugSprite;
    CShaderManager* m_shaderManager = nullptr;

private:
    bool WriteDisc();
};

// The view's shadow maps (one, covering the first split) with the camera and
// light data each needs.
class CSplitShadowMap {
public:
    CSplitShadowMap();
    virtual ~CSplitShadowMap();
    CSplitShadowMap(const CSplitShadowMap&) = delete;
    CSplitShadowMap& operator=(const CSplitShadowMap&) = delete;

    bool Create(int sizeShift, IGraphEngine* engine);
    void DeleteMaps();
    void SetCameraProjection(const CProjection& projection);
    // Copies the frame's data into map i and fits it (mode 0 spheres, 1 the
    // slice z0..z1).
    bool Prepare(int i, int mode, const CSphereVolumeList& spheres, float z0, float z1);
    bool BeginMap(int i);
    math::Matrix GetLightView() const;
    math::Matrix GetLightViewProjection() const;
    math::Matrix GetShadowTextureMatrix() const;

    std::vector<CShadowMap*> m_maps;
    int m_sizeShift = 1;
    float m_cameraPosition[3] = {0, 0, 0};
    float m_cameraDirection[3] = {0, 0, 0};
    math::Matrix m_cameraView = IdentityMatrix();
    CProjection m_cameraProjection;
    float m_lightDirection[3] = {0, 0, 0};
    float m_splitValueA = 0.0f;
    float m_splitValueB = 0.0f;
    CShaderManager* m_shaderManager = nullptr;

private:
    bool CopyInto(int i);
};

}  // namespace sealengine
