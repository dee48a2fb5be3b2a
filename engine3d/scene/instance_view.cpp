/*
 * Turns one scene instance into something drawable, choosing a model, skinned model, billboard,
 * effect or line list by the instance's type. Prepare creates the drawable, on a worker thread
 * when background loading is on, and finishes its device objects in a later call on the caller's
 * side. Update then copies the instance's state into the drawable, and the Collect and Draw
 * methods hand it to the renderer. An atomic flag per loadable kind guards its pointer: while the
 * flag is set, the pointer and the inputs held for the job belong to the worker. Clear waits for
 * such jobs before it frees anything.
 */
#include "engine3d/scene/instance_view.h"

#include <array>
#include <vector>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/scene/particles/particle_effect_view.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/drawing/drawables/line_list_view.h"
#include "engine3d/drawing/drawables/mesh.h"
#include "engine3d/resources/motion.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/drawing/drawables/motion_object.h"
#include "engine3d/drawing/drawables/motion_object_shadow_sphere.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/drawing/drawables/billboard.h"
#include "engine3d/groundwork/debug_mode.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "engine3d/groundwork/worker_thread.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/worker_thread_manager.h"

namespace sealengine {

namespace {

// Element n of the option list, or the fallback when the list is shorter.
int Option(const CInstance* instance, std::size_t n, int fallback) {
    // With options {1, 0}, asking for element 1 gives 0, and asking for element 2 gives the
    // fallback.
    return n < instance->m_options.size() ? instance->m_options[n] : fallback;
}

}  // namespace

CInstanceView::CInstanceView(bool background, CResourceManager* resources, CGameTextureManager* textures,
                             CSurfaceTextureManager* surfaceTextures, CSoundManager* sounds,
                             thread::CWorkerThreadManager* workers)
    : m_workers(workers),
      m_background(background),
      m_resourceManager(resources),
      m_textureManager(textures),
      m_surfaceTextures(surfaceTextures),
      m_soundManager(sounds) {}

// A posted job works on this object's members, so the destructor has to go through the waits in
// Clear.
CInstanceView::~CInstanceView() {
    Clear();
}

// Blocks until the workers are idle if a job of this kind is pending. The create methods clear the
// flag on success alone, so it is cleared here as well; otherwise a failed load would look pending
// for good.
void CInstanceView::Wait(std::atomic<bool>& loading) {
    if (loading.load(std::memory_order_acquire)) {
        if (m_workers)
            m_workers->WaitIdle();
        loading.store(false, std::memory_order_release);
    }
}

// The caller must make sure that no job is storing this pointer. The textures are swept after the
// release, since the drawable may have been the last to use some of them.
template <class T>
void CInstanceView::ReleaseDrawable(T*& drawable) {
    if (!drawable)
        return;
    drawable->Release();
    drawable = nullptr;
    if (m_textureManager)
        m_textureManager->ReleaseUnused();
}

void CInstanceView::ReleaseHeldPolyData() {
    if (m_heldPolyData)
        m_heldPolyData->Release();
    m_heldPolyData = nullptr;
}

// The effect and the instance are taken together in PrepareEffect and are given up together here.
void CInstanceView::ReleaseHeldEffect() {
    ReleaseShared(m_heldEffect);
    m_heldEffect = nullptr;
    ReleaseShared(m_heldInstance);
    m_heldInstance = nullptr;
}

// For each kind the wait comes before the release, because a running job may still store a new
// drawable, which would then leak or be freed while in use.
void CInstanceView::Clear() {
    delete m_lineList;
    m_lineList = nullptr;
    Wait(m_effectLoading);
    ReleaseDrawable(m_effectView);
    ReleaseHeldEffect();
    Wait(m_billboardLoading);
    ReleaseDrawable(m_billboard);
    m_billboardName.clear();
    m_billboardFrames = 0;
    Wait(m_motionLoading);
    delete m_shadowSphere;
    m_shadowSphere = nullptr;
    ReleaseDrawable(m_motionObject);
    Wait(m_polyLoading);
    ReleaseDrawable(m_polyObject);
    // Model and skinned model jobs both read m_heldPolyData, so it may go only after both waits.
    ReleaseHeldPolyData();
    m_shown = false;
    // Prepare compares m_type with the instance's type, and 0 marks that nothing is prepared.
    m_type = 0;
}

bool CInstanceView::IsLoading() const {
    return m_polyLoading.load(std::memory_order_acquire) || m_motionLoading.load(std::memory_order_acquire) ||
           m_billboardLoading.load(std::memory_order_acquire) || m_effectLoading.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------- preparing

bool CInstanceView::Prepare(CInstance* instance, const CDebugMode& debug, IGraphEngine* engine) {
    m_shown = instance->m_shown;
    if (instance->GetType() != m_type)
        Clear();
    bool ok = true;
    switch (instance->GetType()) {
        case CInstance::kModel:
            ok = PrepareModel(instance, false, false, engine);
            break;
        case CInstance::kSkinnedModel:
            ok = PrepareModel(instance, true, debug.Get(0) != 0, engine);
            break;
        case CInstance::kBillboard:
            ok = PrepareBillboard(instance, engine);
            break;
        case CInstance::kEffect:
            ok = PrepareEffect(instance, engine);
            break;
        default:
            // Line lists need no preparing; UpdateLineList builds them straight from the instance.
            break;
    }
    // m_type changes only on success. After a type change that fails, it keeps the 0 from Clear,
    // so the view does not pass for one of the new type.
    if (!ok)
        return false;
    m_type = instance->GetType();
    return true;
}

// Runs as a small state machine over repeated calls: while a job is pending it does nothing, once
// the job is done it builds the device buffers, and then it checks whether the instance wants
// another model. The same steps serve plain and skinned models, with the flag, the drawable and
// the create method picked by skinned.
bool CInstanceView::PrepareModel(CInstance* instance, bool skinned, bool debugNormals, IGraphEngine* engine) {
    std::atomic<bool>& loading = skinned ? m_motionLoading : m_polyLoading;
    // Until the flag clears, the worker owns the drawable pointer and the held model, so neither
    // may be touched.
    if (loading.load(std::memory_order_acquire))
        return true;
    // Building buffers needs the engine, which the create methods do not get, so this part runs
    // here and not in the job.
    auto deviceStep = [&]() {
        return skinned ? m_motionObject && m_motionObject->BuildBuffers(engine)
                       : m_polyObject && m_polyObject->BuildBuffers(engine);
    };
    // A held model with the flag clear means that a create has ended and its device step is still
    // due. The reference is kept if the step fails, so the next call tries it again.
    if (m_heldPolyData) {
        if (!deviceStep())
            return false;
        ReleaseHeldPolyData();
    }
    // An instance that is still loading its own data counts as having no model, and the old
    // drawable is dropped rather than shown in its place.
    CPolyData* model = instance->IsPolyDataLoading() ? nullptr : instance->GetPolyData();
    if (!model) {
        if (skinned) {
            delete m_shadowSphere;
            m_shadowSphere = nullptr;
            ReleaseDrawable(m_motionObject);
        } else {
            ReleaseDrawable(m_polyObject);
        }
        return true;
    }
    if (skinned) {
        // The model is compared by pointer. A change of debugNormals also forces a new object,
        // because the setting is an input of its creation.
        if (m_motionObject && m_motionObject->m_model == model && m_motionObject->m_debugNormals == debugNormals)
            return true;
        ReleaseDrawable(m_motionObject);
    } else {
        if (m_polyObject && m_polyObject->m_model == model)
            return true;
        ReleaseDrawable(m_polyObject);
    }
    // This reference keeps the model alive for the job even if the instance switches to another
    // one meanwhile.
    model->AddRef();
    m_heldPolyData = model;
    // The create method takes no arguments, so its inputs are left in members before the job is
    // posted.
    if (skinned)
        m_debugNormals = debugNormals;
    const bool posted = m_background && m_workers;
    const bool created = skinned ? PostLoadingJob(m_workers, m_background, loading, this,
                                                  &CInstanceView::CreateMotionObject)
                                 : PostLoadingJob(m_workers, m_background, loading, this,
                                                  &CInstanceView::CreatePolyObject);
    // A posted job may still be running, so its device step waits for a later call; without a job
    // the step follows at once below.
    if (posted)
        return true;
    if (!created || !deviceStep())
        return false;
    ReleaseHeldPolyData();
    return true;
}

// May run on a worker thread, and so does without the graphics engine. It refuses to run when an
// object already exists, which it would otherwise overwrite and leak.
bool CInstanceView::CreatePolyObject() {
    if (m_polyObject || !m_heldPolyData)
        return false;
    auto* object = new CPolyObject();
    if (!object->Create(m_heldPolyData, false, m_surfaceTextures)) {
        ReportEngineError(common::SJ("ポリゴンオブジェクト【 %s 】\nの作成に失敗しました").c_str(),
                          m_heldPolyData->GetName().c_str());
        object->Release();
        return false;
    }
    // The pointer must be stored before the flag is cleared: the release store pairs with the
    // acquire loads of the other methods, so whoever sees the flag clear also sees the finished
    // object.
    m_polyObject = object;
    m_polyLoading.store(false, std::memory_order_release);
    return true;
}

// The skinned counterpart of CreatePolyObject, with the same order of pointer first and flag
// second.
bool CInstanceView::CreateMotionObject() {
    if (m_motionObject || !m_heldPolyData)
        return false;
    auto* object = new CMotionObject();
    if (!object->Create(m_heldPolyData, m_debugNormals, m_surfaceTextures)) {
        ReportEngineError(common::SJ("モーションオブジェクト【 %s 】\nの読み込みに失敗しました").c_str(),
                          m_heldPolyData->GetName().c_str());
        object->Release();
        return false;
    }
    m_motionObject = object;
    m_motionLoading.store(false, std::memory_order_release);
    return true;
}

// Follows the same steps as PrepareModel, but here a non-empty m_billboardName marks that the
// device step is due. The name and the frame count are also the job's inputs, so they must not
// change while the flag is set.
bool CInstanceView::PrepareBillboard(CInstance* instance, IGraphEngine* engine) {
    if (m_billboardLoading.load(std::memory_order_acquire))
        return true;
    auto deviceStep = [&]() {
        if (!m_billboard || !m_billboard->CreateDeviceObjects(engine))
            return false;
        m_billboard->m_built = true;
        return true;
    };
    if (!m_billboardName.empty()) {
        if (!deviceStep())
            return false;
        m_billboardName.clear();
    }
    const std::string name = instance->GetName();
    const int frames = instance->GetBillboardFrameCount();
    // The frame count is part of the identity: the same name with 4 frames instead of 1 is loaded
    // again.
    if (m_billboard && m_billboard->IsSame(name, frames))
        return true;
    ReleaseDrawable(m_billboard);
    m_billboardName = name;
    m_billboardFrames = frames;
    const bool posted = m_background && m_workers;
    const bool created =
        PostLoadingJob(m_workers, m_background, m_billboardLoading, this, &CInstanceView::CreateBillboard);
    if (posted)
        return true;
    if (!created || !deviceStep())
        return false;
    m_billboardName.clear();
    return true;
}

bool CInstanceView::CreateBillboard() {
    if (m_billboard)
        return false;
    auto* billboard = new CBillboard();
    // The manager has to be set before Load, which gets nothing but the name and the frame count.
    billboard->m_textureManager = m_textureManager;
    if (!billboard->Load(m_billboardName, m_billboardFrames)) {
        ReportEngineError(common::SJ("ビルボード【 %s 】\nの読み込みに失敗しました").c_str(), m_billboardName.c_str());
        billboard->Release();
        return false;
    }
    m_billboard = billboard;
    m_billboardLoading.store(false, std::memory_order_release);
    return true;
}

bool CInstanceView::PrepareEffect(CInstance* instance, IGraphEngine* engine) {
    if (m_effectLoading.load(std::memory_order_acquire))
        return true;
    // Ends a load on the caller's side. The held references are dropped whether or not the device
    // step worked, so m_heldEffect never marks the same load as due twice.
    auto finish = [&]() {
        const bool built = m_effectView && m_effectView->CreateDeviceObjects(engine);
        ReleaseHeldEffect();
        if (m_textureManager)
            m_textureManager->ReleaseUnused();
        return built;
    };
    if (m_heldEffect && !finish())
        return false;
    CParticleEffect* effect = instance->IsEffectLoading() ? nullptr : instance->GetEffect();
    if (!effect) {
        ReleaseDrawable(m_effectView);
        return true;
    }
    // The revision is compared along with the name, so an effect edited under the same name gets a
    // new view.
    if (m_effectView && m_effectView->IsSame(instance->GetName(), effect->GetRevision()))
        return true;
    // ReleaseDrawable is not used here because it would sweep the textures at once. The sweep is
    // left to finish, when the new view has been created and holds what it shares with the old
    // one.
    if (m_effectView) {
        m_effectView->Release();
        m_effectView = nullptr;
    }
    effect->AddRef();
    m_heldEffect = effect;
    // The instance is held for the job because CreateEffectView reads its name for the error
    // message.
    instance->AddRef();
    m_heldInstance = instance;
    const bool posted = m_background && m_workers;
    const bool created =
        PostLoadingJob(m_workers, m_background, m_effectLoading, this, &CInstanceView::CreateEffectView);
    if (posted)
        return true;
    if (!created) {
        ReleaseHeldEffect();
        return false;
    }
    return finish();
}

bool CInstanceView::CreateEffectView() {
    if (m_effectView || !m_heldEffect)
        return false;
    auto* view = new CParticleEffectView(m_soundManager);
    // Both managers are handed over before Create, which does not take them as arguments.
    view->SetTextureManager(m_textureManager);
    view->SetResourceManager(m_resourceManager);
    if (!view->Create(*m_heldEffect, m_surfaceTextures)) {
        ReportEngineError(common::SJ("パーティクルエフェクト【 %s 】\nの読み込みに失敗しました").c_str(),
                          m_heldInstance ? m_heldInstance->GetName().c_str() : "");
        view->Release();
        return false;
    }
    m_effectView = view;
    m_effectLoading.store(false, std::memory_order_release);
    return true;
}

// ---------------------------------------------------------------- per frame

bool CInstanceView::Update(CInstance* instance, const CInstanceViewCamera& camera, const CDebugMode& debug,
                           float elapsed, IGraphEngine* engine, int shadowMode) {
    // Hidden instances skip the whole update, so their drawables keep the state of the last shown
    // frame.
    if (!m_shown)
        return true;
    switch (m_type) {
        case CInstance::kModel:
            return UpdatePolyObject(instance, camera, elapsed);
        case CInstance::kSkinnedModel:
            // The order matters: the shadow sphere is read from the motion object, which has to be
            // updated first. If that update fails, the sphere is left alone.
            return UpdateMotionObject(instance, camera, elapsed, shadowMode) && UpdateShadowSphere(debug, engine);
        case CInstance::kBillboard:
            return UpdateBillboard(instance, camera);
        case CInstance::kEffect:
            return UpdateEffect(instance, camera, elapsed, engine);
        case CInstance::kLines:
            return UpdateLineList(instance, engine);
        default:
            return true;
    }
}

bool CInstanceView::UpdateEffect(CInstance* instance, const CInstanceViewCamera& camera, float elapsed,
                                 IGraphEngine* engine) {
    // A view that is still loading is no error; the effect simply starts updating once it is
    // ready.
    if (!Ready(m_effectView, m_effectLoading))
        return true;
    if (!m_effectView->Update(instance, instance->m_motionState.m_mode != 0, instance->m_motionState.m_frame,
                              camera.m_position, camera.m_up, camera.m_right, camera.m_view, camera.m_projection,
                              elapsed, engine))
        return ReportEngineError("%s", common::SJ("パーティクルエフェクトビューのビルドに失敗しました").c_str());
    return true;
}

// The camera is left as it came in when no effect view is ready.
bool CInstanceView::UpdateEffectCamera(CInstance* instance, CSQT& camera) {
    if (!Ready(m_effectView, m_effectLoading))
        return true;
    if (!m_effectView->UpdateCamera(instance, camera))
        return ReportEngineError("%s",
                                 common::SJ("パーティクルエフェクトビューのカメラビルドに失敗しました").c_str());
    return true;
}

// Copies the instance's state into the drawable first and calls its Update last, so that the
// update works with this frame's values.
bool CInstanceView::UpdatePolyObject(CInstance* instance, const CInstanceViewCamera& camera, float elapsed) {
    if (!Ready(m_polyObject, m_polyLoading))
        return true;
    CPolyObject& object = *m_polyObject;
    const S3D position = instance->GetPosition();
    object.m_position[0] = position.x;
    object.m_position[1] = position.y;
    object.m_position[2] = position.z;
    object.m_rotation = instance->GetRotationMatrix();
    for (int i = 0; i < 3; ++i)
        object.m_scale[i] = instance->m_scale[i];
    object.m_shadowOn = instance->m_receivesShadows;
    object.m_castShadow = instance->m_castsShadow;
    object.m_flag3 = instance->m_flag3;
    // A list cut short by a load has no edge element: edges off.
    object.m_edgeOn = Option(instance, 2, 0) != 0;
    const math::Color& mul = instance->m_mulColour;
    const math::Color& add = instance->m_addColour;
    const float mulColour[4] = {mul.r, mul.g, mul.b, mul.a};
    const float addColour[4] = {add.r, add.g, add.b, add.a};
    for (int i = 0; i < 4; ++i) {
        object.m_mulColour[i] = mulColour[i];
        object.m_addColour[i] = addColour[i];
    }
    object.m_alpha = instance->m_alpha;
    // Alpha and mesh value are kept per mesh, so they are written to every mesh of the object
    // again on each update.
    for (CMesh* mesh : object.m_meshes.m_meshes) {
        mesh->m_alphaFactor = instance->m_alpha;
        mesh->m_meshValue = instance->m_meshValue;
    }
    return object.Update(camera.m_view, camera.m_projection, elapsed);
}

bool CInstanceView::UpdateMotionObject(CInstance* instance, const CInstanceViewCamera& camera, float elapsed,
                                       int shadowMode) {
    if (!Ready(m_motionObject, m_motionLoading))
        return true;
    CMotionObject& object = *m_motionObject;
    const float frame = instance->m_motionState.m_frame;
    const CMotion* motion = instance->IsMotionLoading() ? nullptr : instance->GetMotion();
    const CMotionData* data = motion ? motion->GetData() : nullptr;
    // These are neutral values, 1 for factors and 0 for addends, so without motion data the
    // instance's own colours come through unchanged.
    CFrameMulColor mulFactor(1, 1, 1, 1);
    CFrameAddColor ambient(0, 0, 0, 0);
    float alphaFactor = 1.0f;
    if (data) {
        mulFactor = data->GetObjectMulDiffuse(frame);
        ambient = data->GetObjectAddAmbient(frame);
        // An empty track is skipped and leaves the factor at 1, so there is always a key to
        // interpolate from.
        if (!data->m_objectMulAlpha.empty())
            alphaFactor = InterpolateMulAlpha(data->m_objectMulAlpha, frame).alpha;
    }
    const S3D position = instance->GetPosition();
    object.m_position[0] = position.x;
    object.m_position[1] = position.y;
    object.m_position[2] = position.z;
    object.m_yaw = instance->m_yaw;
    object.m_pitch = instance->m_pitch;
    object.m_roll = instance->m_roll;
    for (int i = 0; i < 3; ++i)
        object.m_scale[i] = instance->m_scale[i];
    object.m_discSize = instance->m_skinnedDrawableValue;
    object.m_shadowOn = instance->m_receivesShadows;
    object.m_castShadow = instance->m_castsShadow;
    object.m_flag3 = instance->m_flag3;
    object.m_edgeOn = Option(instance, 2, 0) != 0;
    const math::Color& mul = instance->m_mulColour;
    const math::Color& add = instance->m_addColour;
    // Multiplied colours combine by product and added ones by sum: an instance red of 0.5 with a
    // motion factor of 0.8 gives 0.4, while addends of 0.1 and 0.2 give 0.3. data may be null in
    // these calls.
    object.m_meshes.ApplyMeshMulDiffuse(
        data, frame, CFrameMulColor(mul.r * mulFactor.r, mul.g * mulFactor.g, mul.b * mulFactor.b, mul.a * mulFactor.a));
    object.m_meshes.ApplyMeshAddAmbient(
        data, frame, CFrameAddColor(add.r + ambient.r, add.g + ambient.g, add.b + ambient.b, add.a + ambient.a));
    // Alphas multiply too: an instance at 0.5 with a motion alpha of 0.5 is applied as 0.25.
    object.m_meshes.ApplyMeshMulAlpha(data, frame, instance->m_alpha * alphaFactor);
    for (CMesh* mesh : object.m_meshes.m_meshes)
        mesh->m_meshValue = instance->m_meshValue;
    object.m_meshes.ApplyMeshTextureAnime(data, frame);
    // Set once per drawable. A new model brings a new motion object with its own list, and if the
    // instance cannot give the matrices yet, the next update asks again.
    if (object.m_inverseBindMatrices.empty()) {
        // A POL bone's rest record is the model-to-bone transform (the
        // translation by its rest position, then its rest turn): the
        // matrices go to the drawable as its inverse bind matrices as they
        // are, not inverted again.
        std::vector<math::Matrix> inverseBind;
        if (instance->GetBindPoseMatrices(inverseBind))
            object.SetInverseBindMatrices(inverseBind);
    }
    // Skinning comes last because the position, angles, scale and bind matrices set above have to
    // be in place by then.
    if (!object.Skin(instance->GetBoneMatrices(), camera.m_view, camera.m_projection, elapsed,
                     instance->m_skinningValue, shadowMode))
        return ReportEngineError("%s", common::SJ("モーションオブジェクトのビルドに失敗しました").c_str());
    return true;
}

bool CInstanceView::UpdateShadowSphere(const CDebugMode& debug, IGraphEngine* engine) {
    // Switching the debug value off deletes the sphere, so CollectDrawables stops adding it;
    // switching it on creates it anew below.
    if (debug.Get(2) == 0) {
        delete m_shadowSphere;
        m_shadowSphere = nullptr;
        return true;
    }
    if (!Ready(m_motionObject, m_motionLoading))
        return true;
    if (!m_shadowSphere)
        m_shadowSphere = new CMotionObjectShadowSphere();
    // Device objects are made on first use. If that fails, the sphere object stays and the next
    // update tries again.
    if (!m_shadowSphere->m_sphere.m_created && !m_shadowSphere->CreateDeviceObjects(engine))
        return false;
    return m_shadowSphere->m_sphere.SetVolume(m_motionObject->m_shadowSphere);
}

bool CInstanceView::UpdateBillboard(CInstance* instance, const CInstanceViewCamera& camera) {
    if (!Ready(m_billboard, m_billboardLoading))
        return true;
    // The loop below reads four corners and four texture coordinates, so shorter lists are refused
    // before any access.
    if (instance->m_billboardCorners.size() < 4 || instance->m_billboardUVs.size() < 4)
        return false;
    CBillboard& billboard = *m_billboard;
    const S3D position = instance->GetPosition();
    billboard.m_position[0] = position.x;
    billboard.m_position[1] = position.y;
    billboard.m_position[2] = position.z;
    std::array<std::array<float, 3>, 4> corners;
    std::array<std::array<float, 2>, 4> uvs;
    for (int i = 0; i < 4; ++i) {
        const S3D& c = instance->m_billboardCorners[i];
        corners[i] = {c.x, c.y, c.z};
        uvs[i] = {instance->m_billboardUVs[i].u, instance->m_billboardUVs[i].v};
    }
    billboard.SetCorners(corners);
    billboard.SetTextureCoordinates(uvs);
    billboard.m_alpha = instance->m_alpha;
    billboard.m_grayscale = instance->m_meshValue;
    // The frame number is cut to a whole image index: 2.9 still shows image 2.
    return billboard.Update(camera.m_viewProjection, static_cast<int>(instance->m_motionState.m_frame), camera.m_up,
                            camera.m_right);
}

bool CInstanceView::UpdateLineList(CInstance* instance, IGraphEngine* engine) {
    const std::vector<CLine>& lines = instance->GetLines();
    // An empty list removes the view altogether, so CollectDrawables has nothing to add for this
    // instance.
    if (lines.empty()) {
        delete m_lineList;
        m_lineList = nullptr;
        return true;
    }
    if (!m_lineList) {
        m_lineList = new CLineListView();
        m_lineList->m_depthTest = true;
        m_lineList->m_depthWrite = true;
    }
    const math::Color& mul = instance->m_mulColour;
    const float colour[4] = {mul.r, mul.g, mul.b, mul.a};
    // Both options fall back to 1, so an instance with a short option list gets them switched on.
    return m_lineList->SetLines(engine, lines, colour, Option(instance, 0, 1) != 0, Option(instance, 1, 1) != 0);
}

// ---------------------------------------------------------------- drawing

bool CInstanceView::Matches(CInstance* instance, bool debugNormals) const {
    if (instance->GetType() != m_type)
        return false;
    switch (m_type) {
        case CInstance::kModel:
            if (!Ready(m_polyObject, m_polyLoading))
                return true;
            // An instance that is loading again no longer matches a finished drawable, and its
            // model pointer is not asked for until the load is over.
            return !instance->IsPolyDataLoading() && instance->GetPolyData() == m_polyObject->m_model;
        case CInstance::kSkinnedModel:
            if (!Ready(m_motionObject, m_motionLoading))
                return true;
            return !instance->IsPolyDataLoading() && instance->GetPolyData() == m_motionObject->m_model &&
                   m_motionObject->m_debugNormals == debugNormals;
        case CInstance::kBillboard:
            if (!Ready(m_billboard, m_billboardLoading))
                return true;
            return m_billboard->IsSame(instance->GetName(), instance->GetBillboardFrameCount());
        case CInstance::kEffect: {
            if (!Ready(m_effectView, m_effectLoading))
                return true;
            const CParticleEffect* effect = instance->IsEffectLoading() ? nullptr : instance->GetEffect();
            // An instance without an effect, or with one still loading, does not match a view that
            // is ready.
            return effect && m_effectView->IsSame(instance->GetName(), effect->GetRevision());
        }
        default:
            return true;
    }
}

// No reference is taken for the list here, so the drawables must not be released by Prepare or
// Clear while the list is in use.
void CInstanceView::CollectDrawables(CDrawInstanceList& list) const {
    if (!m_shown)
        return;
    switch (m_type) {
        case CInstance::kModel:
            if (Ready(m_polyObject, m_polyLoading))
                m_polyObject->AddToDrawList(list);
            break;
        case CInstance::kSkinnedModel:
            if (Ready(m_motionObject, m_motionLoading)) {
                list.m_list.push_back(m_motionObject);
                // The debug sphere is added as a drawable of its own, right after the object it
                // surrounds.
                if (m_shadowSphere)
                    list.m_list.push_back(m_shadowSphere);
            }
            break;
        case CInstance::kBillboard:
            if (Ready(m_billboard, m_billboardLoading))
                list.m_list.push_back(m_billboard);
            break;
        case CInstance::kEffect:
            if (Ready(m_effectView, m_effectLoading))
                list.m_list.push_back(m_effectView);
            break;
        case CInstance::kLines:
            if (m_lineList)
                list.m_list.push_back(m_lineList);
            break;
        default:
            break;
    }
}

void CInstanceView::CollectShadowSphere(CSphereVolumeList& spheres) const {
    // The flag is read first so that a drawable a job is still storing is
    // never touched; until its first update it casts nothing anyway.
    if (m_shown && m_type == CInstance::kSkinnedModel && Ready(m_motionObject, m_motionLoading) &&
        m_motionObject->m_castShadow)
        spheres.m_list.push_back(m_motionObject->m_shadowSphere);
}

// Covers plain models, while CollectShadowSphere covers skinned ones, so an instance adds to one
// of the two at most. The object itself decides through its return value whether there is a sphere
// to add.
void CInstanceView::CollectCasterSphere(CSphereVolumeList& spheres) const {
    CSphereVolume sphere;
    if (m_shown && m_type == CInstance::kModel && Ready(m_polyObject, m_polyLoading) &&
        m_polyObject->GetCasterSphere(sphere))
        spheres.m_list.push_back(sphere);
}

// Billboards and line lists have no step here and fall through without effect.
void CInstanceView::PrepareDraw() {
    if (!m_shown)
        return;
    if (m_type == CInstance::kModel && Ready(m_polyObject, m_polyLoading))
        m_polyObject->SetMeshDrawParams(false);
    else if (m_type == CInstance::kSkinnedModel && Ready(m_motionObject, m_motionLoading))
        m_motionObject->SetMeshDrawParams();
    else if (m_type == CInstance::kEffect && Ready(m_effectView, m_effectLoading))
        m_effectView->PrepareDraw();
}

// Returns true when there is nothing to draw, so hidden, loading and shadowless kinds do not stop
// the caller's shadow pass; false comes from a failed draw alone.
bool CInstanceView::DrawShadow(IGraphEngine* engine, CShadowMap* shadowMap, int shadowMode) {
    if (!m_shown)
        return true;
    if (m_type == CInstance::kModel && Ready(m_polyObject, m_polyLoading))
        return m_polyObject->DrawShadow(shadowMap, engine);
    if (m_type == CInstance::kSkinnedModel && Ready(m_motionObject, m_motionLoading))
        return m_motionObject->DrawShadow(shadowMap, engine, shadowMode);
    return true;
}

}  // namespace sealengine
