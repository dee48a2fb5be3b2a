/*
 * Turns a scene model into device objects once a frame and then draws them. Init takes the engine,
 * its capabilities and the model; Build follows for a frame and settles the effective render mode,
 * the instance views, the camera, the shadow maps and the off-screen targets; Draw reads what
 * Build left in the members. Draw works in the order in which results are consumed: shadow maps,
 * depth map, ambient frame, then the main pass, which goes either into an off-screen target or
 * into the model's viewport. Without a model, engine or device, Build and Draw do nothing and
 * return true. CountColours runs the same pair into a target of its own and counts the byte values
 * of the picture.
 */
#include "engine3d/scene/seal_view.h"

#include <cmath>
#include <vector>

#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/groundwork/sqt.h"
#include "engine3d/groundwork/camera.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/line.h"
#include "engine3d/scene/model/seal_model.h"
#include "engine3d/drawing/shader.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "foundation/contracts/surface_size.h"

namespace sealengine {

namespace {

bool Report(const char* utf8) {
    // The text goes in as an argument to "%s", not as the format, so a percent sign in a message
    // is not read as a conversion. Callers return the result as their own.
    return ReportEngineError("%s", common::SJ(utf8).c_str());
}

// Element i of a list, or its last element beyond it; 0 for an empty list.
float ElementOrLast(const std::vector<float>& list, std::size_t i) {
    // back() on an empty list is undefined, so the empty case has to come first.
    if (list.empty())
        return 0.0f;
    return i < list.size() ? list[i] : list.back();
}

// Unlike ElementOrLast, an index past the end gives 0, so a short list switches the value off for
// the later maps instead of repeating it.
float ElementOrZero(const std::vector<float>& list, std::size_t i) {
    return i < list.size() ? list[i] : 0.0f;
}

// The largest side of a render target any device of ours makes; a viewport
// beyond it is refused as a device refuses it, before anything is allocated.
constexpr int kMaxTargetSide = 16384;

// Both limits are inclusive: a side of 16384 passes and 16385 is reported, as is a side of zero or
// less.
bool TargetSizeOk(int width, int height) {
    if (width > 0 && height > 0 && width <= kMaxTargetSide && height <= kMaxTargetSide)
        return true;
    return Report("レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります");
}

// The product is truncated, not rounded: 1.0 gives 255 and 0.5 gives 127. The mask keeps the
// result to eight bits, so that it cannot spill into its neighbours when three of them are packed
// into one colour.
std::uint32_t ColourByte(const std::vector<float>& list, std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<int>(ElementOrZero(list, i) * 255.0f)) & 0xFFu;
}

}  // namespace

// The sound manager and the worker threads are not kept here but passed straight on to the
// instance views. The engine and the model arrive later, through Init.
CSealView::CSealView(CSoundManager* sounds, thread::CWorkerThreadManager* workers, CShaderManager* shaders)
    : m_shaderManager(shaders) {
    m_instanceViews.m_soundManager = sounds;
    m_instanceViews.m_workers = workers;
}

// This also gives back the reference to the engine that Init took.
CSealView::~CSealView() {
    ReleaseDeviceObjects();
}

// The resource and texture managers must already be set, because their pointers are copied from
// here into the renderer, the instance views and the background pictures. The old device objects
// go first: that call also clears the capability flags, which are then asked of the new engine.
// The engine is reference-counted here, while the model is only pointed to and has to outlive its
// use.
bool CSealView::Init(IGraphEngine* engine, CSealModel* model) {
    ReleaseDeviceObjects();
    if (engine)
        engine->AddRef();
    m_engine = engine;
    // A null engine is accepted at this point; the capability flags then stay false, as the
    // release above left them.
    if (m_engine) {
        m_vertexShader20 = m_engine->SupportsShaderModel20();
        m_vertexShader30 = m_engine->SupportsShaderModel30();
        m_format2 = m_engine->SupportsRenderTextureFormat(kFormatDepthMap);
        m_format3 = m_engine->SupportsRenderTextureFormat(kFormatShadow);
        m_format4 = m_engine->SupportsRenderTextureFormat(kFormat4);
    }
    if (!m_renderer.Init(m_engine, m_shaderManager, m_resourceManager))
        return Report("レンダラの初期化に失敗しました");
    m_instanceViews.m_resourceManager = m_resourceManager;
    m_instanceViews.m_textureManager = m_textureManager;
    m_backCGs.SetTextureManager(m_textureManager);
    m_model = model;
    return true;
}

// Returns the view to its state before Init, apart from the model and the managers. Pointers are
// nulled and flags dropped along with what they describe, so a repeated call does not release the
// same reference twice, and the next Build creates the objects afresh. The engine goes last, after
// the objects that were made with it.
void CSealView::ReleaseDeviceObjects() {
    m_surfaceTextures.Clear();
    m_restoredFromState = false;
    if (m_debugLines.m_vertexBuffer)
        m_debugLines.m_vertexBuffer->Release();
    m_debugLines.m_vertexBuffer = nullptr;
    m_debugLines.m_lineCount = 0;
    m_backCGs.Release();
    m_aoFrame.Release();
    m_aoPresent = false;
    m_depthMap.Release();
    m_depthMapPresent = false;
    m_bloomFrame.Release();
    m_brightnessFrame.Release();
    m_glareFrame.Release();
    m_dofFrame.Release();
    m_dofFramePresent = false;
    m_dofTarget.Release();
    if (m_viewport)
        m_viewport->Release();
    m_viewport = nullptr;
    m_splitShadowMap.DeleteMaps();
    // -1 stands for no shadow mode in use, the same value that BuildShadowMaps sets when shadows
    // are off.
    m_shadowModeInUse = -1;
    m_shadowsInUse = false;
    m_instanceViews.Clear();
    m_renderer.m_shader.reset();
    m_effectiveMode = 1;
    m_format2 = m_format3 = m_format4 = false;
    m_vertexShader20 = m_vertexShader30 = false;
    if (m_engine)
        m_engine->Release();
    m_engine = nullptr;
}

// The setting is needed in two places: the instance views get it here, and Build reads the member
// when it creates the surface textures.
void CSealView::SetThreadLoading(bool loading) {
    m_threadLoading = loading;
    m_instanceViews.SetBackground(loading);
}

// Without a model the answer is false, so a caller waiting for the scene does not take an empty
// view for a finished one.
bool CSealView::AllInstanceViewsReady() const {
    if (!m_model)
        return false;
    return !m_instanceViews.IsLoading() &&
           m_instanceViews.IsUpToDate(m_model->m_instances, m_model->m_debugMode.Get(0) != 0);
}

int CSealView::EffectiveRenderMode(int requested) const {
    if (requested == 2 || (requested == 3 && !m_vertexShader30))
        return m_vertexShader20 ? 2 : 1;
    return requested;
}

// ---------------------------------------------------------------- build

bool CSealView::Build(int frameStep) {
    // A missing device is not an error: the frame is skipped and the caller carries on.
    if (!m_model || !m_engine || !m_engine->HasDevice())
        return true;
    CSealModel& model = *m_model;
    // This has to be settled before BuildShadowMaps and BuildTargets, which decide by the
    // effective mode and not by the requested one.
    m_effectiveMode = EffectiveRenderMode(model.m_renderMode);
    if (m_textureManager && !m_textureManager->SetReductionLevel(model.m_textureReductionLevel))
        return false;
    if (!m_instanceViews.Build(model.m_instances, model.m_debugMode, &m_surfaceTextures, m_engine))
        return Report("インスタンスビューリストの生成に失敗しました");
    // The camera as a transform; an effect's camera particle may move it.
    CSQT transform({model.m_camera.m_x, model.m_camera.m_y, model.m_camera.m_z}, model.m_camera.m_angleY,
                   model.m_camera.m_angleX);
    // With debug switch 3 set, this step is left out and the view keeps the model's own camera.
    if (model.m_debugMode.Get(3) == 0 && !m_instanceViews.BuildCameras(model.m_instances, transform))
        return Report("インスタンスビューリストのカメラビルドに失敗しました");

    // The transform's rotation is the view's (as in CameraViewMatrix); the
    // camera's directions in the world come from its inverse.
    const math::Matrix viewRotation = math::MatrixFromQuaternion(transform.m_rotation);
    // The view rotation turns world directions into camera directions, so its inverse turns the
    // camera's own axes back into the world. Should the inversion fail, the identity makes them
    // the plain world axes instead of leaving the matrix unset.
    math::Matrix orientation;
    if (!math::MatrixInverse(viewRotation, &orientation))
        orientation = IdentityMatrix();
    m_camera.m_forward = math::Vec3TransformCoord(orientation, {0, 0, 1});
    m_camera.m_up = math::Vec3TransformCoord(orientation, {0, 1, 0});
    m_camera.m_right = math::Vec3TransformCoord(orientation, {1, 0, 0});
    m_camera.m_position = transform.m_translation;
    const math::Vector3& p = transform.m_translation;
    // The world is first shifted so that the camera sits at the origin and only then turned. A
    // point at the camera's position therefore lands on zero whatever the rotation; in the reverse
    // order the shift would be applied along the turned axes.
    m_camera.m_view = math::MatrixTranslation({-p.x, -p.y, -p.z});
    math::MatrixMultiplyInPlace(&m_camera.m_view, viewRotation);
    m_camera.m_projection = model.m_projection.m_matrix;
    math::MatrixMultiply(m_camera.m_view, m_camera.m_projection, &m_camera.m_viewProjection);

    // The shadow mode passed here is the one the previous Build left, since BuildShadowMaps runs
    // further down.
    if (!m_instanceViews.Update(model.m_instances, m_camera, model.m_debugMode, static_cast<float>(frameStep),
                                m_engine, m_shadowModeInUse))
        return Report("インスタンスビューリストのビルドに失敗しました");
    if (!m_surfaceTextures.CreateTextures(m_engine, m_threadLoading && !m_restoredFromState))
        return Report("サーフェステクスチャの作成に失敗しました");
    // The list is gathered anew on every Build; without the clearing, spheres of earlier frames
    // would stay in it and distort the fit that DrawShadowMaps makes from it.
    m_sphereVolumes.m_list.clear();
    m_instanceViews.CollectShadowSpheres(m_sphereVolumes);
    // Besides the skinned casters' spheres, the static casters join the
    // mode-0 fit, or their shadows fall
    // off the map (or onto its clamped edge) and none looks like its caster.
    m_instanceViews.CollectCasterSpheres(m_sphereVolumes);
    if (!BuildShadowMaps() || !BuildTargets())
        return false;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    if (!m_backCGs.Build(origin, model.m_backCGs.m_entries, model.m_viewport, m_engine))
        return Report("背景ＣＧのビルドに失敗しました");
    // The ground lines are refilled on each Build under debug switch 1, the same switch under
    // which MainPassBody draws them.
    if (model.m_debugMode.Get(1) != 0) {
        std::vector<CLine> lines;
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        return model.m_ground.GetDebugLines(lines) && m_debugLines.SetLines(m_engine, lines, white, true, true);
    }
    return true;
}

// Shadows need a mode above zero, an effective render mode of at least 2 and a device that
// supports the shadow format. If one of these is lacking, the maps, the flag and the mode are
// reset together, so that Draw never looks for maps that are gone.
bool CSealView::BuildShadowMaps() {
    const CSealModel& model = *m_model;
    if (model.m_shadowMode > 0 && m_effectiveMode >= 2 && m_format3) {
        m_splitShadowMap.m_shaderManager = m_shaderManager;
        // Existing maps are kept from frame to frame and made again only when the model asks for
        // another size.
        if (m_splitShadowMap.m_maps.empty() || m_splitShadowMap.m_sizeShift != model.m_shadowMapSizeShift) {
            if (!m_splitShadowMap.Create(model.m_shadowMapSizeShift, m_engine))
                return Report("シャドウマップの作成に失敗しました");
        }
        for (CShadowMap* map : m_splitShadowMap.m_maps)
            if (!map->Restore(m_engine))
                return false;
        m_shadowsInUse = true;
        m_shadowModeInUse = model.m_shadowMode;
    } else {
        m_splitShadowMap.DeleteMaps();
        m_shadowsInUse = false;
        m_shadowModeInUse = -1;
    }
    return true;
}

// Matches the off-screen targets to the model's switches and viewport. A target that is wanted is
// kept while its size fits and is created again otherwise, for instance when the viewport goes
// from 800x600 to 1024x768; one that is no longer wanted is released.
bool CSealView::BuildTargets() {
    const CSealModel& model = *m_model;
    const int width = model.m_viewport[2], height = model.m_viewport[3];
    const int switch2 = model.GetSwitch(2);
    const bool mode2 = m_effectiveMode >= 2;

    // When this is false the viewport's size is not checked here, so a scene without such targets
    // is not refused because of it.
    const bool anyTarget = mode2 && (switch2 > 0 || ((model.m_softFogEdgeLevel > 0 || model.m_aoMode > 0) &&
                                                    m_vertexShader30 && m_format2));
    if (anyTarget && !TargetSizeOk(width, height))
        return false;

    if (switch2 >= 1 && mode2) {
        // The comparison below uses the corrected mode. If the engine's setting is unsupported,
        // the target is made with 0 and compared with 0 on the next frame, so it is not rebuilt
        // every time.
        int antiAliasing = m_engine->GetAntiAliasingMode();
        if (!m_engine->SupportsAntiAliasing(antiAliasing))
            antiAliasing = 0;
        if (!m_dofTarget.m_created || m_dofTarget.m_width != width || m_dofTarget.m_height != height ||
            m_dofTarget.m_antiAliasing != antiAliasing) {
            if (!m_dofTarget.Create(antiAliasing, width, height, kFormatColour, true, m_engine))
                return false;
        }
    } else {
        m_dofTarget.Release();
    }

    if (switch2 > 0 && mode2) {
        if (!m_dofFramePresent || m_dofFrame.m_width != width || m_dofFrame.m_height != height) {
            // The flag falls before Create and rises only after it succeeds, so a failed attempt
            // is not taken for a usable frame later. The depth map and the ambient frame below
            // follow the same rule.
            m_dofFramePresent = false;
            if (!m_dofFrame.Create(m_engine, width, height, m_shaderManager))
                return false;
            m_dofFramePresent = true;
        }
        if (!m_dofFrame.Restore(m_engine))
            return false;
    } else if (m_dofFramePresent) {
        m_dofFrame.Release();
        m_dofFramePresent = false;
    }

    // Three effects share the one depth map. Soft fog edges and the ambient frame ask for it only
    // with shader model 3.0, while switch 2 asks for it without that condition.
    const bool depthWanted = (model.m_softFogEdgeLevel > 0 && m_vertexShader30) || switch2 > 0 ||
                             (model.m_aoMode > 0 && m_vertexShader30);
    if (depthWanted && mode2 && m_format2) {
        if (!m_depthMapPresent || m_depthMap.m_width != width || m_depthMap.m_height != height) {
            m_depthMapPresent = false;
            if (!m_depthMap.Create(0, width, height, kFormatDepthMap, true, m_engine))
                return false;
            m_depthMapPresent = true;
        }
    } else if (m_depthMapPresent) {
        m_depthMap.Release();
        m_depthMapPresent = false;
    }

    if (model.m_aoMode > 0 && mode2 && m_vertexShader30) {
        if (!m_aoPresent || m_aoFrame.m_width != width || m_aoFrame.m_height != height) {
            m_aoPresent = false;
            m_aoFrame.m_shaderManager = m_shaderManager;
            if (!m_aoFrame.Create(width, height, m_engine))
                return false;
            m_aoPresent = true;
        }
        if (!m_aoFrame.Restore(m_engine))
            return false;
    } else if (m_aoPresent) {
        m_aoFrame.Release();
        m_aoPresent = false;
    }
    return true;
}

// ---------------------------------------------------------------- draw

void CSealView::FillRenderParams() {
    const CSealModel& model = *m_model;
    CRenderParam& param = m_renderer.m_param;
    param.m_eye[0] = m_camera.m_position.x;
    param.m_eye[1] = m_camera.m_position.y;
    param.m_eye[2] = m_camera.m_position.z;
    param.m_view = m_camera.m_view;
    param.m_near = model.m_projection.m_near;
    param.m_far = model.m_projection.m_far;
    param.m_projection = m_camera.m_projection;
    param.m_textureFiltering = model.m_textureFilteringQuality;
    param.m_shadowCount = 0;
    // Fog that is switched off is passed on as level 0, so the renderer needs no separate switch.
    param.m_fogLevel = model.m_fogSwitch != 0 ? model.m_fogLevel : 0;
    // Without a depth map the texture is null and both sizes are zero, so a pointer from an
    // earlier frame cannot linger in the parameters.
    param.m_screenDepth = m_depthMapPresent ? m_depthMap.m_texture : nullptr;
    param.m_screenDepthWidth = m_depthMapPresent ? m_depthMap.m_width : 0;
    param.m_screenDepthHeight = m_depthMapPresent ? m_depthMap.m_height : 0;
    param.m_lightingLevel = model.GetSwitch(1);
    param.m_lightMapLevel = model.m_lightMapLevel;
    param.m_specularLevel = model.m_specularLevel;
    param.m_softFogEdgeLevel = model.m_softFogEdgeLevel;
    param.m_softFogEdgeDistance = model.m_softFogEdgeDistance;
    param.m_edge = false;
    param.m_edgeValue1 = model.m_edgeValue1;
    param.m_edgeValue2 = model.m_edgeValue2;
    for (int i = 0; i < 4; ++i)
        param.m_edgeColour[i] = model.m_edgeColour[i];
    param.m_viewportWidth = model.m_viewport[2];
    param.m_viewportHeight = model.m_viewport[3];
    param.SetLightParamList(model.GetLightParams());
    param.m_shadowsOn = m_shadowsInUse;
    param.m_shadowValue = model.m_shadowValue;
    // The renderer is handed the address of the model's own debug switches; the cast is there
    // because the setter takes a non-const pointer.
    param.SetDebugMode(const_cast<CDebugMode*>(&model.m_debugMode));
}

// Fills the maps one after another through shared fields of the split shadow map, so the steps for
// one map must finish before the next begins. Light and camera are the same for all of them and
// are set once, before the first Prepare.
bool CSealView::DrawShadowMaps() {
    const CSealModel& model = *m_model;
    if (m_splitShadowMap.m_maps.empty())
        return false;
    for (int k = 0; k < 3; ++k)
        m_splitShadowMap.m_lightDirection[k] = model.m_shadowLightDirection[k];
    m_splitShadowMap.m_cameraPosition[0] = m_camera.m_position.x;
    m_splitShadowMap.m_cameraPosition[1] = m_camera.m_position.y;
    m_splitShadowMap.m_cameraPosition[2] = m_camera.m_position.z;
    m_splitShadowMap.m_cameraDirection[0] = m_camera.m_forward.x;
    m_splitShadowMap.m_cameraDirection[1] = m_camera.m_forward.y;
    m_splitShadowMap.m_cameraDirection[2] = m_camera.m_forward.z;
    m_splitShadowMap.m_cameraView = m_camera.m_view;
    m_splitShadowMap.SetCameraProjection(model.m_projection);
    for (std::size_t i = 0; i < m_splitShadowMap.m_maps.size(); ++i) {
        // Map i covers the stretch from distance i to distance i + 1. With distances {20, 60}, map
        // 0 gets 20 and 60, and map 1 gets 60 and 60, because the last element is repeated.
        if (!m_splitShadowMap.Prepare(static_cast<int>(i), model.m_shadowSplitMode, m_sphereVolumes,
                                      ElementOrLast(model.m_splitDistances, i),
                                      ElementOrLast(model.m_splitDistances, i + 1)))
            return false;
        // Prepare saw the previous map's (or frame's) values.
        m_splitShadowMap.m_splitValueA = ElementOrZero(model.m_splitValuesA, i);
        m_splitShadowMap.m_splitValueB = ElementOrZero(model.m_splitValuesB, i);
        if (!m_splitShadowMap.BeginMap(static_cast<int>(i)))
            return false;
        CShadowMap* map = m_splitShadowMap.m_maps[i];
        if (!m_instanceViews.DrawShadows(m_engine, map, m_shadowModeInUse) || !map->End())
            return false;
    }
    return true;
}

// Expects Build to have run for this frame, since the camera, the maps and the targets come from
// there. The drawables are collected and sorted once, and that one list serves the depth map pass
// and the passes of MainPassBody.
bool CSealView::Draw() {
    if (!m_model || !m_engine || !m_engine->HasDevice())
        return true;
    const CSealModel& model = *m_model;
    m_instanceViews.PrepareDraw();
    m_instanceViews.CollectDrawables(m_drawList);
    if (!m_drawList.m_list.empty())
        m_drawList.Sort();
    FillRenderParams();
    // The shadow maps come before the main pass because its shading samples them.
    if (m_shadowsInUse && !DrawShadowMaps())
        return Report("シャドウマップのビルドに失敗しました");
    m_renderer.m_config.m_renderMode = m_effectiveMode;
    m_renderer.m_config.m_bumpMode = model.m_bumpMode;
    if (m_depthMapPresent) {
        if (!m_depthMap.BeginRender() || !m_engine->ClearTargetAndDepth(0, 1.0f))
            return false;
        // The result is held back so that EndRender runs even when drawing fails; returning at
        // once would leave the depth map as the device's target.
        const bool drawn = m_drawList.Draw(kPassDepthMap, &m_renderer, m_engine);
        if (!m_depthMap.EndRender())
            return false;
        if (!drawn)
            return Report("インスタンスビューのＺマップ描画に失敗しました");
    }
    // This reads the finished depth map, so it can only follow EndRender above. Its result is
    // blended in later, by Composite in MainPassBody.
    if (m_aoPresent && !m_aoFrame.Render(model.m_projection, m_engine, m_depthMap.m_texture, m_depthMap.m_width,
                                         m_depthMap.m_height, model.m_sceneList1))
        return false;
    if (!MainPass())
        return false;
    m_engine->ResetRenderStates();
    return true;
}

bool CSealView::MainPass() {
    const CSealModel& model = *m_model;
    const int switch2 = model.GetSwitch(2);
    // The path taken here is the one undone at the end: a target begun is
    // ended, a viewport switched to is restored.
    const bool intoDofTarget = m_dofTarget.m_created && switch2 >= 1 && model.m_dofOn;
    if (intoDofTarget) {
        if (!m_dofTarget.BeginRender() || !m_engine->ClearTargetAndDepth(0, 1.0f))
            return false;
    } else {
        const int* vp = model.m_viewport;
        if (vp[0] < 0 || vp[1] < 0)
            return false;
        // A negative size would wrap into a huge unsigned one.
        if (vp[2] < 0 || vp[3] < 0)
            return Report("ビューポートの切り替えに失敗しました");
        // The viewport object is made on first use and kept until ReleaseDeviceObjects; its
        // rectangle is set again each frame.
        if (!m_viewport)
            m_viewport = m_engine->CreateViewport();
        if (!m_viewport)
            return Report("ビューポートの切り替えに失敗しました");
        m_viewport->Set(static_cast<std::uint32_t>(vp[0]), static_cast<std::uint32_t>(vp[1]),
                        static_cast<std::uint32_t>(vp[2]), static_cast<std::uint32_t>(vp[3]), 0.0f, 1.0f);
        if (!m_viewport->Apply())
            return Report("ビューポートの切り替えに失敗しました");
    }
    // Whatever fails from here on, the target or viewport taken above is
    // given back: a later frame must not find the device still switched.
    const bool drawn = MainPassBody();
    // The results of giving back are ignored here, because the frame has already failed.
    if (!drawn) {
        if (intoDofTarget)
            m_dofTarget.EndRender();
        else if (m_viewport)
            m_viewport->Restore();
        return false;
    }
    if (intoDofTarget) {
        // The target must be ended before its texture is read by the draw below. A texture cannot
        // be sampled reliably while it is still being rendered to.
        if (!m_dofTarget.EndRender())
            return false;
        // The third value is scaled down by a thousand, so a setting of 500 arrives as 0.5. The
        // depth texture is null when the device or the settings gave no depth map.
        if (m_dofFramePresent &&
            !m_dofFrame.Draw(m_engine, m_dofTarget.m_texture, m_depthMapPresent ? m_depthMap.m_texture : nullptr,
                             model.m_projection.m_far, model.m_dofValues[0], model.m_dofValues[1],
                             model.m_dofValues[2] * 0.001f))
            return false;
    } else {
        if (!m_viewport)
            return false;
        if (!m_viewport->Restore())
            return Report("ビューポートの復帰に失敗しました");
    }
    return true;
}


// Draws the scene into whatever MainPass has set up, from back to front in kind: background
// pictures, opaque parts, edges, ambient frame, then translucent and additive parts, which must
// blend over what is already there. It returns at the first failure and leaves the target or
// viewport to MainPass.
bool CSealView::MainPassBody() {
    const CSealModel& model = *m_model;
    CRenderParam& param = m_renderer.m_param;
    if (!m_backCGs.Draw(m_engine))
        return false;
    if (m_shadowsInUse) {
        // Only the first map is used here: its blurred texture goes to stage 5, and the count of
        // one tells the renderer to read just m_shadows[0].
        param.m_shadowCount = 1;
        if (m_splitShadowMap.m_maps.empty())
            return false;
        CShadowMap* first = m_splitShadowMap.m_maps[0];
        IRenderTexture* blurred = first->m_blur.m_targetB.m_texture;
        if (!blurred || !blurred->SetToStage(5) || !m_engine->SetSamplerFilter(5, 1, false) ||
            !m_engine->SetTextureClamp(5, true))
            return false;
        CRenderShadowParam& shadow = param.m_shadows[0];
        math::Vector3 direction{model.m_shadowLightDirection[0], model.m_shadowLightDirection[1],
                                model.m_shadowLightDirection[2]};
        // The model's direction may have any length; (0, -2, 0) becomes (0, -1, 0).
        math::Vec3NormalizeInPlace(&direction);
        shadow.m_lightDirection[0] = direction.x;
        shadow.m_lightDirection[1] = direction.y;
        shadow.m_lightDirection[2] = direction.z;
        shadow.m_bias = model.m_shadowBias;
        shadow.m_splitDistance = model.m_splitDistances.empty() ? 0.0f : model.m_splitDistances[0];
        shadow.m_lightView = m_splitShadowMap.GetLightView();
        shadow.m_lightViewProjection = m_splitShadowMap.GetLightViewProjection();
        shadow.m_shadowTexture = m_splitShadowMap.GetShadowTextureMatrix();
    }
    if (!m_drawList.Draw(kPassOpaque, &m_renderer, m_engine))
        return Report("非アルファインスタンス描画に失敗しました");
    if (model.GetSwitch(0) >= 1) {
        // The flag is cleared before the result is looked at, so a failed edge pass does not leave
        // it on. The cull mode is changed for this pass alone and set to 2 afterwards for the
        // passes that follow.
        param.m_edge = true;
        const bool drawn = m_engine->SetCullMode(1) && m_drawList.Draw(kPassEdge, &m_renderer, m_engine) &&
                           m_engine->SetCullMode(2);
        param.m_edge = false;
        if (!drawn)
            return Report("エッジ描画に失敗しました");
    }
    // The renderer's shader is ended before the ambient frame draws with the device directly; the
    // passes after it use the renderer again, hence the second EndShader at the end.
    if (!m_renderer.EndShader())
        return false;
    const int debugDisplay = model.m_debugMode.Get(5);
    if (m_aoPresent) {
        // The first element goes to bits 16 to 23, the second to bits 8 to 15 and the third to the
        // lowest byte. {1.0, 0.5, 0.0} gives 255, 127 and 0, packed as 0xFF7F00.
        const std::uint32_t colour = ColourByte(model.m_sceneList1, 0) << 16 | ColourByte(model.m_sceneList1, 1) << 8 |
                                     ColourByte(model.m_sceneList1, 2);
        if (!m_aoFrame.Composite(m_engine, colour, debugDisplay == 4))
            return false;
    }
    // Debug display 4 stops here, so the composited ambient frame is not covered by the
    // translucent and additive parts.
    if (debugDisplay != 4) {
        // With colour writing off, the first pass leaves only depth behind. Writing must be on
        // again before the translucent pass, or that pass would leave nothing visible.
        if (!m_engine->SetColourWrite(false) || !m_drawList.Draw(kPassDepthOnly, &m_renderer, m_engine) ||
            !m_engine->SetColourWrite(true) || !m_drawList.Draw(kPassTranslucent, &m_renderer, m_engine) ||
            !m_drawList.Draw(kPassAdditive, &m_renderer, m_engine))
            return false;
    }
    // When shadows are off the list of maps is empty and nothing is drawn.
    if (model.m_debugMode.Get(4) > 0) {
        for (CShadowMap* map : m_splitShadowMap.m_maps)
            if (!map->DrawDebug(m_engine))
                return Report("シャドウマップのデバッグ表示に失敗しました");
    }
    if (model.m_debugMode.Get(1) != 0 && !m_debugLines.Draw(kPassOpaque, &m_renderer, m_engine))
        return false;
    if (!m_renderer.EndShader())
        return false;
    return true;
}

// ---------------------------------------------------------------- colours

bool CSealView::CountColours(int table[256]) {
    if (!m_model || !m_resourceManager || !m_engine)
        return false;
    // A frame step of zero brings the scene up to date without giving Update any time to advance
    // it.
    if (!Build(0))
        return false;
    const int width = m_model->m_viewport[2], height = m_model->m_viewport[3];
    // The read-back surface must be possible before the target is made.
    surfacefactory::SurfaceSize size;
    if (!surfacefactory::ComputeSurfaceSize(width, height, size) || width > kMaxTargetSide ||
        height > kMaxTargetSide)
        return false;
    CRenderTarget target;
    if (!target.Create(0, width, height, kFormatColour, true, m_engine))
        return false;
    if (!m_engine->BeginScene())
        return false;
    bool ok = target.BeginRender() && m_engine->ClearTargetAndDepth(0, 1.0f);
    ok = ok && Draw();
    // The call stands to the left of ok so that it runs even after a failure, and EndScene below
    // does likewise. A scene that has begun is thus ended before the function returns.
    ok = target.EndRender() && ok;
    ok = m_engine->EndScene() && ok;
    if (!ok)
        return false;
    ISurface* surface = m_resourceManager->CreateSurface(width, height);
    if (!surface)
        return false;
    ok = target.m_texture->CopyToSurface(surface);
    if (ok) {
        for (int y = 0; y < height; ++y) {
            // The address is asked for per row, so the rows need not follow each other without
            // gaps. A pixel takes four bytes, of which the fourth is not counted.
            const std::uint8_t* row = surface->GetPixelAddress(0, y);
            for (int x = 0; x < width; ++x) {
                ++table[row[x * 4 + 0]];
                ++table[row[x * 4 + 1]];
                ++table[row[x * 4 + 2]];
            }
        }
    }
    // The surface is released whether or not the copy worked; after a failed copy the table is
    // unchanged.
    surface->Release();
    return ok;
}

}  // namespace sealengine
