#pragma once

#include <cstdint>

#include "engine3d/drawing/drawables/line_list_view.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"
#include "engine3d/scene/back_cg_view.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/scene/instance_view_list.h"
#include "engine3d/drawing/post_effect.h"
#include "engine3d/drawing/render_target.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shadow_map.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "foundation/maths/vector_math.h"

class IGraphEngine;
class IViewport;

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CGameTextureManager;
class CResourceManager;
class CSealModel;
class CShaderManager;
class CSoundManager;

// The device side of one scene. Each frame Build turns the scene model into
// instance views, camera matrices, shadow maps and the render targets the
// enabled effects need (made when first needed, made again only when the
// viewport size or anti-aliasing level changes, released when no longer
// needed); Draw sorts the drawables and runs the passes into the current
// target. ReleaseDeviceObjects drops every device object at once; Init is
// needed before drawing again. Window thread only.
class CSealView {
public:
    // Render-target formats of the graph engine the view asks about.
    static constexpr int kFormatColour = 1;
    static constexpr int kFormatDepthMap = 2;
    static constexpr int kFormatShadow = 3;
    static constexpr int kFormat4 = 4;

    CSealView(CSoundManager* sounds, thread::CWorkerThreadManager* workers, CShaderManager* shaders);
    virtual ~CSealView();
    CSealView(const CSealView&) = delete;
    CSealView& operator=(const CSealView&) = delete;

    bool Init(IGraphEngine* engine, CSealModel* model);
    void ReleaseDeviceObjects();
    bool Build(int frameStep);
    bool Draw();
    void SetThreadLoading(bool loading);
    bool AllInstanceViewsReady() const;
    // Draws the scene once into a target of its own and adds one to
    // table[b], table[g] and table[r] for every pixel. False when the target
    // cannot be made (no surface is made then) or any step fails.
    bool CountColours(int table[256]);

    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }
    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }
    void SetRestoredFromState(bool restored) { m_restoredFromState = restored; }

    // The render mode the device can give for the model's request.
    int EffectiveRenderMode(int requested) const;

    CSealModel* m_model = nullptr;
    IGraphEngine* m_engine = nullptr;
    CRenderer m_renderer;
    int m_effectiveMode = 1;
    bool m_format2 = false;
    bool m_format3 = false;
    bool m_format4 = false;
    bool m_vertexShader20 = false;
    bool m_vertexShader30 = false;
    CInstanceViewList m_instanceViews;
    bool m_shadowsInUse = false;
    int m_shadowModeInUse = -1;
    CSplitShadowMap m_splitShadowMap;
    CSphereVolumeList m_sphereVolumes;
    CInstanceViewCamera m_camera;
    IViewport* m_viewport = nullptr;
    CRenderTarget m_dofTarget;
    CDOFFrame m_dofFrame;
    bool m_dofFramePresent = false;
    bool m_depthMapPresent = false;
    CRenderTarget m_depthMap;
    bool m_aoPresent = false;
    CSSAOFrame m_aoFrame;
    CGlareFrame m_glareFrame;
    CBrightnessFrame m_brightnessFrame;
    CBloomFrame m_bloomFrame;
    CBackCGView m_backCGs;
    CLineListView m_debugLines;
    bool m_threadLoading = true;
    bool m_restoredFromState = false;
    CResourceManager* m_resourceManager = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
    CShaderManager* m_shaderManager;
    CSurfaceTextureManager m_surfaceTextures;
    CDrawInstanceList m_drawList;

private:
    bool BuildShadowMaps();
    bool BuildTargets();
    void FillRenderParams();
    bool DrawShadowMaps();
    bool MainPass();
    // Steps 2 to 11 of the main pass, between taking and giving back the target.
    bool MainPassBody();
};

}  // namespace sealengine
