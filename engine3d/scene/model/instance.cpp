/*
 * Loads and holds what one scene object shows (a model with its motions, a billboard, light
 * parameters or a particle effect), poses its skeleton, and saves or restores its state. A load
 * gives up the old resource and, except for billboards, goes through Post, which runs a step on
 * the spot or queues it for the worker. The step publishes its result in an atomic pointer and
 * then clears a loading flag, on which the release methods wait. m_section guards the names and
 * motion states. Motions need a named model, so LoadState loads the model first.
 */
#include "engine3d/scene/model/instance.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/motion.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/scene/model/2d_detection.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/model/instance_list.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/groundwork/worker_thread.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/worker_thread_manager.h"

namespace sealengine {

using common::SJ;

namespace {

// Pi times 1/180, so 90 degrees become about 1.5708.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

math::Matrix Identity() {
    math::Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Laid out for row vectors: 90 degrees take (1, 0, 0) to (0, 0, -1).
math::Matrix RotationY(float degrees) {
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    math::Matrix m = Identity();
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

// In the same layout, 90 degrees take (0, 1, 0) to (0, 0, 1).
math::Matrix RotationX(float degrees) {
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    math::Matrix m = Identity();
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

// In the same layout, 90 degrees take (1, 0, 0) to (0, 1, 0).
math::Matrix RotationZ(float degrees) {
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    math::Matrix m = Identity();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

// Stores the bit pattern, not a rounded number, so the image keeps the float exactly.
void WriteFloat(fileimage::CFileImageMaker& maker, float value) {
    maker.WriteInt(std::bit_cast<std::int32_t>(value));
}

void WriteBool(fileimage::CFileImageMaker& maker, bool value) {
    maker.GetVector().push_back(value ? 1 : 0);
}

// A count read from an image, before anything is sized by it: false when it
// is negative or its items (itemSize bytes each) cannot fit in what is left.
bool ReadCount(fileimage::CFileImageAnalyser& analyser, std::size_t itemSize, std::int32_t& count) {
    if (!analyser.ReadInt(count) || count < 0)
        return false;
    // The product is formed in 64 bits, where it cannot overflow. A count of 1000 items of 12
    // bytes needs 12000 bytes and fails with 500 left.
    return static_cast<std::uint64_t>(count) * itemSize <= analyser.GetRemaining();
}

// Stops at the first value that cannot be read; those before it have already been overwritten.
bool ReadFloats(fileimage::CFileImageAnalyser& analyser, float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!analyser.ReadFloat(values[i]))
            return false;
    return true;
}

bool ReadColour(fileimage::CFileImageAnalyser& analyser, math::Color& colour) {
    return analyser.ReadFloat(colour.r) && analyser.ReadFloat(colour.g) && analyser.ReadFloat(colour.b) &&
           analyser.ReadFloat(colour.a);
}

void WriteColour(fileimage::CFileImageMaker& maker, const math::Color& colour) {
    WriteFloat(maker, colour.r);
    WriteFloat(maker, colour.g);
    WriteFloat(maker, colour.b);
    WriteFloat(maker, colour.a);
}

bool ReadInts(fileimage::CFileImageAnalyser& analyser, std::vector<std::int32_t>& values) {
    std::int32_t count = 0;
    if (!ReadCount(analyser, 4, count))
        return false;
    // Sized only after ReadCount has held the count against the bytes left, so a damaged count
    // cannot ask for a huge allocation.
    values.resize(static_cast<std::size_t>(count));
    for (std::int32_t& value : values)
        if (!analyser.ReadInt(value))
            return false;
    return true;
}

void WriteInts(fileimage::CFileImageMaker& maker, const std::vector<std::int32_t>& values) {
    maker.WriteInt(static_cast<std::int32_t>(values.size()));
    for (const std::int32_t value : values)
        maker.WriteInt(value);
}

}  // namespace

CInstance::CInstance(C2DDetection* ground, thread::CWorkerThreadManager* workers)
    : m_ground(ground), m_workers(workers) {}

// Queued jobs hold a pointer to this instance. Unload waits for those still marked as loading
// before the members go.
CInstance::~CInstance() {
    Unload();
}

bool CInstance::IsLoading() const {
    return IsPolyDataLoading() || IsMotionLoading() || IsNextMotionLoading() || IsLightParamsLoading() ||
           IsEffectLoading();
}

// Returns a copy made under the lock, because steps on the worker read the name while the owner
// may replace it.
std::string CInstance::GetName() const {
    thread::CCriticalLock lock(&m_section);
    return m_name;
}

std::string CInstance::GetMotionName() const {
    thread::CCriticalLock lock(&m_section);
    return m_motionName;
}

std::string CInstance::GetNextMotionName() const {
    thread::CCriticalLock lock(&m_section);
    return m_nextMotionName;
}

bool CInstance::Post(std::atomic<bool>& loading, Step atOnce, Step job) {
    // Set before the job is queued. Set afterwards, it could overwrite the clearing done by a job
    // that had already finished, and the instance would seem to load for ever.
    loading.store(true, std::memory_order_release);
    if (!m_background || m_workers == nullptr)
        return (this->*atOnce)();
    m_workers->AddJob(new thread::CWorkerThread<CInstance, bool>(this, job));
    // True means only that the job was queued. A failure inside it reaches the user through
    // ReportEngineError, not through this result.
    return true;
}

// Waits for the worker to run out of jobs, not just for this one, so it must not be called from
// inside a job: the worker would wait for itself.
void CInstance::WaitFor(std::atomic<bool>& loading) {
    if (!loading.load(std::memory_order_acquire))
        return;
    if (m_workers)
        m_workers->WaitIdle();
    // Cleared here as well, because a polygon, light or effect step that fails returns before it
    // clears its flag.
    loading.store(false, std::memory_order_release);
}

void CInstance::Unload() {
    // The releases come first, as they wait for running jobs, and those jobs still read m_name.
    // The name is therefore cleared near the end.
    ReleaseEffect();
    ReleaseLightParams();
    m_billboardFrameCount = 0;
    ReleaseMotion();
    ReleaseNextMotion();
    {
        thread::CCriticalLock lock(&m_section);
        // The release methods drop the motions but leave their playing states alone, so both are
        // reset here.
        m_motionState = CMotionState();
        m_nextMotionState = CMotionState();
    }
    ReleasePolyData();
    m_boneMatrices.clear();
    {
        thread::CCriticalLock lock(&m_section);
        m_name.clear();
    }
    m_shown = true;
}

bool CInstance::Load(const std::string& name) {
    {
        thread::CCriticalLock lock(&m_section);
        // An equal name keeps what is held and loads nothing; a forced reload needs Unload first.
        if (name == m_name)
            return true;
        // Stored before the load starts, because the steps fetch the name through GetName. An
        // empty name makes the type's load method release the old resource and succeed.
        m_name = name;
    }
    switch (m_type) {
    case kModel:
    case kSkinnedModel:
        return LoadPolyData();
    case kBillboard:
        return LoadBillboard();
    case kLightParams:
        return LoadLightParams();
    case kEffect:
        return LoadEffect();
    default:
        return true;
    }
}

// Asks for the file that a load of this type would need. Light parameters use the name as it
// stands, while models and effects have a file name made from it.
bool CInstance::ResourceExists(const std::string& name) {
    if (m_resourceManager == nullptr)
        return false;
    switch (m_type) {
    case kModel:
    case kSkinnedModel:
        return m_resourceManager->Exists(CResourceManager::MakePolFileName(name));
    case kLightParams:
        return m_resourceManager->Exists(name);
    case kEffect:
        return m_resourceManager->Exists(CResourceManager::MakeEffectFileName(name));
    default:
        return false;
    }
}

// Keeps a list that is already there. Callers wait for the loading flag first, since
// LightParamsStep stores its pointer without releasing what the slot holds.
bool CInstance::CreateLightParams() {
    if (GetLightParams() == nullptr)
        m_lightParams.store(new CLightParamList, std::memory_order_release);
    return true;
}

bool CInstance::SaveLightParams(const std::string& fileName) {
    if (m_type != kLightParams || fileName.empty())
        return false;
    // After the wait a list is created if there is none, so an instance that never loaded a file
    // can still be saved, with a new list's values.
    WaitFor(m_lightLoading);
    CreateLightParams();
    fileimage::CFileImageMaker maker;
    if (!GetLightParams()->Write(maker))
        return false;
    // A script's name: written inside the game folder, whole or not at all.
    std::string path;
    if (m_resourceManager == nullptr ||
        !filesystem::JoinInsideFolder(m_resourceManager->GetBaseFolder(), fileName, path))
        return false;
    return filesystem::SaveFile(maker.GetVector(), path);
}

void CInstance::SetPosition(float x, float y, float z) {
    const S3D current = m_position.Get();
    // An unchanged position returns early and spares a collision model the update of its ground
    // polygons.
    if (current.x == x && current.y == y && current.z == z)
        return;
    // Stored before AddInstance, which receives only the instance and so has to find the new
    // position in it. If the update fails, the error is reported and the new position stays.
    m_position.Set({x, y, z});
    const CPolyData* data = GetPolyData();
    if (data && data->HasCollisionMesh() && m_ground && !m_ground->AddInstance(this))
        ReportEngineError("%s", SJ("位置変更にともなう衝突判定データの更新に失敗しました").c_str());
}

// ---- Polygon data (types 1 and 2).

bool CInstance::LoadPolyData() {
    ReleasePolyData();
    // Matrices of the old model must not be used with the new one. Until the next UpdatePose,
    // GetBonePosition returns its points unchanged.
    m_boneMatrices.clear();
    if (GetName().empty())
        return true;
    // The two steps differ because loading a model also drops the motion, which may not wait for
    // the worker when it happens inside a job.
    return Post(m_polyLoading, &CInstance::PolyDataStep, &CInstance::PolyDataJob);
}

bool CInstance::PolyDataLoad(bool inJob) {
    const std::string name = GetName();
    if (m_resourceManager == nullptr)
        return false;
    CPolyData* data = m_resourceManager->GetPolyData(name);
    if (data == nullptr)
        return ReportEngineError(SJ("ポリゴンデータ【 %s 】\nの読み込みに失敗しました").c_str(), name.c_str());
    // Each failure from here on gives back the reference obtained from the resource manager before
    // returning.
    if (!m_skeleton.Create(data, m_resourceManager)) {
        data->Release();
        return ReportEngineError(SJ("ポリゴンデータ【 %s 】\nからのスケルトン作成に失敗しました").c_str(),
                                 name.c_str());
    }
    // A new model invalidates the motion. Inside a job nothing may wait for
    // the worker (it is busy with this job): a motion whose job is queued
    // behind this one is left to load for the new model; a loaded one is
    // released as on the window thread.
    if (!inJob) {
        ReleaseMotion();
    } else if (!IsMotionLoading()) {
        thread::CCriticalLock lock(&m_section);
        ReleaseShared(m_motion.exchange(nullptr, std::memory_order_acq_rel));
        m_motionName.clear();
    }
    // Published before AddInstance, because the ground is given just the instance. If AddInstance
    // fails, the pointer is withdrawn before the data is released, so it does not outlive its
    // reference.
    m_polyData.store(data, std::memory_order_release);
    if (data->HasCollisionMesh() && m_ground && !m_ground->AddInstance(this)) {
        m_polyData.store(nullptr, std::memory_order_release);
        data->Release();
        return ReportEngineError(SJ("ポリゴンデータ【 %s 】\nからの衝突判定マップの作成に失敗しました").c_str(),
                                 name.c_str());
    }
    // Cleared last, with release order: whoever sees the flag down also sees the finished skeleton
    // and data. UpdatePose depends on this.
    m_polyLoading.store(false, std::memory_order_release);
    return true;
}

void CInstance::ReleasePolyData() {
    WaitFor(m_polyLoading);
    // Taken out of the slot before anything else, so that other readers find null rather than data
    // about to be released.
    CPolyData* data = m_polyData.exchange(nullptr, std::memory_order_acq_rel);
    if (data == nullptr)
        return;
    // The ground is updated while the data is still held, as HasCollisionMesh is asked of it. The
    // instance leaves the ground before the rebuild, so its triangles drop out of the new map.
    if (data->HasCollisionMesh() && m_ground) {
        m_ground->RemoveInstance(this);
        // Always a job, also with background loading off: the map is rebuilt
        // behind the script, which may release several models in a row. Once
        // the worker has stopped (the module going), nothing would ever run
        // it and every later wait for the worker would wait for ever.
        if (m_workers && m_workers->IsRunning())
            m_workers->AddJob(new thread::CWorkerThread<C2DDetection, void>(m_ground, &C2DDetection::Rebuild));
        else
            m_ground->Rebuild();
    }
    data->Release();
}

// ---- Billboards (type 3): counts the frames of the texture, at once.

bool CInstance::LoadBillboard() {
    m_billboardFrameCount = 0;
    const std::string name = GetName();
    if (name.empty())
        return true;
    if (m_resourceManager == nullptr)
        return false;
    // The files sit in a folder named like the billboard: "objects\tree" gives
    // "objects\tree\tree.png", followed by "tree[1].png", "tree[2].png" and so on.
    const std::string base = common::AppendBackslash(name) + common::GetFileName(name);
    if (!m_resourceManager->Exists(base + ".png"))
        return false;
    // Serves as both the frame count and the next number to look for. With tree.png, tree[1].png
    // and tree[2].png it ends at 3. Counting stops at the first gap, so without tree[1].png the
    // result is 1.
    int count = 1;
    while (m_resourceManager->Exists(base + "[" + std::to_string(count) + "].png"))
        ++count;
    m_billboardFrameCount = count;
    return true;
}

// ---- Light parameters (type 4).

bool CInstance::LoadLightParams() {
    ReleaseLightParams();
    if (GetName().empty())
        return true;
    // One step serves both ways of running, as it never waits for the worker.
    return Post(m_lightLoading, &CInstance::LightParamsStep, &CInstance::LightParamsStep);
}

bool CInstance::LightParamsStep() {
    const std::string name = GetName();
    if (m_resourceManager == nullptr)
        return false;
    CLightParamList* params = m_resourceManager->LoadLightParamList(name);
    if (params == nullptr)
        return ReportEngineError(SJ("ライトパラメータデータ【 %s 】\nの読み込みに失敗しました").c_str(),
                                 name.c_str());
    // The list is published before the flag drops, so a caller that waited on the flag finds it in
    // place.
    m_lightParams.store(params, std::memory_order_release);
    m_lightLoading.store(false, std::memory_order_release);
    return true;
}

void CInstance::ReleaseLightParams() {
    WaitFor(m_lightLoading);
    ReleaseShared(m_lightParams.exchange(nullptr, std::memory_order_acq_rel));
}

// ---- Particle effects (type 8).

bool CInstance::LoadEffect() {
    ReleaseEffect();
    if (GetName().empty())
        return true;
    return Post(m_effectLoading, &CInstance::EffectStep, &CInstance::EffectStep);
}

bool CInstance::EffectStep() {
    const std::string name = GetName();
    if (m_resourceManager == nullptr)
        return false;
    CParticleEffect* effect = m_resourceManager->LoadParticleEffect(name);
    if (effect == nullptr)
        return ReportEngineError(SJ("パーティクルエフェクト【 %s 】\nの読み込みに失敗しました").c_str(),
                                 name.c_str());
    // The frame range is set before the effect is published, so a reader that finds the effect
    // also finds its range.
    SetEffectFrameRange(*effect);
    m_effect.store(effect, std::memory_order_release);
    m_effectLoading.store(false, std::memory_order_release);
    return true;
}

void CInstance::SetEffectFrameRange(const CParticleEffect& effect) {
    int start = 0;
    int end = 0;
    effect.GetFrameRange(start, end);
    const int loopStart = effect.GetLoopStartFrame();
    const int loopEnd = effect.GetLoopEndFrame();
    // -1 marks a missing loop frame, and both ends are needed. A range of 0 to 120 with a loop of
    // 30 to 90 loops over 30 to 90; if either end is -1, the whole range 0 to 120 loops.
    const bool looped = loopStart != -1 && loopEnd != -1;
    thread::CCriticalLock lock(&m_section);
    // An effect plays through the same state as a motion. Only its limits change here; the current
    // frame is left as it is.
    m_motionState.m_firstFrame = static_cast<float>(start);
    m_motionState.m_lastFrame = static_cast<float>(end);
    m_motionState.m_loopStart = static_cast<float>(looped ? loopStart : start);
    m_motionState.m_loopEnd = static_cast<float>(looped ? loopEnd : end);
}

void CInstance::ReleaseEffect() {
    WaitFor(m_effectLoading);
    ReleaseShared(m_effect.exchange(nullptr, std::memory_order_acq_rel));
}

// ---- Motions.

bool CInstance::LoadMotion(const std::string& name) {
    return StartMotion(false, name);
}

bool CInstance::LoadNextMotion(const std::string& name) {
    return StartMotion(true, name);
}

bool CInstance::StartMotion(bool next, const std::string& name) {
    // Must come before the name is stored below, because the release clears the name. It also
    // waits for an earlier load of the same slot, so two jobs never fill it at once.
    if (next)
        ReleaseNextMotion();
    else
        ReleaseMotion();
    {
        thread::CCriticalLock lock(&m_section);
        if (m_name.empty())
            return ReportEngineError(
                next ? SJ("ネクストモーション【 %s 】のロードにおいて、オブジェクトがロードされていませんでした").c_str()
                     : SJ("モーション【 %s 】のロードにおいて、オブジェクトがロードされていませんでした").c_str(),
                name.c_str());
        (next ? m_nextMotionName : m_motionName) = name;
    }
    // An empty name thus only removes the motion, though the check above still requires a named
    // model.
    if (name.empty())
        return true;
    if (next)
        return Post(m_nextMotionLoading, &CInstance::NextMotionStep, &CInstance::NextMotionStep);
    return Post(m_motionLoading, &CInstance::MotionStep, &CInstance::MotionStep);
}

bool CInstance::MotionLoad(bool next) {
    std::string folder;
    std::string name;
    {
        // Both names are copied in one go under the lock, which is then dropped, so the owner is
        // not held up while the file loads.
        thread::CCriticalLock lock(&m_section);
        folder = m_name;
        name = next ? m_nextMotionName : m_motionName;
    }
    auto* motion = new CMotion;
    motion->SetResourceManager(m_resourceManager);
    const bool loaded = motion->Load(folder, name);
    if (!loaded) {
        ReportEngineError(next ? SJ("ネクストモーション【 %s - %s 】\nの読み込みに失敗しました").c_str()
                               : SJ("モーション【 %s - %s 】\nの読み込みに失敗しました").c_str(),
                          folder.c_str(), name.c_str());
        ReleaseShared(motion);
        motion = nullptr;
    }
    {
        thread::CCriticalLock lock(&m_section);
        // Runs after a failure too, with null, and the flag is cleared either way. The lock keeps
        // the exchange apart from SwapMotions, whose loads and stores are separate steps.
        ReleaseShared((next ? m_nextMotion : m_motion).exchange(motion, std::memory_order_acq_rel));
    }
    (next ? m_nextMotionLoading : m_motionLoading).store(false, std::memory_order_release);
    return loaded;
}

void CInstance::ReleaseMotion() {
    // Waits before taking the lock: a motion job needs the same lock to finish, so waiting while
    // holding it would block both sides.
    WaitFor(m_motionLoading);
    thread::CCriticalLock lock(&m_section);
    ReleaseShared(m_motion.exchange(nullptr, std::memory_order_acq_rel));
    m_motionName.clear();
}

void CInstance::ReleaseNextMotion() {
    WaitFor(m_nextMotionLoading);
    thread::CCriticalLock lock(&m_section);
    ReleaseShared(m_nextMotion.exchange(nullptr, std::memory_order_acq_rel));
    m_nextMotionName.clear();
}

// Differs from ReleaseNextMotion in what it resets: the playing state starts afresh here, while
// the stored name stays.
void CInstance::ClearNextMotion() {
    WaitFor(m_nextMotionLoading);
    thread::CCriticalLock lock(&m_section);
    m_nextMotionState = CMotionState();
    ReleaseShared(m_nextMotion.exchange(nullptr, std::memory_order_acq_rel));
}

void CInstance::SwapMotions() {
    // Held over the whole exchange so that state and motion change places together. The references
    // only move between slots, so no count changes. The stored names are not exchanged, and
    // SaveState asks the motions themselves for theirs.
    thread::CCriticalLock lock(&m_section);
    std::swap(m_motionState, m_nextMotionState);
    CMotion* motion = m_motion.load(std::memory_order_acquire);
    m_motion.store(m_nextMotion.load(std::memory_order_acquire), std::memory_order_release);
    m_nextMotion.store(motion, std::memory_order_release);
}

// Both states advance by the same time and frame rate, so the next motion keeps moving during a
// blend.
void CInstance::AdvanceMotions(float milliseconds) {
    thread::CCriticalLock lock(&m_section);
    m_motionState.Advance(milliseconds, m_framesPerSecond);
    m_nextMotionState.Advance(milliseconds, m_framesPerSecond);
}

void CInstance::UpdatePose(int milliseconds) {
    // While the model loads, its job rebuilds the skeleton and may drop the
    // motion: the pose waits for it.
    CMotion* motion = GetMotion();
    if (motion == nullptr || !m_shown || IsMotionLoading() || IsPolyDataLoading())
        return;
    CMotionData* data = motion->GetData();
    std::vector<CSQT> pose;
    // A skeleton without a pose starts from frame 0 of the motion, giving Update below a previous
    // pose to go on from.
    if (!m_skeleton.IsPoseSet() && data) {
        data->GetPose(pose, 0.0f);
        m_skeleton.SetPose(pose);
    }
    CMotion* next = GetNextMotion();
    // Blending pairs the tracks of the two motions, so their counts must agree; otherwise the
    // current motion plays alone.
    if (m_blendMotions && !IsNextMotionLoading() && next && motion->GetTrackCount() == next->GetTrackCount()) {
        // Without data on both sides the bone matrices stay as the last call left them.
        if (data == nullptr || next->GetData() == nullptr)
            return;
        // Writes the matrices directly and leaves the skeleton alone, so the skeleton's own pose
        // stands still while a blend runs.
        CMotionData::GetBlendedBoneMatrices(m_boneMatrices, *data, m_motionState.m_frame, *next->GetData(),
                                            m_nextMotionState.m_frame, m_blendWeight);
        return;
    }
    if (data) {
        data->GetPose(pose, m_motionState.m_frame);
        // Update takes seconds: 16 milliseconds become 0.016.
        m_skeleton.Update(pose, static_cast<float>(milliseconds) * 0.001f);
    }
    // Also reached without motion data; the matrices then come from the pose the skeleton already
    // has.
    m_skeleton.BuildMatrices(m_boneMatrices);
}

// ---- Transforms and bones.

math::Matrix CInstance::GetRotationMatrix() const {
    // The order yaw, pitch, roll is part of the result: the same three angles multiplied in
    // another order give another orientation.
    math::Matrix m = RotationY(m_yaw);
    math::MatrixMultiplyInPlace(&m, RotationX(m_pitch));
    math::MatrixMultiplyInPlace(&m, RotationZ(m_roll));
    return m;
}

math::Matrix CInstance::GetWorldMatrix() const {
    // Scale, then rotation, then translation, so the position itself is neither scaled nor turned.
    // With scale 2, no rotation and position (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0);
    // translating first would give (12, 0, 0).
    math::Matrix m = Identity();
    m.m[0][0] = m_scale[0];
    m.m[1][1] = m_scale[1];
    m.m[2][2] = m_scale[2];
    math::MatrixMultiplyInPlace(&m, GetRotationMatrix());
    const S3D position = GetPosition();
    math::MatrixMultiplyInPlace(&m, math::MatrixTranslation({position.x, position.y, position.z}));
    return m;
}

// Carries a point through the bone's matrix and then the world matrix. Without a model, or for a
// bone that has no matrix yet, the point comes back unchanged and not in world space.
math::Vector3 CInstance::GetBonePosition(int bone, const math::Vector3& point) const {
    if (GetPolyData() == nullptr || bone < 0 || static_cast<std::size_t>(bone) >= m_boneMatrices.size())
        return point;
    const math::Vector3 carried = math::Vec3TransformCoord(m_boneMatrices[static_cast<std::size_t>(bone)], point);
    return math::Vec3TransformCoord(GetWorldMatrix(), carried);
}

bool CInstance::GetBindPoseMatrices(std::vector<math::Matrix>& out) const {
    const CPolyData* data = GetPolyData();
    if (data == nullptr)
        return false;
    out.resize(data->GetBones().size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const CSQT& rest = data->GetBones()[i].m_bindPose;
        // Translation comes before rotation here, the reverse of GetWorldMatrix; swapping the two
        // would give different matrices.
        out[i] = math::MatrixTranslation(rest.m_translation);
        math::MatrixMultiplyInPlace(&out[i], math::MatrixFromQuaternion(rest.m_rotation));
    }
    return true;
}

// Reads the rotation held in the skeleton. A blend bypasses the skeleton, so the angles do not
// follow it.
bool CInstance::GetBoneAngles(int bone, math::Vector3& degrees) const {
    if (!m_skeleton.GetBones().IsValid(bone))
        return false;
    degrees = math::QuaternionToEulerDegrees(m_skeleton.GetBones().Bones()[static_cast<std::size_t>(bone)]
                                                 .m_local.m_rotation);
    return true;
}

bool CInstance::GetMaterialName(int n, std::string& name) const {
    const CPolyData* data = GetPolyData();
    if (data == nullptr || n < 0)
        return false;
    for (const auto& [index, material] : data->GetMaterials().m_materials) {
        // n counts down over the entries in the container's order and is not compared with the
        // material's own index: n = 2 gives the third entry. An entry without a material still
        // succeeds, with an empty name.
        if (n-- == 0) {
            name = material ? material->m_name : std::string();
            return true;
        }
    }
    return false;
}

std::string CInstance::GetModelReport() const {
    const CPolyData* data = GetPolyData();
    return data ? data->DumpStatistics() : std::string();
}

std::string CInstance::GetMaterialReport() const {
    const CPolyData* data = GetPolyData();
    return data ? data->GetMaterials().DumpText() : std::string();
}

// ---- Lines.

void CInstance::AddLine(const math::Vector3& a, std::uint32_t colourA, const math::Vector3& b,
                        std::uint32_t colourB) {
    m_lines.emplace_back(CPoint(a.x, a.y, a.z, colourA), CPoint(b.x, b.y, b.z, colourB));
}

namespace {

// Three circles of 20 segments (x-z, y-z and x-y planes) around the centre.
void AddWireSphere(std::vector<CLine>& lines, const math::Vector3& c, float radius, std::uint32_t colour) {
    constexpr int kSegments = 20;
    // 20 steps of 18 degrees make the full 360, so the last segment ends where the first began.
    // Each sphere adds 60 lines.
    constexpr float kStep = 18.0f * kDegreesToRadians;
    for (int plane = 0; plane < 3; ++plane) {
        for (int i = 0; i < kSegments; ++i) {
            const float a0 = static_cast<float>(i) * kStep;
            const float a1 = static_cast<float>(i + 1) * kStep;
            const auto point = [&](float a) {
                const float u = radius * std::cos(a);
                const float v = radius * std::sin(a);
                if (plane == 0)
                    return CPoint(c.x + u, c.y, c.z + v, colour);
                if (plane == 1)
                    return CPoint(c.x, c.y + u, c.z + v, colour);
                return CPoint(c.x + u, c.y + v, c.z, colour);
            };
            lines.emplace_back(point(a0), point(a1));
        }
    }
}

}  // namespace

void CInstance::AddBoneShapeLines(const CInstance& source, int selected1, int selected2) {
    // Drops the lines drawn before, including those from AddLine, so a repeated call does not pile
    // up copies.
    m_lines.clear();
    const CSkeleton& skeleton = source.GetSkeleton();
    const CBoneCollisionShapeList& shapes = skeleton.GetShapes();
    for (int n = 0; n < shapes.GetCount(); ++n) {
        const CBoneCollisionShape& shape = shapes[n];
        if (!skeleton.GetBones().IsValid(shape.m_bone))
            continue;
        // If both selections name the same shape, the colour of the first one wins.
        const std::uint32_t colour = n == selected1 ? 0x0040FFFFu : n == selected2 ? 0x00FFFF40u : 0x00FF40FFu;
        const math::Vector3 a = source.GetBonePosition(shape.m_bone, shape.m_pointA);
        if (shape.m_shapeType == 0) {
            AddWireSphere(m_lines, a, shape.m_radius * m_scale[0], colour);
        } else if (shape.m_shapeType == 1) {
            const math::Vector3 b = source.GetBonePosition(shape.m_bone, shape.m_pointB);
            // Shape type 1 is drawn as a sphere at each end joined by four lines.
            AddWireSphere(m_lines, a, shape.m_radius, colour);
            AddWireSphere(m_lines, b, shape.m_radius, colour);
            const float r = shape.m_radius;
            const math::Vector3 offsets[4] = {{0, -r, 0}, {0, r, 0}, {0, 0, r}, {0, 0, -r}};
            for (const math::Vector3& o : offsets) {
                // The offset is added in bone space, before the transform, so the lines turn with
                // the bone and stay beside the stretch from A to B.
                const math::Vector3 p = source.GetBonePosition(
                    shape.m_bone, {shape.m_pointA.x + o.x, shape.m_pointA.y + o.y, shape.m_pointA.z + o.z});
                const math::Vector3 q = source.GetBonePosition(
                    shape.m_bone, {shape.m_pointB.x + o.x, shape.m_pointB.y + o.y, shape.m_pointB.z + o.z});
                m_lines.emplace_back(CPoint(p.x, p.y, p.z, colour), CPoint(q.x, q.y, q.z, colour));
            }
        }
    }
}

// A negative entry in m_targets stands for no target; an index outside the list or a missing owner
// gives null as well.
CInstance* CInstance::GetTargetInstance(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= m_targets.size() || m_targets[static_cast<std::size_t>(n)] < 0 ||
        m_owner == nullptr)
        return nullptr;
    return m_owner->GetInstance(m_targets[static_cast<std::size_t>(n)]);
}

// ---- State image.

bool CInstance::SaveState(fileimage::CFileImageMaker& maker) const {
    // The order and width of these writes are the format. LoadState reads the same sequence, so a
    // change here needs the matching change there.
    maker.WriteInt(m_type);
    maker.WriteString(GetName());
    const S3D position = GetPosition();
    WriteFloat(maker, position.x);
    WriteFloat(maker, position.y);
    WriteFloat(maker, position.z);
    for (const float value : m_userVector)
        WriteFloat(maker, value);
    WriteFloat(maker, m_yaw);
    WriteFloat(maker, m_pitch);
    WriteFloat(maker, m_roll);
    for (const float value : m_scale)
        WriteFloat(maker, value);
    maker.WriteInt(static_cast<std::int32_t>(m_billboardCorners.size()));
    for (const S3D& corner : m_billboardCorners) {
        WriteFloat(maker, corner.x);
        WriteFloat(maker, corner.y);
        WriteFloat(maker, corner.z);
    }
    maker.WriteInt(static_cast<std::int32_t>(m_billboardUVs.size()));
    for (const UV& uv : m_billboardUVs) {
        WriteFloat(maker, uv.u);
        WriteFloat(maker, uv.v);
    }
    WriteColour(maker, m_mulColour);
    WriteColour(maker, m_secondColour);
    WriteColour(maker, m_addColour);
    WriteFloat(maker, m_floatValue);
    WriteFloat(maker, m_alpha);
    WriteFloat(maker, m_meshValue);
    WriteBool(maker, m_shown);
    WriteBool(maker, m_receivesShadows);
    WriteBool(maker, m_castsShadow);
    WriteBool(maker, m_flag3);
    WriteInts(maker, m_options);
    WriteBool(maker, m_timeScaled);
    maker.WriteInt(m_intValue);
    {
        // Held until the motion names are written, so a job cannot exchange and release a motion
        // while its name is being read.
        thread::CCriticalLock lock(&m_section);
        if (!m_motionState.Save(maker) || !m_nextMotionState.Save(maker))
            return false;
        const CMotion* motion = GetMotion();
        const CMotion* next = GetNextMotion();
        maker.WriteString(motion ? motion->GetName() : std::string());
        maker.WriteString(next ? next->GetName() : std::string());
    }
    WriteBool(maker, m_blendMotions);
    WriteBool(maker, m_flagValue);
    WriteFloat(maker, m_blendWeight);
    WriteInts(maker, m_targets);
    WriteFloat(maker, m_framesPerSecond);
    maker.WriteInt(m_billboardFrameCount);
    // Parameters still being loaded are not touched and are saved as absent; the flag byte tells
    // LoadState whether a list follows.
    const CLightParamList* params = IsLightParamsLoading() ? nullptr : GetLightParams();
    WriteBool(maker, params != nullptr);
    if (params && !params->Write(maker))
        return false;
    WriteFloat(maker, m_skinningValue);
    WriteFloat(maker, m_skinnedDrawableValue);
    WriteBool(maker, m_background);
    WriteBool(maker, m_secondFlagValue);
    return true;
}

// Fields are overwritten as they are read, so a failure part of the way leaves the instance partly
// changed. The resources are loaded only after the whole record has been read.
bool CInstance::LoadState(fileimage::CFileImageAnalyser& analyser) {
    std::int32_t type = 0;
    if (!analyser.ReadInt(type))
        return false;
    // An image of another type replaces what the instance holds: a load
    // under an equal name would otherwise keep the old resource.
    if (type != m_type) {
        Unload();
        m_type = type;
    }
    std::string name;
    if (!analyser.ReadCString(name))
        return false;
    float position[3];
    if (!ReadFloats(analyser, position, 3))
        return false;
    // Moves the ground polygons of a model kept under the same name.
    SetPosition(position[0], position[1], position[2]);
    if (!ReadFloats(analyser, m_userVector, 3) || !analyser.ReadFloat(m_yaw) || !analyser.ReadFloat(m_pitch) ||
        !analyser.ReadFloat(m_roll) || !ReadFloats(analyser, m_scale, 3))
        return false;
    std::int32_t count = 0;
    // A corner takes 12 bytes, three floats of 4; a texture coordinate further down takes 8.
    if (!ReadCount(analyser, 12, count))
        return false;
    m_billboardCorners.resize(static_cast<std::size_t>(count));
    for (S3D& corner : m_billboardCorners)
        if (!analyser.ReadFloat(corner.x) || !analyser.ReadFloat(corner.y) || !analyser.ReadFloat(corner.z))
            return false;
    if (!ReadCount(analyser, 8, count))
        return false;
    m_billboardUVs.resize(static_cast<std::size_t>(count));
    for (UV& uv : m_billboardUVs)
        if (!analyser.ReadFloat(uv.u) || !analyser.ReadFloat(uv.v))
            return false;
    if (!ReadColour(analyser, m_mulColour) || !ReadColour(analyser, m_secondColour) ||
        !ReadColour(analyser, m_addColour) || !analyser.ReadFloat(m_floatValue) || !analyser.ReadFloat(m_alpha) ||
        !analyser.ReadFloat(m_meshValue))
        return false;
    if (!analyser.ReadBool(m_shown) || !analyser.ReadBool(m_receivesShadows) ||
        !analyser.ReadBool(m_castsShadow) || !analyser.ReadBool(m_flag3))
        return false;
    if (!ReadInts(analyser, m_options) || !analyser.ReadBool(m_timeScaled) || !analyser.ReadInt(m_intValue))
        return false;
    {
        // The loads further down keep the playing positions read here, since releasing a motion
        // does not reset its state. For an effect, the frame limits are set again from its file.
        thread::CCriticalLock lock(&m_section);
        if (!m_motionState.Load(analyser) || !m_nextMotionState.Load(analyser))
            return false;
    }
    std::string motionName;
    std::string nextMotionName;
    if (!analyser.ReadCString(motionName) || !analyser.ReadCString(nextMotionName))
        return false;
    if (!analyser.ReadBool(m_blendMotions) || !analyser.ReadBool(m_flagValue) ||
        !analyser.ReadFloat(m_blendWeight) || !ReadInts(analyser, m_targets) ||
        !analyser.ReadFloat(m_framesPerSecond) || !analyser.ReadInt(m_billboardFrameCount))
        return false;
    bool hasLightParams = false;
    if (!analyser.ReadBool(hasLightParams))
        return false;
    // Kept aside until the resources have loaded: a light-parameter instance
    // loading its file would otherwise replace the values the image holds.
    CLightParamList savedParams;
    if (hasLightParams && !savedParams.Read(analyser))
        return false;
    bool background = false;
    if (!analyser.ReadFloat(m_skinningValue) || !analyser.ReadFloat(m_skinnedDrawableValue) ||
        !analyser.ReadBool(background) || !analyser.ReadBool(m_secondFlagValue))
        return false;
    // Makes Post run each step at once, so its result can be checked here and the model is ready
    // before its motions are loaded.
    m_background = false;
    if (!Load(name))
        return false;
    // LoadMotion reports an error without a named model, so the motion names are used only when
    // there is one.
    if (!GetName().empty()) {
        if (!motionName.empty() && !LoadMotion(motionName))
            return false;
        if (!nextMotionName.empty() && !LoadNextMotion(nextMotionName))
            return false;
    }
    if (hasLightParams) {
        // With an unchanged name Load returns at once, and a job queued earlier may still be
        // loading the list. Without the wait it could replace the values copied here.
        WaitFor(m_lightLoading);
        CreateLightParams();
        savedParams.CopyTo(GetLightParams());
    }
    // Put back after the loads, so the saved setting applies from the next load on.
    m_background = background;
    return true;
}

}  // namespace sealengine
